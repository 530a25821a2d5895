/*
 * Puts wrappers around the sample back end's point-of-sale handlers, so that a test can set a
 * public field and change how the next or every matching request is answered. Each wrapper reads
 * its fields when a request arrives, so they may be changed between requests; the one-shot fields
 * are cleared as they are used. A wrapper that skips the sample leaves its data untouched, while
 * one that alters the sample's reply does so after the request has taken effect. Other methods
 * write the sample's database directly to set the scene, or read it, the request log and the
 * outbox to check the outcome.
 */
#include "close_sale_backend.h"

#include "await_task.h"
#include "pos_backend_fixture.h"
#include "sample_sale.h"

#include "pos/protocol/close/pos_close_attempt_record.h"
#include "pos/protocol/close/pos_close_attempt_store.h"

#include <QSqlQuery>
#include <QVariant>

namespace {
QByteArray okRow(const FakeBackend::Request &request)
{
    return "<Table><Status>OK</Status><ComId>" + FakeBackend::escape(request.comId) + "</ComId><Talao>"
        + FakeBackend::escape(request.field(QStringLiteral("Query"), request.field(QStringLiteral("Talao"))))
        + "</Talao></Table>";
}

void exec(SampleBackend *sample, const QString &sql, const QVariantList &values)
{
    QSqlQuery query(sample->database());
    query.prepare(sql);
    // Values are bound by position, so their order must be that of the question marks in the
    // statement. A failed statement ends the whole test program instead of letting a test run on
    // half-made data.
    for (const QVariant &value : values) {
        query.addBindValue(value);
    }
    if (!query.exec()) {
        qFatal("sample set-up failed: %s", qPrintable(sql));
    }
}
} // namespace

// The back end is declared, and so built, before the members initialised from it. The handlers
// below capture `this`, so they are tied to this object's address.
CloseSaleBackend::CloseSaleBackend(const QString &companyCode)
    : sample(&backend.useSampleBackend())
    , company(companyCode)
    , session(backend.sampleSession(companyCode))
{
    backend.on(QStringLiteral("Mob"), QStringLiteral("POS.Get"), [this](const FakeBackend::Request &request) {
        // Only version 2.0 reads are counted. With fiscalIdentityFromRead at 3, reads 1 and 2 get
        // an ATCUD of 0 and no document number, and read 3 reaches the sample; at 1 the first read
        // already does.
        if (request.version == u"2.0") {
            ++fiscalReads;
            if (fiscalIdentityFromRead == 0 || fiscalReads < fiscalIdentityFromRead) {
                return PosBackendFixture::mobReply("<Table><Talao>" + FakeBackend::escape(request.field(QStringLiteral("Query")))
                                                   + "</Talao><ATCUD>0</ATCUD><Numero_Documento></Numero_Documento></Table>");
            }
        }
        return sample->handle(request);
    });
    backend.on(QStringLiteral("Mob"), QStringLiteral("POS.Close"), [this](const FakeBackend::Request &request) {
        // Stays in force for every close until the test clears it, and comes before the other
        // close settings. An empty body is sent as a bare 200 with no envelope.
        if (closeReply) {
            return closeReply->isEmpty() ? FakeBackend::Reply{200, QByteArray(), "text/xml; charset=utf-8"}
                                         : FakeBackend::soap(*closeReply);
        }
        if (closeLeavesTicketOpen) {
            return PosBackendFixture::mobReply(okRow(request));
        }
        // The sample applies the close first, so the sale is closed even when the caller never
        // hears of it.
        FakeBackend::Reply reply = sample->handle(request);
        // One close uses up one setting, in this order. With loseCloseReply set and
        // closeRepliesLostAfter at 2, three closes in a row lose their answers and the fourth is
        // answered.
        if (nextCloseAnsweredBy) {
            reply = *nextCloseAnsweredBy;
            nextCloseAnsweredBy.reset();
        } else if (loseCloseReply) {
            loseCloseReply = false;
            reply.drop = true;
        } else if (closeRepliesLostAfter > 0) {
            --closeRepliesLostAfter;
            reply.drop = true;
        }
        return reply;
    });
    backend.on(QStringLiteral("Mob"), QStringLiteral("Pos.IVA"), [this](const FakeBackend::Request &request) {
        if (blankIva) {
            return FakeBackend::Reply{200, QByteArray(), "text/xml; charset=utf-8"};
        }
        return sample->handle(request);
    });
    backend.on(QStringLiteral("Mob"), QStringLiteral("Pos.Vat"), [this](const FakeBackend::Request &request) {
        FakeBackend::Reply reply = vatIgnored ? PosBackendFixture::mobReply(okRow(request)) : sample->handle(request);
        // The delay holds for both kinds of answer, the ignored one included.
        reply.delayMs = vatDelayMs;
        return reply;
    });
    backend.on(QStringLiteral("Mob"), QStringLiteral("POS.PartialClose"), [this](const FakeBackend::Request &request) {
        // Checked before the scripted reply, so when both are set the first request is lost and
        // the second gets the script.
        if (losePartialCloseRequest) {
            losePartialCloseRequest = false;
            FakeBackend::Reply lost{200, QByteArray(), "text/xml; charset=utf-8"};
            lost.drop = true;
            return lost;
        }
        if (nextPartialCloseReply) {
            // Copied out before the reset, which destroys the stored reply.
            const FakeBackend::Reply scripted = *nextPartialCloseReply;
            nextPartialCloseReply.reset();
            return scripted;
        }
        FakeBackend::Reply reply = sample->handle(request);
        if (!partialCloseReplyExtra.isEmpty()) {
            // The last closing tag is sought so that the extra elements land inside the final row;
            // a reply with no row is left as it is.
            const qsizetype end = reply.body.lastIndexOf("</Table>");
            if (end >= 0) {
                reply.body.insert(end, partialCloseReplyExtra);
            }
        }
        // Unlike a lost request, this drops the reply after the sample has handled the partial
        // close, so a resend meets a ticket already changed by it.
        if (losePartialCloseReply) {
            losePartialCloseReply = false;
            reply.drop = true;
        }
        return reply;
    });
}

GlobalData CloseSaleBackend::data() const
{
    GlobalData data = SampleSale::dataFor(backend, company, session);
    data.vendedor = QStringLiteral("1");
    return data;
}

QStringList CloseSaleBackend::actions() const
{
    QStringList list;
    for (const FakeBackend::Request &request : backend.requests()) {
        list << request.action;
    }
    return list;
}

QList<FakeBackend::Request> CloseSaleBackend::requests(const QString &action) const
{
    return backend.requestsFor(action);
}

void CloseSaleBackend::useDocumentType(const QString &type)
{
    // New tickets and open ones take their type from different tables, so both are updated;
    // tickets whose status is not 'A' keep theirs.
    exec(sample, QStringLiteral("UPDATE pos_config SET document_type = ? WHERE company = ?"), {type, company});
    exec(sample, QStringLiteral("UPDATE tickets SET document_type = ? WHERE company = ? AND status = 'A'"),
         {type, company});
}

void CloseSaleBackend::setCounterTicket(const QList<Line> &lines)
{
    // The old lines go first, so an empty list leaves the ticket open with no lines.
    exec(sample,
         QStringLiteral("DELETE FROM ticket_lines WHERE ticket IN (SELECT id FROM tickets WHERE company = ? AND "
                        "table_no = '0' AND status = 'A')"),
         {company});
    int lineNo = 0;
    for (const Line &line : lines) {
        // The ticket id comes from the SELECT, so without an open table 0 ticket no line is
        // inserted and the statement still succeeds. Numbering starts at 1, as the counter is
        // raised before use.
        exec(sample,
             QStringLiteral("INSERT INTO ticket_lines (ticket, line_no, reference, description, quantity, unit_cents, "
                            "tax_rate, discount, exemption) SELECT id, ?, ?, ?, ?, ?, 23, 0, '' FROM tickets WHERE "
                            "company = ? AND table_no = '0' AND status = 'A'"),
             {++lineNo, line.reference, line.description, line.quantity, line.unitCents, company});
    }
}

int CloseSaleBackend::issuedDocuments() const
{
    QSqlQuery query(sample->database());
    query.prepare(QStringLiteral("SELECT COUNT(*) FROM documents WHERE company = ?"));
    query.addBindValue(company);
    query.exec();
    // -1 tells a query that gave no row from a company with no documents, which gives 0.
    return query.next() ? query.value(0).toInt() : -1;
}

std::optional<QString> CloseSaleBackend::pendingCloseRecord(const QString &ticket) const
{
    const std::optional<OutboxWrite> row = PosCloseAttemptStore::outbox(data()).forRecord(
        PosCloseAttemptStore::partialAction, PosCloseAttemptStore::recordName(ticket));
    if (!row) {
        return std::nullopt;
    }
    PosCloseAttemptRecord record = PosCloseAttemptRecord::read(row->request);
    // The outbox keeps the acknowledged reply in the stamp, apart from the request, so it is put
    // into the record before the text is made. An empty stamp leaves the response as it was read.
    if (!row->stamp.isEmpty()) {
        record.response = row->stamp;
    }
    return record.text();
}

std::optional<QString> CloseSaleBackend::unansweredCloseId(const QString &ticket) const
{
    // Looks under the whole-close action, so a partial close pending for the same ticket is not
    // found here.
    const std::optional<OutboxWrite> row = PosCloseAttemptStore::outbox(data()).forRecord(
        PosCloseAttemptStore::wholeAction, PosCloseAttemptStore::recordName(ticket));
    return row ? std::optional<QString>(row->comId) : std::nullopt;
}
