/*
 * Finds the open ticket of a position, fetches its rows and turns them into ordered lines, grouped
 * display lines and totals in cents. read() drives the rest: it settles the ticket row first, then
 * the line rows, asking a second source when the first gives nothing, and ends with
 * applyLineRows(). The other functions work on rows already at hand and do not wait.
 */
#include "pos/sale/classic_ticket_reader.h"

#include "platform/errors/state_error.h"
#include "pos/models/pos_numbers.h"
#include "pos/models/ticket_lines.h"
#include "pos/protocol/classic_pos_repository.h"
#include "pos/protocol/pos_service.h"

namespace ClassicTicketReader {

namespace {

// The first key that exists wins even with an empty value; the fallback stands in only when none
// of the keys exists.
QString firstPresent(const Row &row, std::initializer_list<const char *> keys, const QString &fallback)
{
    for (const char *key : keys) {
        const QString name = QString::fromLatin1(key);
        if (row.contains(name)) {
            return row.value(name);
        }
    }
    return fallback;
}

// Summed in whole cents, never as binary fractions; what does not read counts as none.
qint64 sumCents(const Row &row, const QString &key)
{
    return PosNumbers::moneyCents(row.value(key));
}

std::optional<QDateTime> readDate(const QString &text)
{
    QString iso = text.trimmed();
    iso.replace(u' ', u'T');
    if (iso.isEmpty()) {
        return std::nullopt;
    }
    QDateTime date = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!date.isValid()) {
        date = QDateTime::fromString(iso, Qt::ISODate);
    }
    if (!date.isValid()) {
        return std::nullopt;
    }
    // Rebuilt from its date and clock time alone, so an offset in the text is dropped: 10:30 with
    // +02:00 stays 10:30 as local time.
    return QDateTime(date.date(), date.time());
}

} // namespace

LinhaPos lineOf(const Row &row)
{
    LinhaPos line;
    line.numeroLinha = firstPresent(row, {"Numero_Linha", "Numero_Linha_Talao", "Linha"}, QString());
    line.numeroLinhaDocumento = firstPresent(row, {"Numero_Linha_Documento"}, QString());
    line.referencia = firstPresent(row, {"Referencia"}, QString());
    // A row without the description key shows its reference instead.
    line.descricao = firstPresent(row, {"Descricao"}, line.referencia);
    line.quantidade = firstPresent(row, {"Quantidade"}, QStringLiteral("0"));
    line.valor = firstPresent(row, {"Valor"}, QStringLiteral("0"));
    line.valorLinhaTotal = firstPresent(row, {"Valor_Linha_Total"}, QStringLiteral("0"));
    line.percentagemImposto = firstPresent(row, {"Iva", "Taxa_Imposto"}, QString());
    line.flavours = firstPresent(row, {"Flavours", "Flavour", "Flavor"}, QString());
    const QString own = firstPresent(row, {"Desconto"}, QString());
    const QString general = firstPresent(row, {"Desconto_Geral"}, QString());
    line.desconto = PosNumbers::chargedDiscount(own, general);
    line.descontoCobrado = PosNumbers::exactChargedDiscount(own, general);
    line.descontoLinha = own;
    line.descontoGeral = general;
    line.descontoGeralValor = firstPresent(row, {"Desconto_Geral_Valor"}, QString());
    return line;
}

QList<ClassicTicketLine> displayLines(const QList<LinhaPos> &ordered)
{
    QList<ClassicTicketLine> lines;
    for (const LinhaUI &group : agruparLinhas(ordered)) {
        lines.append({group.referencia, group.descricao, group.detalhe, group.quantidade,
                      PosNumbers::moneyCents(group.total)});
    }
    return lines;
}

std::optional<QDateTime> dateOf(const std::optional<Row> &row)
{
    if (!row) {
        return std::nullopt;
    }
    // A key whose text does not read as a date does not end the search; the next key gets its
    // turn.
    for (const char *key : {"Data_Talao", "DataTalao", "Data_Abertura", "DataAbertura", "Data"}) {
        if (std::optional<QDateTime> date = readDate(row->value(QString::fromLatin1(key)))) {
            return date;
        }
    }
    return std::nullopt;
}

std::optional<QDateTime> dateFromRows(const Rows &rows)
{
    for (const Row &row : rows) {
        if (std::optional<QDateTime> date = dateOf(row)) {
            return date;
        }
    }
    return std::nullopt;
}

// The totals are added to what the read already holds, so this belongs once on a fresh read; a
// second call would double them. The last row with a ticket number sets it.
void applyLineRows(ClassicTicketRead &read)
{
    QList<LinhaPos> lines;
    for (const Row &row : std::as_const(read.lineRows)) {
        const QString ticket = row.value(QStringLiteral("Talao"));
        if (!ticket.isEmpty()) {
            read.ticket = ticket;
        }
        const LinhaPos line = lineOf(row);
        // The row's own description is tested, since lineOf() may have put the reference in its
        // place. A skipped row adds nothing to the totals.
        if (line.referencia.isEmpty() && row.value(QStringLiteral("Descricao")).isEmpty() && line.flavours.isEmpty()) {
            continue;
        }
        lines.append(line);
        read.netCents += sumCents(row, QStringLiteral("Valor_Linha"));
        read.taxCents += sumCents(row, QStringLiteral("Valor_Imposto"));
        read.totalCents += sumCents(row, QStringLiteral("Valor_Linha_Total"));
    }
    read.lines = ordenarLinhasPorNumero(lines);
    read.display = displayLines(read.lines);
}

// Query and text are taken by value because the coroutine still needs them after the caller's own
// copies may be gone.
QCoro::Task<ClassicTicketRead> read(Query query, PosText text)
{
    ClassicTicketRead result;
    // QCoro tasks start at once, so this request and the one for the held ticket run side by side.
    QCoro::Task<std::optional<QString>> asking = PosService::getMesaTalao(query.data, query.table, query.orderCard);
    // A read of another ticket is left to end on its own: it answers nobody.
    std::optional<QCoro::Task<std::optional<QString>>> heldLines;
    if (!query.heldTicket.isEmpty()) {
        heldLines.emplace(PosService::getTalaoCompleto(query.data, query.heldTicket));
    }
    const std::optional<QString> position = co_await asking;
    if (!position) {
        throw StateError(text.ui(QStringLiteral("ticketConfirmFailed")));
    }
    QCoro::Task<Rows> reading = ClassicPosRepository::readRows(*position);
    Rows rows = co_await reading;
    // No rows for the position leads to a look through the open tables; a failure of that request
    // is not an error, the rows just stay empty.
    if (rows.isEmpty()) {
        if (const std::optional<QString> open = co_await PosService::getMesasAbertas(query.data)) {
            QCoro::Task<Rows> readingOpen = ClassicPosRepository::readRows(*open);
            rows = co_await readingOpen;
        }
    }
    result.ticketRow = ClassicPosRepository::openTicket(rows, query.table, query.documentType);
    result.ticket = result.ticketRow ? result.ticketRow->value(QStringLiteral("Talao")) : QString();
    result.date = dateOf(result.ticketRow);
    if (!result.ticket.isEmpty()) {
        std::optional<QString> whole;
        // The early answer counts only for the same number: held "15" and open "16" means asking
        // for "16" anew.
        if (heldLines && result.ticket == query.heldTicket) {
            whole = co_await *heldLines;
        } else {
            whole = co_await PosService::getTalaoCompleto(query.data, result.ticket);
        }
        if (whole) {
            QCoro::Task<Rows> readingWhole = ClassicPosRepository::readRows(*whole);
            result.lineRows = co_await readingWhole;
        }
    }
    // Reached without an open ticket, or when the whole ticket failed or had no rows. Here a
    // failed request does throw, as no other source is left.
    if (result.lineRows.isEmpty()) {
        const std::optional<QString> lines = co_await PosService::getMesaLinhas(query.data, query.table);
        if (!lines) {
            throw StateError(text.ui(QStringLiteral("ticketLinesConfirmFailed")));
        }
        QCoro::Task<Rows> readingLines = ClassicPosRepository::readRows(*lines);
        result.lineRows = co_await readingLines;
    }
    // The ticket row's date comes first; the line rows only fill a gap.
    if (!result.date) {
        result.date = dateFromRows(result.lineRows);
    }
    applyLineRows(result);
    co_return result;
}

} // namespace ClassicTicketReader
