#pragma once

#include "controls/lookup_value.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

struct CatalogFieldSpec;
struct CatalogFlagSpec;

// What the item editor edits: the item's texts and flags, in the order the tables give.
struct APP_EXPORT CatalogItemDraft
{
    Row texts;
    QList<std::pair<QString, bool>> flags;

    // The draft an editor opens with on `row`: each field's initial text (a blank "Ordem"
    // then becomes "0") and each flag's initial value.
    static CatalogItemDraft fromRow(const Row &row);
    // A field's text at open: the row's own value trimmed, else its fallback key or default.
    static QString initialText(const Row &row, const CatalogFieldSpec &field);
    // A number field shows the decimal comma and is sent with the back end's point.
    static QString shownNumber(const QString &text);
    static QString sentNumber(const QString &text);
    // A flag at open: "1", "true" or "sim" (any case) is on, absent or empty the default.
    static bool initialFlag(const Row &row, const CatalogFlagSpec &flag);

    QString text(const QString &name) const { return texts.value(name); }
    void setText(const QString &name, const QString &text) { texts.insert(name, text); }
    bool flag(const QString &name) const;
    void setFlag(const QString &name, bool on);
    bool isService() const { return flag(QStringLiteral("Servico")); }

    // What a save sends: the fields trimmed (a service item without its goods fields), then
    // the flags as "1" or "0" in the order the back end reads them.
    Row values() const;

    bool operator==(const CatalogItemDraft &other) const = default;
};

namespace CatalogItemTabs {
inline constexpr int ficha = 0;
inline constexpr int complement = 1;
inline constexpr int prices = 2;
inline constexpr int industry = 4;
inline constexpr int commissions = 6;
inline constexpr int languages = 7;
inline constexpr int currentAccount = 8;
inline constexpr int count = 9;

// The tabs in the bar, by index: "Complemento" only for goods, "C/C" only for a stored item.
APP_EXPORT QList<int> shown(bool service, bool isNew);
// "GUARDAR" and "IA" stand only under the tabs of the item's own fields.
APP_EXPORT bool savesFrom(int tab);
// The links panel's kind on tabs 3 and 5, empty elsewhere.
APP_EXPORT QString linksKind(int tab);
} // namespace CatalogItemTabs

namespace CatalogItemLists {
// The order list's item for a field text: its whole number when 0 to 99, else 0.
APP_EXPORT int orderIndex(const QString &text);
// The value lists from the answers of the requests, in request order; a request that failed
// (none) gives an empty list.
APP_EXPORT QList<QList<LookupValue>> fromAnswers(const QList<std::optional<Rows>> &answers);
} // namespace CatalogItemLists
