/*
 * Registers handlers on a FakeBackend that answer JQ and Mob requests from data objects shared
 * with the test. Each handler holds the shared_ptr, so the data outlives the install call, and
 * builds its reply per request, so a change by the test shows from the next request on. Rows leave
 * either as elements or, through escapedRowsReply, as XML text.
 */
#include "payment_backend_fixture.h"

#include "pos_backend_fixture.h"

namespace PaymentBackendFixture {

// Values are escaped twice, once as field text and again with the whole inner document, so a
// reader must parse the leaf's text as XML a second time. Keys are written unescaped and must be
// valid element names.
FakeBackend::Reply escapedRowsReply(const QList<QList<std::pair<QString, QString>>> &rows)
{
    QString inner = QStringLiteral("<NewDataSet>");
    for (const auto &row : rows) {
        inner += QStringLiteral("<Table>");
        for (const auto &[key, value] : row) {
            inner += QLatin1Char('<') + key + QLatin1Char('>') + QString::fromUtf8(FakeBackend::escape(value))
                + QStringLiteral("</") + key + QLatin1Char('>');
        }
        inner += QStringLiteral("</Table>");
    }
    inner += QStringLiteral("</NewDataSet>");
    return FakeBackend::soap("<JQResponse><JQResult>" + FakeBackend::escape(inner) + "</JQResult></JQResponse>");
}

void installDocumentSeries(FakeBackend &backend, std::shared_ptr<DocumentSeries> script)
{
    backend.on(QStringLiteral("JQ"), QStringLiteral("Lookup.DocumentSeries"),
               [script](const FakeBackend::Request &request) {
                   const QString type = PosBackendFixture::requestFields(request).value(QStringLiteral("Query"));
                   FakeBackend::Reply reply;
                   // A fault wins over any series set for the type; a type missing from byType
                   // yields no rows.
                   if (script->failing.contains(type)) {
                       reply = FakeBackend::fault(QStringLiteral("Erro_Serie"));
                   } else {
                       QList<QList<std::pair<QString, QString>>> rows;
                       for (const QString &series : script->byType.value(type)) {
                           rows.append({{QStringLiteral("Serie"), series}, {QStringLiteral("Tipo"), type}});
                       }
                       reply = script->escaped ? escapedRowsReply(rows) : FakeBackend::rows(rows, QStringLiteral("Table"));
                   }
                   // Set after the branch so that delay and hold apply to faults too; a type
                   // without an entry gets 0 and is not held.
                   reply.delayMs = script->delayMs.value(type);
                   reply.hold = script->held.contains(type);
                   return reply;
               });
}

namespace {
QList<QList<std::pair<QString, QString>>> fieldLists(const QList<Row> &rows)
{
    QList<QList<std::pair<QString, QString>>> out;
    for (const Row &row : rows) {
        QList<std::pair<QString, QString>> fields;
        for (const auto &entry : row) {
            fields.append(entry);
        }
        out.append(fields);
    }
    return out;
}
} // namespace

void installPaymentLookups(FakeBackend &backend, std::shared_ptr<PaymentLookups> data)
{
    backend.on(QStringLiteral("JQ"), QStringLiteral("Lookup.Warehouse"), [data](const FakeBackend::Request &) {
        return FakeBackend::rows(fieldLists(data->warehouses), QStringLiteral("Table"));
    });
    // Sellers leave as escaped text, warehouses as elements, so the caller meets both shapes.
    backend.on(QStringLiteral("JQ"), QStringLiteral("Lookup.Seller"), [data](const FakeBackend::Request &) {
        return escapedRowsReply(fieldLists(data->sellers));
    });
}

void installOpenTickets(FakeBackend &backend, std::shared_ptr<PaymentLookups> data)
{
    backend.on(QStringLiteral("Mob"), QStringLiteral("POS.Get"), [data](const FakeBackend::Request &) {
        if (data->ticketsFault) {
            return FakeBackend::fault(QStringLiteral("Erro_Talao"));
        }
        QByteArray content = "<NewDataSet>";
        for (const Row &row : data->openTickets) {
            content += "<Table>";
            for (const auto &[key, value] : row) {
                content += '<' + key.toUtf8() + '>' + FakeBackend::escape(value) + "</" + key.toUtf8() + '>';
            }
            content += "</Table>";
        }
        content += "</NewDataSet>";
        // The tickets go in as real elements, their values escaped once.
        return PosBackendFixture::mobReply(content);
    });
}

} // namespace PaymentBackendFixture
