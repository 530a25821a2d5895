// The current account's value lists and its cancellation check read from reply rows: the
// euro is always the first currency, no two customer codes are equal ignoring case, no item
// has a blank code, and a confirmed cancellation names the document with "Anulado" set.
#include "fuzz_input.h"

#include "office/finance/account/current_account_items.h"
#include "office/finance/finance_row_rules.h"

#include <QSet>
#include <QStringList>

#include <algorithm>

namespace {
// A line is a row of ";"-separated values under these names, in order.
const QStringList &accountFieldNames()
{
    static const QStringList names{QStringLiteral("Moeda"),      QStringLiteral("Entidade"), QStringLiteral("Codigo_Morada"),
                                   QStringLiteral("Codigo"),     QStringLiteral("Code"),     QStringLiteral("Descricao"),
                                   QStringLiteral("Nome"),       QStringLiteral("Morada1"),  QStringLiteral("Documento"),
                                   QStringLiteral("Anulado")};
    return names;
}

Rows accountRowsOf(const QStringList &lines)
{
    Rows rows;
    for (const QString &line : lines) {
        const QStringList values = line.split(QLatin1Char(';'));
        Row row;
        for (qsizetype i = 0; i < accountFieldNames().size() && i < values.size(); ++i) {
            row.insert(accountFieldNames().at(i), values.at(i));
        }
        rows.append(row);
    }
    return rows;
}

void requireCodes(const QList<LookupValue> &items)
{
    for (const LookupValue &item : items) {
        FuzzInput::require(!item.code.trimmed().isEmpty(), "an item's code is never blank");
        FuzzInput::require(!item.label.trimmed().isEmpty(), "an item's label is never blank");
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList lines = FuzzInput::text(data, size).split(QLatin1Char('\n'));
    // The first line is the document whose cancellation is checked; the others are the rows.
    const QString document = lines.value(0);
    const Rows rows = accountRowsOf(lines.mid(1));

    const QList<LookupValue> currencies = accountCurrencyItems(rows);
    FuzzInput::require(!currencies.isEmpty() && currencies.constFirst().code == QLatin1String("EUR"),
                       "EUR is the first currency");
    for (qsizetype i = 1; i < currencies.size(); ++i) {
        FuzzInput::require(currencies.at(i).code != QLatin1String("EUR"), "the euro is listed once");
        FuzzInput::require(currencies.at(i).code == currencies.at(i).code.toUpper(), "currency codes are upper case");
    }
    requireCodes(currencies);

    const QList<LookupValue> customers = accountCustomerItems(rows);
    QSet<QString> seen;
    for (const LookupValue &customer : customers) {
        const QString key = customer.code.toCaseFolded();
        FuzzInput::require(!seen.contains(key), "no two customer codes are equal ignoring case");
        seen.insert(key);
    }
    requireCodes(customers);
    requireCodes(accountAddressItems(rows));

    if (accountCancelConfirmed(rows, document)) {
        const bool named = std::any_of(rows.cbegin(), rows.cend(), [&document](const Row &row) {
            return row.value(QStringLiteral("Documento")).trimmed() == document.trimmed()
                && financeFlag(row.value(QStringLiteral("Anulado")));
        });
        FuzzInput::require(named, "a confirmation names the document with Anulado set");
    }
    return 0;
}
