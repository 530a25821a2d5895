#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QDate>
#include <QLocale>
#include <QStringList>

#include <optional>

// One kind of stock record the movements tab reads.
struct APP_EXPORT CatalogAccountKind
{
    QString code;  // "conta", "todos", "aberto", "final_mes", "tarnix"
    QString label; // Portuguese, shown through the text table
    QString title;
    QStringList columns;
};

// The default start of the movements period: today's day of the month three months back,
// or that month's last day when it is shorter (2025-05-31 gives 2025-02-28).
APP_EXPORT QDate catalogAccountStart(QDate today);

// The stock-movements tab's rules, free of widgets.
namespace CatalogAccountRules {

APP_EXPORT const QList<CatalogAccountKind> &kinds();
// The kind of `code`; "conta" when none matches.
APP_EXPORT const CatalogAccountKind &kind(const QString &code);
APP_EXPORT bool isHidden(const QString &field);
APP_EXPORT bool isNumeric(const QString &field);
// A price ("Preco_Linha", "Preco_Ultima_Compra"): an amount, shown as every office amount is.
APP_EXPORT bool isMoney(const QString &field);
// A movement cell: a price as "#,##0.00" by `locale`'s marks ("3,20", "1 234,50"), any other
// field as movementCell() shows it.
APP_EXPORT QString cell(const QString &field, const QString &value, const QLocale &locale);
APP_EXPORT bool isDate(const QString &field);
// The field's Portuguese column title: its own, or its name with "_" as blanks.
APP_EXPORT QString title(const QString &field);
// The kind's columns, then every other field of the reply in the order first met, without
// the hidden ones.
APP_EXPORT QStringList columns(const QString &kind, const Rows &rows);
// A copy sorted by `field`: numbers for a numeric field (not a number counts as 0), else the
// texts by character codes; equal rows keep the reply's order.
APP_EXPORT Rows sorted(const Rows &rows, const QString &field, bool ascending);
// Empty when `text`, trimmed, is a real day written exactly yyyy-MM-dd.
APP_EXPORT bool dateValid(const QString &text);

// The language the tab speaks: the configured one, else `screenTag`, as a bare code ("pt").
APP_EXPORT QString language(const QString &screenTag);
// `portuguese` in `language`: itself for "pt"; else the language's table, the English table
// (also for a language without a table), else the Portuguese text.
APP_EXPORT QString text(const QString &language, const QString &portuguese);
// The languages with a table of their own.
APP_EXPORT QStringList textLanguages();
APP_EXPORT QStringList textKeys(const QString &language);
// The number marks of `language` (Portuguese as in Portugal); English where the toolkit has none for it.
APP_EXPORT QLocale numberLocale(const QString &language);

} // namespace CatalogAccountRules
