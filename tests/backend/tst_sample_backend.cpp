/*
 * Checks the sample back end from two sides. Some tests start a FakeBackend and talk to it over
 * HTTP, mostly with the client's own QuenzorService; the others hand SOAP requests straight to
 * SampleBackend::handle and then look into its database with SQL. A direct test opens a database
 * file in a temporary folder, signs in for a session id, puts that id into its requests and reads
 * the rows of the replies. Together they cover sessions, refusals, writes repeated under one
 * ComId, rollback, restart and reset, the seed template and migrations.
 */
#include "core/client/quenzor_service.h"
#include "core/errors/quenzor_exception.h"
#include "pos/models/global_data.h"
#include "pos/reports/pos_report_print_layout.h"

#include "await_task.h"
#include "fake_backend.h"
#include "sample_backend.h"
#include "soap_test_rows.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QDateTime>
#include <QFile>
#include <QTest>

namespace {
// Does without the network: the operation is wrapped in an envelope and parsed here. parseBody has
// to come after the body is assigned, since the body is what it parses. An empty operation gives
// an envelope with nothing in it, which refusedRequests uses for one of its rows.
SoapRequest sampleRequest(const QByteArray &operationXml)
{
    SoapRequest request;
    request.method = "POST";
    request.body = SoapReply::envelope(operationXml);
    request.parseBody();
    return request;
}

// The session and the query are escaped, but the ComId and the action go in as they are, so they
// must hold no XML markup. The fields are inserted raw because they are XML elements themselves,
// such as newCustomer. The empty xmlns takes the inner xml element and its children out of the
// urn:test namespace of the JQ element around it.
SoapRequest jqRequest(const QString &session, const QString &comId, const QString &action, const QString &query,
                      const QByteArray &fields = {})
{
    return sampleRequest("<JQ xmlns=\"urn:test\"><Session>" + SoapReply::escape(session)
                         + "</Session><job><xml xmlns=\"\" ComId=\"" + comId.toUtf8() + "\"><Action>" + action.toUtf8()
                         + "</Action><Version>1.0</Version><Query>" + SoapReply::escape(query)
                         + "</Query><Page>0</Page>" + fields + "</xml></job></JQ>");
}

// One sign-in answers with a row for each company, and every row has its own session id, so the
// company picks the session. Without a matching row the result is a null string, and requests
// built with it carry an empty Session element.
QString signIn(SampleBackend &backend, const QString &company)
{
    const SoapReply reply = backend.handle(sampleRequest(
        "<Access><Username>demo</Username><Password>demo</Password><IP>Mobile</IP><Programa>POS</Programa></Access>"));
    for (const SoapNode &row : replyRows(reply, QStringLiteral("Session"))) {
        if (row.field(QStringLiteral("Empresa")) == company) {
            return row.field(QStringLiteral("Sessao"));
        }
    }
    return {};
}

// Reads the first column of the first row. A statement that fails gives -1, so a mistyped table or
// column cannot pass for a count of 0.
int count(const SampleBackend &backend, const QString &sql)
{
    QSqlQuery query(backend.database());
    return query.exec(sql) && query.next() ? query.value(0).toInt() : -1;
}

// Kept in one constant so that repeated creates send identical data, and only the ComId, the
// session or the action differs between two requests.
const QByteArray newCustomer = "<EntidadeFicha><Nome>Rita Lopes</Nome><Contribuinte>256789010</Contribuinte></EntidadeFicha>";
} // namespace

// The class has no data members: each test builds the back end it needs. The seed template is the
// exception, being set through static functions, so the test that changes it must put it back.
class TestSampleBackend : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }

    void clientSignsInListsAndSwitchesCompanies()
    {
        FakeBackend backend;
        backend.useSampleBackend();
        QNetworkAccessManager client;
        QuenzorService service(&client, backend.url());

        // The password differs from the right one only in its capital D, so this also shows that
        // passwords are case-sensitive.
        const auto wrong = awaitTask(service.loginSessions(QStringLiteral("demo"), QStringLiteral("Demo")));
        QCOMPARE(wrong.errorAs<QuenzorException>()->code, QStringLiteral("LOGIN_INVALID"));

        // The spaces around the user name must not matter: " demo " signs in as demo.
        const auto signedIn = awaitTask(service.loginSessions(QStringLiteral(" demo "), QStringLiteral("demo")));
        QVERIFY2(signedIn.ok(), signedIn.what().c_str());
        QCOMPARE(signedIn.value->size(), 2);
        const QuenzorSession first = signedIn.value->at(0);
        QCOMPARE(first.company, QStringLiteral("x"));
        QCOMPARE(first.description, QStringLiteral("Restaurante Demonstração"));
        QCOMPARE(signedIn.value->at(1).company, QStringLiteral("LOJA2"));
        // The two companies of one sign-in must not share a session id, since the id alone tells
        // the back end which company a request is for.
        QVERIFY(first.sessionId != signedIn.value->at(1).sessionId);

        const auto companies = awaitTask(service.companies(first));
        QVERIFY2(companies.ok(), companies.what().c_str());
        QCOMPARE(companies.value->size(), 2);
        QCOMPARE(companies.value->at(1).code, QStringLiteral("LOJA2"));
        QCOMPARE(companies.value->at(1).description, QStringLiteral("Loja do Centro"));

        const auto switched = awaitTask(service.selectCompany(first, QStringLiteral("LOJA2")));
        QVERIFY2(switched.ok(), switched.what().c_str());
        QCOMPARE(switched.value->company, QStringLiteral("LOJA2"));
        QVERIFY(switched.value->sessionId != first.sessionId);
        // The new session works on its own.
        QVERIFY(awaitTask(service.companies(*switched.value)).ok());

        // LOJA2 was accepted from this same session just before, so the refusal here comes from
        // the company code and not from the session.
        const auto refused = awaitTask(service.selectCompany(first, QStringLiteral("OUTRA")));
        QCOMPARE(refused.errorAs<QuenzorException>()->code, QStringLiteral("COMPANY_UNCONFIRMED"));

        // A copy of a valid session with only its id changed, so nothing else can be the reason
        // for the refusal.
        QuenzorSession stranger = first;
        stranger.sessionId = QStringLiteral("00000000-0000-0000-0000-000000000000");
        const auto unknown = awaitTask(service.companies(stranger));
        QCOMPARE(unknown.errorAs<QuenzorException>()->code, QStringLiteral("SESSION_INVALID"));
    }

    // The sign-in row carries the company's header as a back end keeps it, so the reports
    // print the company's tax id and not its code.
    void reportsReadTheTaxIdFromTheSignInHeader()
    {
        FakeBackend backend;
        backend.useSampleBackend();
        QNetworkAccessManager client;
        QuenzorService service(&client, backend.url());
        const auto signedIn = awaitTask(service.loginSessions(QStringLiteral("demo"), QStringLiteral("demo")));
        QVERIFY2(signedIn.ok(), signedIn.what().c_str());
        // The two companies have different tax ids, so a header taken from the wrong company would
        // show. The first is read from a sign-in and the second after a company switch, since both
        // ways of getting a session have to bring the header along.
        QCOMPARE(PosReportPrintLayout::companyTaxId(posDataFromSession(signedIn.value->at(0), backend.url())),
                 QStringLiteral("509999990"));
        const auto switched = awaitTask(service.selectCompany(signedIn.value->at(0), QStringLiteral("LOJA2")));
        QVERIFY2(switched.ok(), switched.what().c_str());
        QCOMPARE(PosReportPrintLayout::companyTaxId(posDataFromSession(*switched.value, backend.url())),
                 QStringLiteral("514999995"));
    }

    // Two kinds of refusal: an unknown action is answered with status 200 and an error row, whose
    // name depends on the operation (Empresa for JQ, Table for Mob), while a bad session or an
    // empty body gives status 500 and a SOAP fault.
    void refusedRequests_data()
    {
        QTest::addColumn<QByteArray>("operationXml");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("rowName");
        QTest::addColumn<QString>("expected"); // error code in the row, or start of the fault string

        // SESSION is a placeholder that the test replaces with a real session id. With a valid
        // session, only the unknown action is left to be refused.
        const QByteArray job = "<Session>SESSION</Session><job><xml ComId=\"7\"><Action>Stock.Teleport</Action>"
                               "<Version>1.0</Version><Query/></xml></job>";
        QTest::newRow("unknown office action: error row naming it")
            << "<JQ>" + job + "</JQ>" << 200 << "Empresa" << "ACTION_UNKNOWN";
        QTest::newRow("unknown point-of-sale action: error row naming it")
            << "<Mob>" + job + "</Mob>" << 200 << "Table" << "ACTION_UNKNOWN";
        QTest::newRow("known action without a valid session: fault")
            << QByteArray("<JQ><Session>nobody</Session><job><xml ComId=\"8\"><Action>Company.List</Action>"
                          "<Version>1.0</Version></xml></job></JQ>")
            << 500 << "faultstring" << "SESSION_INVALID";
        QTest::newRow("no operation inside the body: fault") << QByteArray() << 500 << "faultstring" << "Erro_Request";
    }

    void refusedRequests()
    {
        QFETCH(QByteArray, operationXml);
        QFETCH(int, status);
        QFETCH(QString, rowName);
        QFETCH(QString, expected);
        QTemporaryDir folder;
        SampleBackend backend;
        QStringList log;
        // Set before open and signIn, so lines logged by those would be counted as well. The size
        // of 1 checked at the end therefore also shows that opening and signing in log nothing.
        backend.setLog([&log](const QString &line) { log.append(line); });
        QVERIFY2(backend.open(folder.filePath(QStringLiteral("db.sqlite"))), qPrintable(backend.errorString()));
        // The replacement is case-sensitive, so it changes the SESSION placeholder and leaves the
        // Session tags alone. The rows without the placeholder go out unchanged.
        operationXml.replace("SESSION", signIn(backend, QStringLiteral("x")).toUtf8());

        const SoapReply reply = backend.handle(sampleRequest(operationXml));
        QCOMPARE(reply.status, status);
        const QList<SoapNode> rows = replyRows(reply, rowName);
        QCOMPARE(rows.size(), 1);
        // A fault carries its message as the text of the element and has no Erro fields, so those
        // rows end here. The checks on the fields and the log below are for unknown actions only.
        if (rowName == u"faultstring") {
            QVERIFY2(rows.first().text.startsWith(expected), qPrintable(rows.first().text));
            return;
        }
        QCOMPARE(rows.first().field(QStringLiteral("Erro")), QStringLiteral("1"));
        QCOMPARE(rows.first().field(QStringLiteral("Codigo_Erro")), expected);
        QVERIFY(rows.first().field(QStringLiteral("Erro_Texto")).contains(QStringLiteral("Stock.Teleport")));
        QCOMPARE(log.size(), 1);
        QVERIFY(log.first().contains(QStringLiteral("Stock.Teleport")));
    }

    // Goes over HTTP because sampleRequest would put the text into a proper envelope. The body
    // sent is not well-formed: its elements are never closed and the soap prefix is not declared.
    void brokenXmlGetsAFault()
    {
        FakeBackend backend;
        backend.useSampleBackend();
        QNetworkAccessManager client;
        QNetworkRequest request(backend.url());
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/xml; charset=utf-8"));
        std::unique_ptr<QNetworkReply> reply(client.post(request, QByteArrayLiteral("<soap:Envelope><JQ>")));
        // Runs the event loop until the reply is there or the time limit of QTRY_VERIFY passes.
        // The reply could not arrive without it, as client and server share this process.
        QTRY_VERIFY(reply->isFinished());
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 500);
        QVERIFY(reply->readAll().contains("<faultstring>Erro_Request"));
        // The request is recorded even though its body could not be parsed.
        QCOMPARE(backend.requests().size(), 1);
    }

    // The ComId is what marks a write as a repeat. A client that lost the reply can send the same
    // write again with the same id and gets the first reply back, without a second customer being
    // created.
    void writeWithSameComIdAppliesOnce()
    {
        QTemporaryDir folder;
        SampleBackend backend;
        QVERIFY(backend.open(folder.filePath(QStringLiteral("db.sqlite"))));
        const QString session = signIn(backend, QStringLiteral("x"));
        const int before = count(backend, QStringLiteral("SELECT COUNT(*) FROM entities"));

        const SoapReply first = backend.handle(jqRequest(session, QStringLiteral("c-1"), QStringLiteral("Entity.Create"),
                                                         QStringLiteral("0"), newCustomer));
        const SoapReply repeat = backend.handle(jqRequest(session, QStringLiteral("c-1"), QStringLiteral("Entity.Create"),
                                                          QStringLiteral("0"), newCustomer));
        // The whole body has to be the same, not just the outcome: the repeat must name the
        // customer code that the first write gave out.
        QCOMPARE(repeat.body, first.body);
        QCOMPARE(count(backend, QStringLiteral("SELECT COUNT(*) FROM entities")), before + 1);
        // QList::value gives a default node when the row is missing, so an unexpected reply fails
        // the comparison below instead of reading past the end of the list.
        const QString code = replyRows(first, QStringLiteral("Empresa")).value(0).field(QStringLiteral("Entidade"));
        QCOMPARE(code, QStringLiteral("C0301"));

        const SoapReply other = backend.handle(jqRequest(session, QStringLiteral("c-2"), QStringLiteral("Entity.Create"),
                                                         QStringLiteral("0"), newCustomer));
        // The same customer data under a new id is a new write, so repeats are told by their id
        // and not by their content. The code is C0302, directly after C0301, so the repeat in
        // between used up no number.
        QCOMPARE(replyRows(other, QStringLiteral("Empresa")).value(0).field(QStringLiteral("Entidade")),
                 QStringLiteral("C0302"));
        // The same id on another action is refused, never answered with the other reply.
        const SoapReply misused = backend.handle(jqRequest(session, QStringLiteral("c-1"), QStringLiteral("Entity.Update"),
                                                           code, newCustomer));
        QCOMPARE(replyRows(misused, QStringLiteral("Empresa")).value(0).field(QStringLiteral("Codigo_Erro")),
                 QStringLiteral("Erro_ComId"));
    }

    // The user and company are those of the second session; the first write always comes from demo
    // in company x. The column "answered" tells whether the repeat gets the first reply back or an
    // Erro_ComId row.
    void aRepeatIsAnsweredWithinItsCompanyOnly_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("company");
        QTest::addColumn<bool>("answered");
        QTest::newRow("same user after signing in again") << "demo" << "x" << true;
        QTest::newRow("same user, other company") << "demo" << "LOJA2" << false;
        QTest::newRow("other user, same company (the till's next cashier)") << "rui" << "x" << true;
    }

    // Applied writes are kept by company, program and id, not by session or user: a write
    // resent under a new session, whoever signed in, still gets its first reply; another
    // company's repeat is refused, and never with a sentence asking to try again.
    void aRepeatIsAnsweredWithinItsCompanyOnly()
    {
        QFETCH(QString, user);
        QFETCH(QString, company);
        QFETCH(bool, answered);
        QTemporaryDir folder;
        SampleBackend backend;
        backend.setLog([](const QString &) {});
        QVERIFY(backend.open(folder.filePath(QStringLiteral("db.sqlite"))));
        const QString session = signIn(backend, QStringLiteral("x"));
        const QString entities = QStringLiteral("SELECT COUNT(*) FROM entities");
        const int before = count(backend, entities);
        const SoapReply first = backend.handle(jqRequest(session, QStringLiteral("own-1"),
                                                         QStringLiteral("Entity.Create"), QStringLiteral("0"), newCustomer));
        // Makes sure that the first write went through. Two equal error replies would otherwise
        // satisfy the comparison of bodies below.
        QVERIFY(replyRows(first, QStringLiteral("Empresa")).value(0).field(QStringLiteral("Codigo_Erro")).isEmpty());

        // The second session is written straight into the table, so the test can choose any user
        // and company without knowing a password.
        QSqlQuery later(backend.database());
        later.prepare(QStringLiteral("INSERT INTO sessions (id, user_name, company, language) VALUES (?, ?, ?, 'PT')"));
        later.addBindValue(QStringLiteral("later-session"));
        later.addBindValue(user);
        later.addBindValue(company);
        QVERIFY(later.exec());
        const SoapReply repeat = backend.handle(jqRequest(QStringLiteral("later-session"), QStringLiteral("own-1"),
                                                          QStringLiteral("Entity.Create"), QStringLiteral("0"), newCustomer));
        // Compares two booleans, so the check works both ways: the bodies must be equal in the
        // answered rows and must differ in the refused one.
        QCOMPARE(repeat.body == first.body, answered);
        if (!answered) {
            QCOMPARE(replyRows(repeat, QStringLiteral("Empresa")).value(0).field(QStringLiteral("Codigo_Erro")),
                     QStringLiteral("Erro_ComId"));
            QVERIFY(!QString::fromUtf8(repeat.body).contains(QStringLiteral("Tente de novo")));
        }
        // Holds for every row: an answered repeat writes nothing more, and neither does a refused
        // one.
        QCOMPARE(count(backend, entities), before + 1);
    }

    void failedWriteIsRolledBackAndMayBeRetried()
    {
        // The test adds its own write action to a copy of the sample registry. The handler
        // captures the counter by reference, so the counter must live as long as the back end can
        // call it.
        HandlerRegistry registry = HandlerRegistry::sampleBackend();
        int calls = 0;
        // Writes, then fails the first time: nothing of the first attempt may stay.
        registry.add(QStringLiteral("JQ"), QStringLiteral("Test.HalfWrite"), {}, HandlerRegistry::Kind::Write,
                     [&calls](HandlerContext &context) {
                         context.exec(QStringLiteral("UPDATE companies SET description = 'changed'"));
                         // The counter lives outside the database, so the rollback does not take
                         // it back: the first call throws and the second goes through.
                         if (++calls == 1) {
                             throw HandlerError(QStringLiteral("Erro_Teste"), QStringLiteral("falhou a meio"));
                         }
                         return SoapReply::jqRows({{{QStringLiteral("Erro"), QStringLiteral("0")}}});
                     });
        QTemporaryDir folder;
        SampleBackend backend(registry);
        backend.setLog([](const QString &) {});
        QVERIFY(backend.open(folder.filePath(QStringLiteral("db.sqlite"))));
        const QString session = signIn(backend, QStringLiteral("x"));
        const QString changed = QStringLiteral("SELECT COUNT(*) FROM companies WHERE description = 'changed'");

        const SoapReply failed = backend.handle(jqRequest(session, QStringLiteral("h-1"), QStringLiteral("Test.HalfWrite"), {}));
        QCOMPARE(replyRows(failed, QStringLiteral("Empresa")).value(0).field(QStringLiteral("Codigo_Erro")),
                 QStringLiteral("Erro_Teste"));
        // The UPDATE ran before the handler threw, so a count of 0 shows that it was undone.
        QCOMPARE(count(backend, changed), 0);

        // Sent with the same ComId h-1 on purpose. If the failed reply had been kept like that of
        // an applied write, this would get Erro_Teste again and the handler would run only once.
        const SoapReply retried = backend.handle(jqRequest(session, QStringLiteral("h-1"), QStringLiteral("Test.HalfWrite"), {}));
        QCOMPARE(replyRows(retried, QStringLiteral("Empresa")).value(0).field(QStringLiteral("Erro")), QStringLiteral("0"));
        // The UPDATE has no WHERE clause, so the retry changes both seeded companies.
        QCOMPARE(count(backend, changed), 2);
        QCOMPARE(calls, 2);
    }

    // Each block has its own back end on the same file. The closing brace destroys it before the
    // next one opens the file, which stands for a restart.
    void stateSurvivesRestartAndResetSeedsAnew()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("db.sqlite"));
        const QString rita = QStringLiteral("SELECT COUNT(*) FROM entities WHERE name = 'Rita Lopes'");
        const QString companies = QStringLiteral("SELECT COUNT(*) FROM companies");
        {
            SampleBackend backend;
            QVERIFY(backend.open(path));
            backend.handle(jqRequest(signIn(backend, QStringLiteral("x")), QStringLiteral("p-1"),
                                     QStringLiteral("Entity.Create"), QStringLiteral("0"), newCustomer));
            QCOMPARE(count(backend, rita), 1);
        }
        {
            SampleBackend backend;
            QVERIFY(backend.open(path));
            QCOMPARE(count(backend, rita), 1);
            QCOMPARE(count(backend, companies), 2); // not seeded twice
        }
        {
            SampleBackend backend;
            // The second argument asks for a reset: the customer written earlier is gone, and the
            // two seeded companies are there again.
            QVERIFY(backend.open(path, true));
            QCOMPARE(count(backend, rita), 0);
            QCOMPARE(count(backend, companies), 2);
        }
    }

    void newDatabaseStartsFromTheSeedTemplateOfItsMigrations()
    {
        QTemporaryDir folder;
        const QString seeded = folder.filePath(QStringLiteral("template.sqlite"));
        // The description is one that normal seeding does not write, so counting it tells where a
        // database came from: 2 means copied from the template and 0 means seeded by its own
        // migrations.
        const QString marked = QStringLiteral("SELECT COUNT(*) FROM companies WHERE description = 'From the template'");
        {
            SampleBackend backend;
            QVERIFY(backend.open(seeded));
            QVERIFY(QSqlQuery(backend.database()).exec(QStringLiteral("UPDATE companies SET description = 'From the template'")));
        }
        const QString before = SampleBackend::seedTemplate();
        // The template path is shared by every SampleBackend in the process. The guard puts it
        // back even when a failed QVERIFY leaves the function early, so later tests do not look
        // for a file in a deleted folder.
        const auto restore = qScopeGuard([before] { SampleBackend::setSeedTemplate(before); });
        SampleBackend::setSeedTemplate(seeded);
        const QString path = folder.filePath(QStringLiteral("db.sqlite"));
        {
            SampleBackend backend;
            QVERIFY2(backend.open(path), qPrintable(backend.errorString()));
            QCOMPARE(count(backend, marked), 2);
            backend.handle(jqRequest(signIn(backend, QStringLiteral("x")), QStringLiteral("t-1"),
                                     QStringLiteral("Entity.Create"), QStringLiteral("0"), newCustomer));
        }
        {
            // A database kept is opened as it is; a reset one starts from the template again.
            SampleBackend backend;
            QVERIFY(backend.open(path));
            QCOMPARE(count(backend, QStringLiteral("SELECT COUNT(*) FROM entities WHERE name = 'Rita Lopes'")), 1);
        }
        {
            SampleBackend backend;
            QVERIFY(backend.open(path, true));
            QCOMPARE(count(backend, QStringLiteral("SELECT COUNT(*) FROM entities WHERE name = 'Rita Lopes'")), 0);
            QCOMPARE(count(backend, marked), 2);
        }
        {
            // A template seeded yesterday dates its data from yesterday: a new database seeds afresh.
            QFile stale(seeded);
            // setFileTime needs an open file. Only the modification time moves back a day; the
            // marked companies stay in the template, so a count of 0 in the new database shows
            // that it was not copied.
            QVERIFY(stale.open(QIODevice::ReadWrite));
            QVERIFY(stale.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
            stale.close();
            SampleBackend backend;
            QVERIFY(backend.open(folder.filePath(QStringLiteral("next-day.sqlite"))));
            QCOMPARE(count(backend, marked), 0);
        }
        // Other migrations seed on their own, every one of them.
        HandlerRegistry later = HandlerRegistry::sampleBackend();
        // One migration more than the template was made with, so the template does not fit this
        // registry and must not be used.
        later.addMigration({QStringLiteral("test-later"), {QStringLiteral("ALTER TABLE companies ADD COLUMN website TEXT")}, {}});
        SampleBackend backend(later);
        QVERIFY2(backend.open(folder.filePath(QStringLiteral("other.sqlite"))), qPrintable(backend.errorString()));
        QCOMPARE(count(backend, marked), 0);
        // The count would be -1 if the website column did not exist. With 2, the added migration
        // has run and both companies are seeded.
        QCOMPARE(count(backend, QStringLiteral("SELECT COUNT(*) FROM companies WHERE website IS NULL")), 2);
    }

    // A migration has a name, a list of SQL statements and an optional function that fills in
    // data. The test opens one file with a growing list of them: the sample's own, then one more,
    // then one that fails.
    void migrationsApplyOnceAndAFailedOneChangesNothing()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("db.sqlite"));
        {
            SampleBackend backend;
            QVERIFY(backend.open(path));
        }
        HandlerRegistry later = HandlerRegistry::sampleBackend();
        // The file already holds seeded companies, so this migration has to alter a table in use,
        // and its function then fills the new column for both rows.
        later.addMigration({QStringLiteral("test-later"), {QStringLiteral("ALTER TABLE companies ADD COLUMN website TEXT")},
                            [](QSqlDatabase &db) { runSql(db, QStringLiteral("UPDATE companies SET website = 'https://example.pt'")); }});
        {
            SampleBackend backend(later);
            QVERIFY2(backend.open(path), qPrintable(backend.errorString()));
            QCOMPARE(count(backend, QStringLiteral("SELECT COUNT(*) FROM companies WHERE website = 'https://example.pt'")), 2);
        }
        {
            // Running the migration again would fail, as SQLite refuses to add a column that
            // exists. A successful open therefore shows that it was skipped.
            SampleBackend backend(later); // already applied: not run again
            QVERIFY2(backend.open(path), qPrintable(backend.errorString()));
        }
        // Starts from the list already applied to the file, so test-broken is the only migration
        // left to run.
        HandlerRegistry broken = later;
        broken.addMigration({QStringLiteral("test-broken"),
                             {QStringLiteral("DELETE FROM companies"), QStringLiteral("THIS IS NOT SQL")},
                             {}});
        {
            SampleBackend backend(broken);
            // The first statement of test-broken is valid and deletes the companies, and the
            // second cannot be parsed. The open has to fail as a whole and name the migration at
            // fault.
            QVERIFY(!backend.open(path));
            QVERIFY(backend.errorString().contains(QStringLiteral("test-broken")));
        }
        SampleBackend backend(later);
        QVERIFY(backend.open(path));
        // Opened again without the broken migration, the file still has both companies: the DELETE
        // was rolled back along with the rest.
        QCOMPARE(count(backend, QStringLiteral("SELECT COUNT(*) FROM companies")), 2);
    }

    void knobsApplyToSampleReplies()
    {
        FakeBackend backend;
        backend.useSampleBackend();
        QNetworkAccessManager client;
        QuenzorService service(&client, backend.url());
        // Applies to one reply only: the client sees a broken connection here, and the next
        // sign-in is answered again.
        backend.loseNextReplies(1);
        const auto lost = awaitTask(service.loginSessions(QStringLiteral("demo"), QStringLiteral("demo")));
        QCOMPARE(lost.errorAs<QuenzorException>()->code, QStringLiteral("CONNECTION"));
        // A scripted reply takes precedence over the sample back end.
        backend.on(QStringLiteral("Access"), QString(), [](const FakeBackend::Request &) {
            return FakeBackend::fault(QStringLiteral("Erro_Manutencao: em manutenção"));
        });
        const auto scripted = awaitTask(service.loginSessions(QStringLiteral("demo"), QStringLiteral("demo")));
        // The optional is checked before the next line reads a code from it. That line asks only
        // for the Erro_ prefix, with which the scripted fault text begins.
        QVERIFY(scripted.errorAs<QuenzorException>().has_value());
        QVERIFY(scripted.errorAs<QuenzorException>()->code.startsWith(QStringLiteral("Erro_")));
    }
};

// Starts a QCoreApplication without a GUI, which is enough here. A test added to this class that
// needs fonts, widgets or windows would need another main macro.
QTEST_GUILESS_MAIN(TestSampleBackend)
#include "tst_sample_backend.moc"
