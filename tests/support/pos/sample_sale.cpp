/*
 * Runs a FakeBackend in its sample mode and turns what happened there into string lists a test can
 * compare. The actions and inserts methods read the requests the back end recorded, in order and
 * with repeats; the remaining lists query the sample database directly, limited to this company,
 * and so show what was stored and not what was asked.
 */
#include "sample_sale.h"

#include "pos_backend_fixture.h"

#include <QSqlQuery>

// The sample member keeps the address of an object obtained from backend, so backend must be
// declared before it in the class: members initialise in declaration order.
SampleSale::SampleSale(const QString &companyCode)
    : sample(&backend.useSampleBackend())
    , company(companyCode)
    , session(backend.sampleSession(companyCode))
{
}

GlobalData SampleSale::dataFor(const FakeBackend &backend, const QString &company, const QString &session)
{
    GlobalData data;
    data.empresa = company;
    data.sessao = session;
    data.utilizador = QStringLiteral("demo");
    data.pais = QStringLiteral("PT");
    // Both address fields get the same URL, so code reading either one reaches the fake back end.
    data.caminho = backend.url().toString();
    data.apiUrl = backend.url().toString();
    return data;
}

GlobalData SampleSale::data() const
{
    return dataFor(backend, company, session);
}

QStringList SampleSale::actions() const
{
    QStringList list;
    for (const FakeBackend::Request &request : backend.requests()) {
        if (!request.action.isEmpty()) {
            list << request.action;
        }
    }
    return list;
}

QStringList SampleSale::inserts(const QString &action) const
{
    QStringList out;
    for (const FakeBackend::Request &request : backend.requestsFor(action)) {
        const Row fields = PosBackendFixture::requestFields(request);
        // Only POS.Entry is filtered by its Query; for other actions each request counts. An
        // Insert with Command R and no Reference is listed as "R:".
        if (action == u"POS.Entry" && fields.value(QStringLiteral("Query")) != u"Insert") {
            continue;
        }
        out << fields.value(QStringLiteral("Command")) + u':' + fields.value(QStringLiteral("Reference"));
    }
    return out;
}

QStringList SampleSale::ticketLines(const QString &table) const
{
    QSqlQuery query(sample->database());
    query.prepare(QStringLiteral("SELECT l.reference, l.quantity FROM ticket_lines l JOIN tickets t ON t.id = l.ticket "
                                 "WHERE t.company = ? AND t.table_no = ? AND t.status = 'A' ORDER BY l.line_no, l.id"));
    query.addBindValue(company);
    query.addBindValue(table);
    query.exec();
    QStringList lines;
    while (query.next()) {
        // Going through double drops trailing zeros: reference A1 with quantity 2.0 becomes
        // "A1x2", with 1.5 "A1x1.5".
        lines << query.value(0).toString() + u'x' + QString::number(query.value(1).toDouble());
    }
    return lines;
}

QStringList SampleSale::issuedDocuments() const
{
    QSqlQuery query(sample->database());
    // A document counts only when atcud, hash and qr are all filled; a NULL in one of them
    // excludes it too.
    query.prepare(QStringLiteral("SELECT document_type, series, number FROM documents WHERE company = ? "
                                 "AND series <> '2025' AND atcud <> '' AND hash <> '' AND qr <> '' ORDER BY id"));
    query.addBindValue(company);
    query.exec();
    QStringList documents;
    while (query.next()) {
        documents << query.value(0).toString() + u' ' + query.value(1).toString() + u'/' + query.value(2).toString();
    }
    return documents;
}

QStringList SampleSale::issuedTotals() const
{
    QSqlQuery query(sample->database());
    // Keeps the same filter and order as issuedDocuments, so equal positions in both lists mean
    // the same document. Change the two together.
    query.prepare(QStringLiteral("SELECT total_cents FROM documents WHERE company = ? AND series <> '2025' "
                                 "AND atcud <> '' AND hash <> '' AND qr <> '' ORDER BY id"));
    query.addBindValue(company);
    query.exec();
    QStringList totals;
    while (query.next()) {
        // Dividing by 100.0 keeps the cents: 1250 gives "12.50".
        totals << QString::number(query.value(0).toLongLong() / 100.0, 'f', 2);
    }
    return totals;
}

QStringList SampleSale::openLines() const
{
    QSqlQuery query(sample->database());
    // Sorting by ticket first keeps each ticket's lines together; a ticket without lines does not
    // appear.
    query.prepare(QStringLiteral("SELECT t.table_no, l.reference, l.quantity FROM ticket_lines l JOIN tickets t "
                                 "ON t.id = l.ticket WHERE t.company = ? AND t.status = 'A' ORDER BY t.id, l.line_no, l.id"));
    query.addBindValue(company);
    query.exec();
    QStringList lines;
    while (query.next()) {
        lines << query.value(0).toString() + u':' + query.value(1).toString() + u'x'
                + QString::number(query.value(2).toDouble());
    }
    return lines;
}
