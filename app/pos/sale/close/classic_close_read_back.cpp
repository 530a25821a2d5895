/*
 * Reads back from the server what a close produced: the fiscal data with its lines, the tax
 * summary and the document number. The ticket is read repeatedly with a pause in between, because
 * its fiscal identity may not be there on the first read. Blank replies yield empty results
 * instead of errors, while exceptions from the requests reach the caller.
 */
#include "pos/sale/close/classic_close_read_back.h"

#include "platform/async/delay.h"
#include "platform/async/off_thread.h"
#include "pos/history/pos_history_reader.h"
#include "pos/protocol/pos_service.h"
#include "pos/protocol/readers/pos_fiscal_parser.h"
#include "pos/protocol/readers/pos_iva_parser.h"
#include "pos/protocol/readers/pos_soap_rows.h"

namespace {
// A function-local static is created on first use, so it does not depend on the order in which
// other statics are set up.
std::optional<ClassicCloseTimings> &timingsOverride()
{
    static std::optional<ClassicCloseTimings> timings;
    return timings;
}
} // namespace

ClassicCloseTimings ClassicCloseTimings::current()
{
    return timingsOverride().value_or(ClassicCloseTimings{});
}

void ClassicCloseTimings::setForTesting(std::optional<ClassicCloseTimings> timings)
{
    timingsOverride() = timings;
}

QCoro::Task<PosFiscalData> ClassicCloseReadBack::fiscalData(GlobalData data, QString ticket,
                                                            std::chrono::milliseconds wait)
{
    const ClassicIssuedDocument document = co_await issued(std::move(data), std::move(ticket), wait);
    co_return document.fiscal;
}

// Returns the first read that has a fiscal identity. Failing that, it gives the latest read with
// at least some fiscal fields, or else an empty document.
QCoro::Task<ClassicIssuedDocument> ClassicCloseReadBack::issued(GlobalData data, QString ticket,
                                                                std::chrono::milliseconds wait)
{
    std::optional<ClassicIssuedDocument> remembered;
    for (int read = 0; read < fiscalReads; ++read) {
        // The pause comes before each repeat and not after the last read: three reads would mean
        // two pauses.
        if (read > 0) {
            co_await Async::delay(wait);
        }
        const std::optional<QString> reply = co_await PosService::getTalaoCompleto(data, ticket, QStringLiteral("2.0"));
        // A blank reply uses up one of the reads, so the loop stays bounded.
        if (!reply || reply->trimmed().isEmpty()) {
            continue;
        }
        // A long document is read on a worker; only plain values come back.
        auto readDocument = [text = *reply] {
            ClassicIssuedDocument read;
            read.fiscal = PosFiscalParser::parse(text);
            // The lines are parsed only for a document that will be returned as final; an
            // incomplete one is read again anyway.
            if (read.fiscal.hasFiscalIdentity()) {
                try {
                    read.lines = PosHistoryReader::parseLines(readPosSoapRows(text));
                } catch (const std::exception &) {
                    read.lines.clear(); // the fiscal data alone still makes the document
                }
            }
            return read;
        };
        QCoro::Task<ClassicIssuedDocument> reading = Async::offThread(reply->size(), std::move(readDocument));
        ClassicIssuedDocument document = co_await reading;
        if (document.fiscal.hasFiscalIdentity()) {
            co_return document;
        }
        if (!document.fiscal.fields.isEmpty()) {
            remembered = std::move(document);
        }
    }
    co_return remembered.value_or(ClassicIssuedDocument{});
}

QCoro::Task<QList<PosIvaSummary>> ClassicCloseReadBack::taxSummary(GlobalData data, QString ticket)
{
    const std::optional<QString> reply = co_await PosService::getIvaResumo(std::move(data), std::move(ticket));
    if (!reply || reply->trimmed().isEmpty()) {
        co_return QList<PosIvaSummary>{};
    }
    co_return PosIvaParser::parse(*reply);
}

QCoro::Task<std::optional<QString>> ClassicCloseReadBack::issuedDocument(GlobalData data, QString ticket)
{
    const std::optional<QString> reply = co_await PosService::getHistoricoUltimos50(std::move(data));
    if (!reply || reply->trimmed().isEmpty()) {
        co_return std::nullopt;
    }
    const QString wanted = ticket.trimmed();
    for (const PosHistoryDocument &document : PosHistoryReader::parseHistoryReply(*reply)) {
        // A blank ticket must not match a history row whose ticket is blank too. Rows without a
        // number are passed over, and the first match in the reply's order wins.
        if (!wanted.isEmpty() && document.ticket.trimmed() == wanted && !document.number.trimmed().isEmpty()) {
            co_return document.displayNumber();
        }
    }
    co_return std::nullopt;
}
