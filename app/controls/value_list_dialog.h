#pragma once

#include "platform/app_export.h"

#include <QDialog>
#include <QList>
#include <QVariant>

#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QStackedWidget;

// One choice of a value list: its value (an invalid QVariant stands for none) and the text shown.
struct JqValueListItem
{
    QVariant value;
    QString label;
};

// The dialog's own words: Portuguese on the office screens, the screen's language elsewhere.
struct ValueListDialogTexts
{
    QString filter = QStringLiteral("Filtrar lista");
    QString noResults = QStringLiteral("Sem resultados.");
    QString close = QStringLiteral("Fechar");
};

// The list of choices behind a value-list field, with an optional filter box. A tap on a row
// reports that row's value through `chosen` and accepts the dialog; "Fechar" rejects it.
class APP_EXPORT ValueListDialog : public QDialog
{
    Q_OBJECT
public:
    using Texts = ValueListDialogTexts;

    ValueListDialog(const QString &title, QList<JqValueListItem> items, bool searchable, QWidget *parent = nullptr,
                    const Texts &texts = Texts());

    // Lower-cased, with the Portuguese accented vowels and ç folded to their plain letters.
    // Nothing else is folded: ñ, å and œ stay as they are.
    static QString searchText(const QString &text);

    QString filterText() const { return m_filter; }
    // The items that pass the current filter, in list order.
    QList<JqValueListItem> filteredItems() const;

Q_SIGNALS:
    void chosen(const QVariant &value);

private:
    void setFilter(const QString &text);
    void rebuildList();
    void choose(QListWidgetItem *row);

    QList<JqValueListItem> m_items;
    QString m_filter;
    bool m_closing = false;
    QLineEdit *m_filterInput = nullptr;
    QStackedWidget *m_body = nullptr;
    QListWidget *m_list = nullptr;
    QLabel *m_noResults = nullptr;
};
