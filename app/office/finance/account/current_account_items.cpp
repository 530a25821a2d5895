/*
 * Reads the replies behind the current account's filters into code and label lists, and checks the
 * reply to a cancellation. Each list names the fields that may hold its code and its label, and
 * the shared lookup reader does the rest. Currencies are then reordered, customers lose
 * duplicates, and addresses pass through as read.
 */
#include "office/finance/account/current_account_items.h"

#include "office/finance/finance_row_rules.h"

#include <QSet>

#include <algorithm>
#include <optional>

namespace {
QStringList accountKeys(std::initializer_list<const char *> names)
{
    QStringList out;
    for (const char *name : names) {
        out.append(QString::fromUtf8(name));
    }
    return out;
}
} // namespace

LookupValue accountEuro()
{
    return LookupValue{QStringLiteral("EUR"), QStringLiteral("Euro")};
}

QList<LookupValue> accountCurrencyItems(const Rows &rows)
{
    QList<LookupValue> read = lookupRows(rows, accountKeys({"Moeda", "Codigo", "Code"}),
                                         accountKeys({"Descricao", "Nome", "Description", "Name"}));
    std::optional<LookupValue> euro;
    QList<LookupValue> others;
    // Codes are upper-cased before the test, so "eur" counts as the euro. A reply of usd, eur,
    // gbp, EUR gives EUR, USD, GBP, with the label of the first euro; other repeated codes stay.
    for (LookupValue &item : read) {
        item.code = item.code.toUpper();
        if (item.code == QLatin1String("EUR")) {
            if (!euro) {
                euro = item;
            }
        } else {
            others.append(item);
        }
    }
    others.prepend(euro.value_or(accountEuro()));
    return others;
}

QList<LookupValue> accountCustomerItems(const Rows &rows)
{
    const QStringList codes = accountKeys({"Entidade", "Codigo", "Code"});
    const QList<LookupValue> read =
        lookupRows(withEntityLabels(rows, codes, accountKeys({"Nome", "Descricao", "Description", "Name"}),
                                    QStringLiteral("Rotulo_Entidade")),
                   codes, {QStringLiteral("Rotulo_Entidade")});
    QList<LookupValue> out;
    QSet<QString> seen;
    for (const LookupValue &item : read) {
        // The folded key serves only for comparing: "c01" after "C01" is dropped, and the item
        // kept has its own spelling.
        const QString key = item.code.toCaseFolded();
        if (!seen.contains(key)) {
            seen.insert(key);
            out.append(item);
        }
    }
    return out;
}

QList<LookupValue> accountAddressItems(const Rows &rows)
{
    return lookupRows(rows, accountKeys({"Codigo_Morada", "Codigo", "Code"}),
                      accountKeys({"Morada1", "Morada", "Descricao", "Description", "Name"}));
}

bool accountListHas(const QList<LookupValue> &items, const QString &code)
{
    // Only the wanted code is trimmed, and case counts: " C01 " finds "C01", "c01" does not.
    const QString wanted = code.trimmed();
    return std::any_of(items.cbegin(), items.cend(), [&wanted](const LookupValue &item) { return item.code == wanted; });
}

bool accountCancelConfirmed(const Rows &reply, const QString &document)
{
    const QString wanted = document.trimmed();
    // Both conditions must hold in the same row, so an empty reply confirms nothing.
    return std::any_of(reply.cbegin(), reply.cend(), [&wanted](const Row &row) {
        return row.value(QStringLiteral("Documento")).trimmed() == wanted
            && financeFlag(row.value(QStringLiteral("Anulado")));
    });
}
