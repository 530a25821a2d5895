/*
 * Runs a real client against an in-process server, so a test can exercise the editor's callbacks
 * over actual requests. A request with no scripted handler reaches the fallback, which either
 * holds its reply or asks the sample. The constructor and openedRow() clear the request log as
 * their last step on it, so sent() and actions() start from zero for what the test does next. The
 * callbacks point at the fixture's service and must not outlive the fixture.
 */
#include "document_editor_fixture.h"

#include "await_task.h"
#include "office_backend_fixture.h"

#include <QSqlQuery>

DocumentEditorFixture::DocumentEditorFixture(const QString &company)
    : service(&client, backend.url())
{
    sample = &backend.useSampleBackend();
    // The lambda shares the holding object instead of copying its flags, so later calls of hold()
    // and stopHolding() change how it answers.
    backend.setFallback([sample = sample, holding = m_holding](const FakeBackend::Request &request) {
        if (holding->all || holding->actions.contains(request.action)) {
            FakeBackend::Reply reply;
            reply.hold = true;
            return reply;
        }
        return sample->handle(request);
    });
    const auto signedIn = awaitTask(service.loginSessions(QStringLiteral("demo"), QStringLiteral("demo")));
    // A constructor can't report a failed test to its caller, and nothing works without a session,
    // so the process stops here.
    if (!signedIn.ok()) {
        qFatal("sample sign-in failed: %s", signedIn.what().c_str());
    }
    for (const QuenzorSession &s : *signedIn.value) {
        // Case is ignored; if several sessions match, the last one is kept.
        if (s.company.compare(company, Qt::CaseInsensitive) == 0) {
            session = s;
        }
    }
    backend.clearRequests();
}

WorkspaceEditorCallbacks DocumentEditorFixture::callbacks()
{
    WorkspaceEditorCallbacks out;
    QuenzorService *client = &service;
    const QuenzorSession s = session;
    out.lookup = [client, s](QString action, QString query) -> QCoro::Task<Rows> {
        // These two lookups go through execute() to carry a Limite field of 100; the others are
        // plain queries.
        if (action == u"Entity.Query" || action == u"Category.Query") {
            return client->execute(s, action, query, 0, Row{{QStringLiteral("Limite"), QStringLiteral("100")}});
        }
        return client->query(s, action, query);
    };
    out.execute = [client, s](QString action, QString query, Row fields) -> QCoro::Task<Rows> {
        // Only closing and updating pass true as the last argument; fixtureUpdateDocument() does
        // the same for its update.
        const bool sendEmpty = action == u"Document.Close" || action == u"Document.Update";
        return client->execute(s, action, query, 0, fields, sendEmpty);
    };
    out.close = [] {};
    out.languageCode = s.language;
    return out;
}

namespace {
// A free coroutine with parameters by value: they live in its frame across both awaits, which the
// captures of a coroutine lambda would not if the callback were destroyed meanwhile.
QCoro::Task<Row> fixtureUpdateDocument(QuenzorService *client, QuenzorSession s, Row values)
{
    const QString number = values.value(QStringLiteral("Documento")).trimmed();
    co_await client->execute(s, QStringLiteral("Document.Update"), number, 0, values, true);
    const Rows read = co_await client->query(s, QStringLiteral("Document.Read"), number);
    // When the read gives no row, the caller gets back the values it sent.
    co_return read.isEmpty() ? values : read.constFirst();
}
} // namespace

WorkspaceEditorCallbacks DocumentEditorFixture::savingCallbacks()
{
    WorkspaceEditorCallbacks out = callbacks();
    QuenzorService *client = &service;
    const QuenzorSession s = session;
    out.saveDocument = [client, s](Row values) { return fixtureUpdateDocument(client, s, std::move(values)); };
    return out;
}

Row DocumentEditorFixture::openedRow(const QString &number)
{
    Row row;
    const auto listed = awaitTask(service.execute(session, QStringLiteral("Document.Query"), number));
    // The number must match exactly, since the query may list other documents too. A failed query
    // leaves the row empty.
    for (const Row &candidate : listed.value.value_or(Rows{})) {
        if (candidate.value(QStringLiteral("Documento")) == number) {
            row = candidate;
        }
    }
    const auto read = awaitTask(service.query(session, QStringLiteral("Document.Read"), number));
    // value(0) gives an empty row when nothing was read, so the list fields then stand alone.
    for (const Row::Entry &entry : read.value.value_or(Rows{}).value(0)) {
        row.insert(entry.first, entry.second);
    }
    backend.clearRequests();
    return row;
}

QString DocumentEditorFixture::documentWhere(const QString &where) const
{
    QSqlQuery query(sample->database());
    // The condition is joined to the company test by AND, so an OR at its top level needs its own
    // parentheses. The lowest id wins; no match or a failed query gives an empty string.
    query.prepare(QStringLiteral("SELECT id FROM office_documents WHERE company = ? AND ") + where
                  + QStringLiteral(" ORDER BY id LIMIT 1"));
    query.addBindValue(session.company);
    query.exec();
    return query.next() ? query.value(0).toString() : QString();
}

QString DocumentEditorFixture::scalar(const QString &sql) const
{
    QSqlQuery query(sample->database());
    return query.exec(sql) && query.next() ? query.value(0).toString() : QStringLiteral("<none>");
}

QString DocumentEditorFixture::openInvoice() const
{
    return documentWhere(QStringLiteral("entity = 'C0001' AND closed = 0 AND line_count = 3"));
}

int DocumentEditorFixture::sent(const QString &action) const
{
    return int(backend.requestsFor(action).size());
}

void DocumentEditorFixture::script(const QString &action, const Rows &rows)
{
    // A scripted action no longer reaches the fallback, so hold() has no effect on it.
    backend.on(QStringLiteral("JQ"), action,
               [rows](const FakeBackend::Request &) { return OfficeBackendFixture::rowsReply(rows); });
}

QStringList DocumentEditorFixture::actions() const
{
    QStringList out;
    for (const FakeBackend::Request &request : backend.requests()) {
        if (request.operation == u"JQ") {
            out << request.action;
        }
    }
    return out;
}

void DocumentEditorFixture::hold(const QString &action)
{
    if (action.isEmpty()) {
        m_holding->all = true;
    } else {
        m_holding->actions.insert(action);
    }
}

// Affects later requests only; replies already held still wait for release().
void DocumentEditorFixture::stopHolding()
{
    m_holding->all = false;
    m_holding->actions.clear();
}

void DocumentEditorFixture::release(const Rows &rows)
{
    backend.releaseHeld(OfficeBackendFixture::rowsReply(rows));
}
