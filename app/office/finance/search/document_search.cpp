/*
 * Turns the typed filters into the request fields of a document search, and supplies the grid's
 * columns, cell texts and starting date. documentSearchFields checks and normalises a query or
 * throws FormatError; documentSearchColumns and documentSearchCell then present the rows found.
 * Cells of the status and amount columns are recognised by label, so those labels must stay the
 * same in both functions.
 */
#include "office/finance/search/document_search.h"

#include "core/numbers/office_date.h"
#include "core/numbers/office_number.h"
#include "platform/errors/format_error.h"

#include <QRegularExpression>

#include <optional>
#include <utility>

namespace {
// A blank filter becomes "%", so a field left open does not restrict the search.
QString searchOrAny(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("%") : trimmed;
}

QDate searchDate(const QString &text)
{
    const std::optional<QDate> date = OfficeDate::readStrict(text.trimmed());
    if (!date) {
        throw FormatError(QStringLiteral("Indique datas válidas (aaaa-mm-dd)."));
    }
    return *date;
}

// The search's flags also take "sim".
bool searchFlag(const Row &row, const QString &field)
{
    const QString value = row.value(field).trimmed().toLower();
    return value == QLatin1String("1") || value == QLatin1String("true") || value == QLatin1String("sim");
}
} // namespace

Row documentSearchFields(const DocumentSearchQuery &query)
{
    // A number narrows what the filter shows, as typed ("12", "A/12" or "FT A/12" as the list
    // writes it): a search never brings documents from outside the dates on the screen.
    const QString number = query.documentNumber.trimmed();
    // An optional type of one to four letters and a space, an optional series with a slash, then a
    // number of up to 18 digits after any leading zeros. "FT A/0012" passes; "0" fails because a
    // digit from 1 to 9 is required, and so does a typed "%".
    static const QRegularExpression named(
        QStringLiteral("^(?:[A-Za-z]{1,4}\\s+)?(?:[A-Za-z0-9]{1,10}\\s*/\\s*)?0*[1-9][0-9]{0,17}$"));
    if (!number.isEmpty() && !named.match(number).hasMatch()) {
        throw FormatError(QStringLiteral("Escreva o número do documento como na lista: 12, A/12 ou FT A/12."));
    }
    QDate start = searchDate(query.startDate);
    QDate end = searchDate(query.endDate);
    // Dates given the wrong way round are exchanged, not refused: 2024-06-30 to 2024-01-01 is sent
    // as January to June.
    if (end < start) {
        std::swap(start, end);
    }
    return Row{{QStringLiteral("Entidade"), searchOrAny(query.entity)},
               {QStringLiteral("Inicio"), OfficeDate::write(start)},
               {QStringLiteral("Fim"), OfficeDate::write(end)},
               {QStringLiteral("Tipo_Documento"), searchOrAny(query.documentType)},
               {QStringLiteral("Numero_Documento"), searchOrAny(number)},
               {QStringLiteral("Moeda"), searchOrAny(query.currency)}};
}

QString documentSearchStatus(const Row &row)
{
    // The first flag set decides, so a row both cancelled and closed reads "Documento anulado".
    if (searchFlag(row, QStringLiteral("Anulado"))) {
        return QStringLiteral("Documento anulado");
    }
    if (searchFlag(row, QStringLiteral("Interno"))) {
        return QStringLiteral("Documento interno/sistema");
    }
    if (searchFlag(row, QStringLiteral("Fechado"))) {
        return QStringLiteral("Documento fechado");
    }
    return QStringLiteral("Documento aberto");
}

QString documentSearchInitialDate(const QDate &date)
{
    if (!date.isValid()) {
        return QString();
    }
    // rolledOver has to take months below 1 and days the month lacks: 15 January asks for month
    // -2, October of the year before, and 31 May asks for 31 February, which runs on into March.
    const std::optional<QDate> start = OfficeDate::rolledOver(date.year(), date.month() - 3, date.day());
    return start ? OfficeDate::write(*start) : QString();
}

const QList<TableColumn> &documentSearchColumns()
{
    // A column may name several fields for its value. "Descrição" and "Tipo documento" share two
    // of them in opposite order, so the order matters.
    static const QList<TableColumn> columns{
        TableColumn(QStringLiteral("Código"), {QStringLiteral("Entidade"), QStringLiteral("Codigo_Entidade")}, 96),
        TableColumn(QStringLiteral("Cliente"),
                    {QStringLiteral("Cliente"), QStringLiteral("Nome"), QStringLiteral("Nome_Entidade")}, std::nullopt, 2),
        TableColumn(QStringLiteral("Descrição"), {QStringLiteral("Descricao"), QStringLiteral("Descricao_Tipo_Documento")},
                    std::nullopt, 2),
        TableColumn(QStringLiteral("Tipo documento"),
                    {QStringLiteral("Descricao_Tipo_Documento"), QStringLiteral("Tipo_Documento_Descricao"),
                     QStringLiteral("Descricao")},
                    190),
        TableColumn(QStringLiteral("Série"), {QStringLiteral("Serie")}, 80),
        TableColumn(QStringLiteral("Número"), {QStringLiteral("Numero_Visivel"), QStringLiteral("Numero_Documento")}, 105),
        TableColumn(QStringLiteral("Data"), {QStringLiteral("Data_Documento"), QStringLiteral("Data")}, 112),
        TableColumn(QStringLiteral("Vencimento"), {QStringLiteral("Data_Vencimento"), QStringLiteral("Vencimento")}, 112),
        TableColumn(QStringLiteral("Valor Doc."), {QStringLiteral("Valor_Total"), QStringLiteral("Valor")}, 115, 1, true),
        TableColumn(QStringLiteral("Valor Dívida"), {QStringLiteral("Valor_Divida")}, 115, 1, true),
        TableColumn(QStringLiteral("Estado"), {QStringLiteral("Estado")}, 175),
    };
    return columns;
}

QString documentSearchCell(const Row &row, const TableColumn &column)
{
    // The status comes from the row's flags, so a field called "Estado" in the row is not read.
    if (column.label == QLatin1String("Estado")) {
        return documentSearchStatus(row);
    }
    const QString value = firstText(row, column.keys);
    if (column.label == QLatin1String("Valor Doc.") || column.label == QStringLiteral("Valor Dívida")) {
        return OfficeNumber::documentSearchAmount(value);
    }
    return value;
}
