/*
 * Turns payment rows into table text: fixed column titles, amounts formatted as money, and other
 * fields as received. Titles and field names sit in two arrays indexed by the `Column` enum, so a
 * new or moved column has to be changed in all three places.
 */
#include "office/finance/debts/receipt_payment_model.h"

#include "core/numbers/office_number.h"

ReceiptPaymentModel::ReceiptPaymentModel(QObject *parent)
    : RecordTableModel<Row>(parent)
{
}

QVariant ReceiptPaymentModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return RecordTableModel<Row>::headerData(section, orientation, role);
    }
    static const char *const titles[] = {"Valor", "Tipo pagamento", "Banco", "Conta", "Número", "Nº Depósito"};
    // The titles hold accented letters, hence the UTF-8 decoding.
    return section >= 0 && section < columnCount_ ? QVariant(QString::fromUtf8(titles[section])) : QVariant();
}

QVariant ReceiptPaymentModel::cell(const Row &record, int column, int role) const
{
    if (role == Qt::TextAlignmentRole && column == valueColumn) {
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    static const char *const fields[] = {"Valor", "Descricao", "Banco", "Conta", "Numero", "Numero_Deposito"};
    // `column` is not checked here, so callers must stay within 0 to 5.
    const QString text = record.value(QLatin1String(fields[column]));
    // Tested before the amount is parsed, so an empty "Valor" shows "-" and never reaches the
    // parser.
    if (text.trimmed().isEmpty()) {
        return QStringLiteral("-");
    }
    if (column == valueColumn) {
        // An amount that does not read is shown as received (the dialog says so and stops).
        try {
            return OfficeNumber::debtMoney(OfficeNumber::debtCents(text));
        } catch (...) {
            return text;
        }
    }
    return text;
}
