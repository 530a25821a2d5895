/*
 * Drives the sign-in, company, entity and kivo() calls of QuenzorService against a FakeBackend and
 * checks both what is sent and what comes back. Each test starts its own backend, registers
 * replies on it, points a new service at its address and waits for the returned task with
 * awaitTask. The outcome then holds either a value or a QuenzorException, whose code and
 * rawMessage are compared. The tests share one network manager and a clock fixed before each run;
 * cleanup() undoes the process-wide clock and deadline overrides.
 */
#include "core/client/quenzor_service.h"

#include "platform/seams.h"

#include "await_task.h"
#include "deployment.h"
#include "fake_backend.h"
#include "office_backend_fixture.h"

#include <QNetworkAccessManager>
#include <QTest>

using namespace std::chrono_literals;

namespace {
const QString guidA = QStringLiteral("11111111-2222-3333-4444-555555555555");
// Mixed case on purpose: comparing a returned session id with this value also shows that the
// service keeps the id's spelling.
const QString guidB = QStringLiteral("aaaaaaaa-bbbb-cccc-dddd-EEEEEEEEEEEE");
const QString guidC = QStringLiteral("0a0b0c0d-0e0f-1011-1213-141516171819");

// Kept at file scope because a Qt message handler is a plain function pointer and cannot carry
// captured state.
QStringList signinCapturedMessages;
void signinCaptureMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    signinCapturedMessages.append(message);
}

// The user "ana" and language "PT" set here are what selectCompanyKeepsPreviousUserAndLanguage
// expects to survive a company switch. Tests pass an empty or blank company to reach the company
// check or to show that it does not apply.
QuenzorSession signinSession(const QString &company = QStringLiteral("EMP1"))
{
    QuenzorSession session;
    session.sessionId = guidA;
    session.company = company;
    session.description = company;
    session.user = QStringLiteral("ana");
    session.language = QStringLiteral("PT");
    return session;
}

QString signinField(const FakeBackend::Request &request, const QString &name)
{
    return OfficeBackendFixture::requestFields(request).value(name);
}
} // namespace

// Qt Test finds the private slots through the meta-object and runs them in order of declaration. A
// slot ending in _data fills the table for the test of the same name, which then runs once per
// row, with init() and cleanup() around each row.
class TestQuenzorSignin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    // The fixed value becomes the part of the ComId before the hyphen, so the request tests can
    // compare it literally.
    void init() { Clock::setForTesting([] { return qint64(1700000000000001); }); }
    // Runs after a failed check too. A failing QVERIFY or QCOMPARE returns from the test at once,
    // so a reset at the end of the test body would be skipped and the fixed clock or the 200 ms
    // deadline would leak into the next test.
    void cleanup()
    {
        Clock::setForTesting({});
        QuenzorService::setDeadlineForTesting(std::nullopt);
    }

    // The user name is trimmed before sending, the password is not: "  ana " goes out as "ana",
    // while " p&ss<w>rd " keeps its outer spaces and is merely escaped for XML.
    void signInSendsTrimmedUserAndPasswordAsTyped()
    {
        FakeBackend backend;
        OfficeBackendFixture::installAccess(
            backend, {{QStringLiteral("ana"), QStringLiteral(" p&ss<w>rd "),
                       {Row{{QStringLiteral("Empresa"), QStringLiteral("E1")}, {QStringLiteral("Sessao"), guidB}}}}});
        QuenzorService service(&m_client, backend.url());
        const auto outcome = awaitTask(service.loginSessions(QStringLiteral("  ana "), QStringLiteral(" p&ss<w>rd ")));
        QVERIFY2(outcome.ok(), outcome.what().c_str());
        QCOMPARE(outcome.value->size(), 1);

        const auto &request = backend.requests().constFirst();
        // Comparing the whole body pins the element order and the constant IP and Programa values
        // as well as the escaping.
        QCOMPARE(request.body,
                 QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                            "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><Access xmlns=\"")
                     + Deployment::serviceNamespace
                     + "\"><Username>ana</Username><Password> p&amp;ss&lt;w&gt;rd </Password><IP>Mobile</IP>"
                       "<Programa>POS</Programa></Access></soap:Body></soap:Envelope>");
        QCOMPARE(request.header("SOAPAction"), QByteArray(Deployment::serviceNamespace) + "Access");
        // Sign-in carries no request number: the first data request is still number 1.
        QCOMPARE(service.requestCounter(), 0);

        // A wrong password (here: trimmed) finds no session.
        const auto trimmed = awaitTask(service.loginSessions(QStringLiteral("ana"), QStringLiteral("p&ss<w>rd")));
        const auto error = trimmed.errorAs<QuenzorException>();
        QVERIFY(error);
        QCOMPARE(error->code, QStringLiteral("LOGIN_INVALID"));
    }

    // Of the five rows, the first is dropped for its blank company and the third for its session
    // id, leaving E1, E3 and E4 in reply order.
    void signInKeepsUsableSessionsInOrder()
    {
        FakeBackend backend;
        backend.on(QStringLiteral("Access"), QString(), [](const FakeBackend::Request &) {
            return OfficeBackendFixture::rowsReply(
                {Row{{QStringLiteral("Empresa"), QStringLiteral("  ")}, {QStringLiteral("Sessao"), guidA}},
                 Row{{QStringLiteral("Empresa"), QStringLiteral("E1")}, {QStringLiteral("Sessao"), guidB},
                     {QStringLiteral("Lingua"), QStringLiteral("ES")}},
                 Row{{QStringLiteral("Empresa"), QStringLiteral("E2")}, {QStringLiteral("Sessao"), guidC + u' '}},
                 Row{{QStringLiteral("Empresa"), QStringLiteral("E3")}, {QStringLiteral("Sessao"), guidC},
                     {QStringLiteral("Descricao"), QStringLiteral("Loja 3")}, {QStringLiteral("Utilizador"), QString()},
                     {QStringLiteral("Lingua"), QStringLiteral("ES")}, {QStringLiteral("Codigo_Lingua"), QStringLiteral("EN")}},
                 Row{{QStringLiteral("Empresa"), QStringLiteral("E4")}, {QStringLiteral("Sessao"), guidA}}},
                QStringLiteral("Session"));
        });
        QuenzorService service(&m_client, backend.url());
        const auto outcome = awaitTask(service.loginSessions(QStringLiteral(" ana "), QStringLiteral("x")));
        QVERIFY2(outcome.ok(), outcome.what().c_str());
        const QList<QuenzorSession> sessions = *outcome.value;
        QCOMPARE(sessions.size(), 3);

        // This row has no Descricao or Utilizador, so the description falls back to the company
        // code and the user to the typed name after trimming.
        QCOMPARE(sessions[0].sessionId, guidB);
        QCOMPARE(sessions[0].company, QStringLiteral("E1"));
        QCOMPARE(sessions[0].description, QStringLiteral("E1"));
        QCOMPARE(sessions[0].user, QStringLiteral("ana"));
        QCOMPARE(sessions[0].language, QStringLiteral("ES"));

        // Fourth row of the reply. It carries both language fields, and Codigo_Lingua ("EN") wins
        // over Lingua ("ES").
        QCOMPARE(sessions[1].company, QStringLiteral("E3"));
        QCOMPARE(sessions[1].description, QStringLiteral("Loja 3"));
        QCOMPARE(sessions[1].user, QString()); // present but empty: no fallback
        QCOMPARE(sessions[1].language, QStringLiteral("EN"));
        // The raw row stays attached to the session with its fields in reply order, including the
        // empty Utilizador.
        QCOMPARE(sessions[1].row.keys(),
                 (QStringList{"Empresa", "Sessao", "Descricao", "Utilizador", "Lingua", "Codigo_Lingua"}));

        QCOMPARE(sessions[2].company, QStringLiteral("E4"));
        // With neither language field in the row, the language defaults to "PT".
        QCOMPARE(sessions[2].language, QStringLiteral("PT"));
    }

    // The columns are the reply's body and HTTP status, then the expected exception code and
    // message. A reply that arrives normally but holds no usable session gives LOGIN_INVALID,
    // whatever the reason.
    void signInFailures_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("raw");
        const QString invalid =
            QStringLiteral("Acesso inválido ou sem sessão. Verifique o utilizador e a palavra-passe.");
        QTest::newRow("session not a GUID")
            << FakeBackend::envelope("<R><Session><Empresa>E1</Empresa><Sessao>abc</Sessao></Session></R>") << 200
            << "LOGIN_INVALID" << invalid;
        QTest::newRow("no rows") << FakeBackend::envelope("<R/>") << 200 << "LOGIN_INVALID" << invalid;
        // The row has no company or session, so it counts as unusable like the others. Its Erro
        // text does not reach the caller, unlike error rows in replies to saveEntity() and kivo().
        QTest::newRow("error row is not checked")
            << FakeBackend::envelope("<R><Session><Erro>Erro_Login</Erro></Session></R>") << 200 << "LOGIN_INVALID"
            << invalid;
        // A bare HTTP error gets a message specific to sign-in; the 503 row of
        // selectCompanyFailures_data has the same code with a different text.
        QTest::newRow("status error") << QByteArray("denied") << 403 << "SERVICE_ERROR"
                                      << "Não foi possível entrar. Verifique os dados de acesso.";
        // Code and message both become the part of the fault before the colon; "utilizador
        // bloqueado" appears in neither.
        QTest::newRow("fault") << FakeBackend::fault(QStringLiteral("Erro_Login: utilizador bloqueado")).body << 500
                               << "Erro_Login" << "Erro_Login";
    }

    void signInFailures()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, code);
        QFETCH(QString, raw);
        FakeBackend backend;
        backend.on(QStringLiteral("Access"), QString(),
                   [=](const FakeBackend::Request &) { return FakeBackend::Reply{status, body}; });
        QuenzorService service(&m_client, backend.url());
        const auto outcome = awaitTask(service.loginSessions(QStringLiteral("ana"), QStringLiteral("pw")));
        const auto error = outcome.errorAs<QuenzorException>();
        QVERIFY(error);
        QCOMPARE(error->code, code);
        QCOMPARE(error->rawMessage, raw);
        // Holds for all rows, including the one where the back end answered with a fault.
        QVERIFY(!error->fromServer);
    }

    // login() signs in with the deployment's demonstration account and picks the row whose company
    // matches the configured one. The matching row comes second and in upper case, so taking the
    // first row would return guidA instead of guidB.
    void demonstrationSignInMatchesCompanyIgnoringCase()
    {
        const QString demoCompany = QString::fromUtf8(Deployment::demoCompany);
        FakeBackend backend;
        OfficeBackendFixture::installAccess(
            backend,
            {{QString::fromUtf8(Deployment::demoUser), QString::fromUtf8(Deployment::demoPassword),
              {Row{{QStringLiteral("Empresa"), QStringLiteral("OTHER")}, {QStringLiteral("Sessao"), guidA}},
               Row{{QStringLiteral("Empresa"), demoCompany.toUpper()}, {QStringLiteral("Sessao"), guidB}}}}});
        QuenzorService service(&m_client, backend.url());
        const auto outcome = awaitTask(service.login());
        QVERIFY2(outcome.ok(), outcome.what().c_str());
        QCOMPARE(outcome.value->sessionId, guidB);

        FakeBackend without;
        OfficeBackendFixture::installAccess(
            without, {{QString::fromUtf8(Deployment::demoUser), QString::fromUtf8(Deployment::demoPassword),
                       {Row{{QStringLiteral("Empresa"), QStringLiteral("OTHER")}, {QStringLiteral("Sessao"), guidA}}}}});
        // The same service is moved to a back end whose account has just the OTHER company.
        // Sign-in itself works there, so the error comes from the company search, and its message
        // names the company in the configured spelling.
        service.setEndpoint(without.url());
        const auto missing = awaitTask(service.login());
        const auto error = missing.errorAs<QuenzorException>();
        QVERIFY(error);
        QCOMPARE(error->code, QStringLiteral("LOGIN_INVALID"));
        QCOMPARE(error->rawMessage, QStringLiteral("Sem sessão para a empresa de teste ") + demoCompany + u'.');
    }

    // Codes are trimmed and then compared without regard to case. " AB " and "ab" are therefore
    // one company, and the first row supplies both spelling and description. Rows with an empty or
    // absent Empresa are left out, and CD, which has no description, shows its code instead, so
    // five rows give two companies.
    void companiesAreDistinctIgnoringCase()
    {
        FakeBackend backend;
        OfficeBackendFixture::installCompanyList(
            backend, {Row{{QStringLiteral("Empresa"), QStringLiteral(" AB ")}, {QStringLiteral("Descricao"), QStringLiteral(" Loja AB ")}},
                      Row{{QStringLiteral("Empresa"), QStringLiteral("ab")}, {QStringLiteral("Descricao"), QStringLiteral("Outra")}},
                      Row{{QStringLiteral("Empresa"), QString()}},
                      Row{{QStringLiteral("Nome"), QStringLiteral("sem código")}},
                      Row{{QStringLiteral("Empresa"), QStringLiteral(" CD ")}}});
        QuenzorService service(&m_client, backend.url());
        const auto outcome = awaitTask(service.companies(signinSession()));
        QVERIFY2(outcome.ok(), outcome.what().c_str());
        QCOMPARE(*outcome.value, (QList<QuenzorCompany>{{QStringLiteral("AB"), QStringLiteral("Loja AB")},
                                                        {QStringLiteral("CD"), QStringLiteral("CD")}}));
        const auto &request = backend.requests().constFirst();
        QCOMPARE(request.action, QStringLiteral("Company.List"));
        // The list request still carries its paging fields: an empty Query and page 0.
        QCOMPARE(signinField(request, QStringLiteral("Query")), QString());
        QCOMPARE(signinField(request, QStringLiteral("Page")), QStringLiteral("0"));
    }

    // The caller asks for "b2" and the reply says "B2": the match ignores case, and the new
    // session takes the company's spelling, id and description from the reply. User and language
    // come from the session passed in.
    void selectCompanyKeepsPreviousUserAndLanguage()
    {
        FakeBackend backend;
        OfficeBackendFixture::installCompanySelect(
            backend, {Row{{QStringLiteral("Empresa"), QStringLiteral("B2")}, {QStringLiteral("Sessao"), guidC},
                          {QStringLiteral("Lingua"), QStringLiteral("ES")}, {QStringLiteral("Descricao"), QStringLiteral("Loja B")}}});
        QuenzorService service(&m_client, backend.url());
        const auto outcome = awaitTask(service.selectCompany(signinSession(), QStringLiteral("b2")));
        QVERIFY2(outcome.ok(), outcome.what().c_str());
        const QuenzorSession &session = *outcome.value;
        QCOMPARE(session.sessionId, guidC);
        QCOMPARE(session.company, QStringLiteral("B2"));
        QCOMPARE(session.description, QStringLiteral("Loja B"));
        QCOMPARE(session.user, QStringLiteral("ana"));
        QCOMPARE(session.language, QStringLiteral("PT")); // "Lingua" is not consulted after a switch
        // The code goes out as the caller wrote it, not in the back end's spelling.
        QCOMPARE(signinField(backend.requests().constFirst(), QStringLiteral("Query")), QStringLiteral("b2"));
    }

    // Two messages share the code COMPANY_UNCONFIRMED: one for a reply that arrived but did not
    // confirm the company, the other for no reply in time or a broken connection. Faults and HTTP
    // errors keep their own code and message.
    void selectCompanyFailures_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<bool>("drop");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("raw");
        const QString unconfirmed = QStringLiteral("O servidor não confirmou a mudança de empresa. Volte a entrar.");
        const QString noConfirm = QStringLiteral("Não foi possível confirmar a empresa. Volte a entrar.");
        // Both rows match "b2" without regard to case, but the first has an invalid session id.
        // The expected failure shows that the search stops at the first matching row and does not
        // go on to the valid one.
        const QByteArray rows = "<R><Empresa><Empresa>b2</Empresa><Sessao>nope</Sessao></Empresa>"
                                "<Empresa><Empresa>B2</Empresa><Sessao>"
            + guidC.toUtf8() + "</Sessao></Empresa></R>";
        QTest::newRow("first row of the company has no session")
            << FakeBackend::envelope(rows) << 200 << 0 << false << "COMPANY_UNCONFIRMED" << unconfirmed;
        // Unlike companies(), the switch does not trim the code in the reply, so " B2" fails to
        // match "b2" even though its session id is valid.
        QTest::newRow("company code with a space is another company")
            << FakeBackend::envelope("<R><Empresa><Empresa> B2</Empresa><Sessao>" + guidC.toUtf8() + "</Sessao></Empresa></R>")
            << 200 << 0 << false << "COMPANY_UNCONFIRMED" << unconfirmed;
        QTest::newRow("no rows") << FakeBackend::envelope("<R/>") << 200 << 0 << false << "COMPANY_UNCONFIRMED"
                                 << unconfirmed;
        QTest::newRow("dropped connection") << QByteArray() << 200 << 0 << true << "COMPANY_UNCONFIRMED" << noConfirm;
        // The reply is held for 2000 ms against a deadline of 200 ms. Its body is the same as in
        // the "no rows" case, so the different message proves that the deadline ended the call
        // rather than the reply.
        QTest::newRow("timeout") << FakeBackend::envelope("<R/>") << 200 << 2000 << false << "COMPANY_UNCONFIRMED"
                                 << noConfirm;
        QTest::newRow("fault passes unchanged") << FakeBackend::fault(QStringLiteral("SESSION_INVALID")).body << 500 << 0
                                                << false << "SESSION_INVALID" << "SESSION_INVALID";
        QTest::newRow("status error passes unchanged") << QByteArray("x") << 503 << 0 << false << "SERVICE_ERROR"
                                                       << "O serviço não respondeu ao pedido. Tente novamente.";
    }

    void selectCompanyFailures()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(int, delayMs);
        QFETCH(bool, drop);
        QFETCH(QString, code);
        QFETCH(QString, raw);
        // Applies to all rows, so the undelayed replies must arrive within 200 ms too. cleanup()
        // removes the override.
        QuenzorService::setDeadlineForTesting(200ms);
        FakeBackend backend;
        backend.on(QStringLiteral("JQ"), QStringLiteral("Company.Select"), [=](const FakeBackend::Request &) {
            FakeBackend::Reply reply{status, body};
            reply.delayMs = delayMs;
            reply.drop = drop;
            return reply;
        });
        QuenzorService service(&m_client, backend.url());
        const auto outcome = awaitTask(service.selectCompany(signinSession(), QStringLiteral("b2")));
        const auto error = outcome.errorAs<QuenzorException>();
        // The failure text tells an unexpected success apart from an exception of another type.
        QVERIFY2(error, outcome.ok() ? "succeeded" : outcome.what().c_str());
        QCOMPARE(error->code, code);
        QCOMPARE(error->rawMessage, raw);
        QVERIFY(!error->fromServer);
    }

    // Values are trimmed and blank fields left out of the record, so Entidade and Morada vanish
    // from the first request. A create sends Query 0; an update sends the record's key, here " C7
    // " trimmed to "C7".
    void saveEntityWritesTheRecord()
    {
        FakeBackend backend;
        OfficeBackendFixture::installEntitySave(backend);
        QuenzorService service(&m_client, backend.url());
        const Row fresh{{QStringLiteral("Entidade"), QStringLiteral("  ")},
                        {QStringLiteral("Nome"), QStringLiteral(" Ana & Filhos ")},
                        {QStringLiteral("Morada"), QStringLiteral("   ")},
                        {QStringLiteral("NIF"), QStringLiteral("123")}};
        QVERIFY(awaitTask(service.saveEntity(signinSession(), fresh, true)).ok());
        // The key is given as Codigo here, while the refused update in the next test's table gives
        // it as Entidade; both are accepted.
        const Row existing{{QStringLiteral("Codigo"), QStringLiteral(" C7 ")}, {QStringLiteral("Descricao"), QStringLiteral("Loja")}};
        QVERIFY(awaitTask(service.saveEntity(signinSession(), existing, false)).ok());

        QCOMPARE(backend.requests().size(), 2);
        const QString job = QStringLiteral("<Session>") + guidA + QStringLiteral("</Session><job><xml xmlns=\"\" ComId=\"1700000000000001-");
        // Ids count for the whole process: the first here follows whatever came before.
        const qint64 counter = backend.requests()[0].comId.section(QLatin1Char('-'), 1).toLongLong();
        QVERIFY(counter > 0);
        QVERIFY(backend.requests()[0].bodyText().contains(
            job + QString::number(counter) + QStringLiteral("\"><Action>Entity.Create</Action><Version>1.0</Version><Query>0</Query><Page>0</Page>"
                                 "<EntidadeFicha><Nome>Ana &amp; Filhos</Nome><NIF>123</NIF></EntidadeFicha></xml></job>")));
        QVERIFY(backend.requests()[1].bodyText().contains(
            job + QString::number(counter + 1) + QStringLiteral("\"><Action>Entity.Update</Action><Version>1.0</Version><Query>C7</Query><Page>0</Page>"
                                 "<EntidadeFicha><Codigo>C7</Codigo><Descricao>Loja</Descricao></EntidadeFicha></xml></job>")));
    }

    // The first three rows are refused by the service before anything is sent, and a value made of
    // spaces counts as missing. The last passes those checks and fails on the back end's error
    // row.
    void saveEntityRefusalsAndRowErrors_data()
    {
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<bool>("sent");
        QTest::newRow("update without key") << false << " " << "Ana" << "E1" << "Escolha a entidade antes de alterar."
                                            << false;
        QTest::newRow("without name") << true << "" << "  " << "E1" << "Indique o nome da entidade." << false;
        QTest::newRow("blank company") << true << "" << "Ana" << " " << "Pedido Quenzor inválido." << false;
        QTest::newRow("refused by the back end") << false << "C1" << "Ana" << "E1" << "NIF repetido" << true;
    }

    void saveEntityRefusalsAndRowErrors()
    {
        QFETCH(bool, isNew);
        QFETCH(QString, key);
        QFETCH(QString, name);
        QFETCH(QString, company);
        QFETCH(QString, raw);
        QFETCH(bool, sent);
        FakeBackend backend;
        // Answers any JQ request with an error row, so a request that should have been refused
        // locally would show up as "NIF repetido" instead of the expected text.
        backend.on(QStringLiteral("JQ"), QString(), [](const FakeBackend::Request &) {
            return OfficeBackendFixture::rowsReply({Row{{QStringLiteral("Erro"), QStringLiteral("1")},
                                                        {QStringLiteral("Erro_Texto"), QStringLiteral("NIF repetido")}}});
        });
        QuenzorService service(&m_client, backend.url());
        const Row fields{{QStringLiteral("Entidade"), key}, {QStringLiteral("Nome"), name}};
        const auto outcome = awaitTask(service.saveEntity(signinSession(company), fields, isNew));
        const auto error = outcome.errorAs<QuenzorException>();
        QVERIFY(error);
        QCOMPARE(error->rawMessage, raw);
        // The code depends on where the failure arose: INVALID_REQUEST for a local refusal,
        // SERVICE_ERROR for an error row. The request count confirms that a refusal stays off the
        // network.
        QCOMPARE(error->code, sent ? QStringLiteral("SERVICE_ERROR") : QStringLiteral("INVALID_REQUEST"));
        QCOMPARE(backend.requests().size(), sent ? 1 : 0);
    }

    // Result sets are ordered by the number after "Empresa", with no number first, not by their
    // place in the reply. The order is numeric: 10 follows 3, where a text sort would put it
    // before 2. Elements with the same name join one set, so the five elements give four sets.
    void kivoRequestAndResultSets()
    {
        FakeBackend backend;
        backend.on(QStringLiteral("JQ"), QStringLiteral("KIVO"), [](const FakeBackend::Request &) {
            return FakeBackend::soap("<R><Empresa2><N>two</N></Empresa2><Empresa><N>none</N></Empresa>"
                                     "<Empresa10><N>ten</N></Empresa10><Empresa2><N>two again</N></Empresa2>"
                                     "<Empresa3>only text</Empresa3></R>");
        });
        QuenzorService service(&m_client, backend.url());
        // Unlike saveEntity(), kivo() passes values on untouched apart from escaping: the empty
        // Estado is still sent as an element, and Nota_1 keeps its outer spaces.
        const Row fields{{QStringLiteral("Estado"), QString()}, {QStringLiteral("Nota_1"), QStringLiteral(" a&b ")}};
        // No company check applies to the service module.
        const auto outcome = awaitTask(service.kivo(signinSession(QString()), QStringLiteral("Repair.List"), fields));
        QVERIFY2(outcome.ok(), outcome.what().c_str());
        QCOMPARE(outcome.value->size(), 4);
        QCOMPARE((*outcome.value)[0], (Rows{Row{{QStringLiteral("N"), QStringLiteral("none")}}}));
        QCOMPARE((*outcome.value)[1], (Rows{Row{{QStringLiteral("N"), QStringLiteral("two")}},
                                            Row{{QStringLiteral("N"), QStringLiteral("two again")}}}));
        QCOMPARE((*outcome.value)[2], Rows()); // a set of text-only elements
        QCOMPARE((*outcome.value)[3], (Rows{Row{{QStringLiteral("N"), QStringLiteral("ten")}}}));

        const QString comId = backend.requests().constFirst().comId;
        QVERIFY2(comId.startsWith(QStringLiteral("1700000000000001-")), qPrintable(comId));
        // The action is always KIVO and the operation travels in its own element. The Query and
        // Page elements of the other requests are absent.
        QVERIFY(backend.requests().constFirst().bodyText().contains(
            QStringLiteral("ComId=\"") + comId + QStringLiteral("\"><Action>KIVO</Action><Version>1.0</Version>"
                           "<Operation>Repair.List</Operation><Estado></Estado><Nota_1> a&amp;b </Nota_1></xml></job>")));
    }

    // Field keys may contain an underscore, as Nota_1 in the previous test shows, but not a hyphen
    // or a leading digit. Operation names refuse the underscore, and a leading space is refused
    // rather than trimmed.
    void kivoRefusalsAndErrors_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("fieldKey");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<bool>("sent");
        const QString refused = QStringLiteral("Pedido KIVO inválido.");
        QTest::newRow("hyphen in a field key") << "Repair.List" << "Nota-1" << refused << false;
        QTest::newRow("field key starting with a digit") << "Repair.List" << "1Nota" << refused << false;
        QTest::newRow("operation with spaces") << " Repair.List" << "Nota" << refused << false;
        QTest::newRow("operation with underscore") << "Repair_List" << "Nota" << refused << false;
        QTest::newRow("error in a later set") << "Repair.List" << "Nota" << "Sem reparações" << true;
    }

    void kivoRefusalsAndErrors()
    {
        QFETCH(QString, operation);
        QFETCH(QString, fieldKey);
        QFETCH(QString, raw);
        QFETCH(bool, sent);
        FakeBackend backend;
        // The first set is good and the second holds an error row. One error row in a later set
        // fails the whole call, so the caller does not receive the good set. The text is taken
        // from Mensagem here, where the saveEntity() test uses Erro_Texto.
        OfficeBackendFixture::installKivo(
            backend, {{QStringLiteral("Repair.List"),
                       {{QStringLiteral("Empresa"), {Row{{QStringLiteral("N"), QStringLiteral("1")}}}},
                        {QStringLiteral("Empresa1"), {Row{{QStringLiteral("Erro"), QStringLiteral("1")},
                                                          {QStringLiteral("Mensagem"), QStringLiteral("Sem reparações")}}}}}}});
        QuenzorService service(&m_client, backend.url());
        const auto outcome =
            awaitTask(service.kivo(signinSession(), operation, Row{{fieldKey, QStringLiteral("x")}}));
        const auto error = outcome.errorAs<QuenzorException>();
        QVERIFY(error);
        QCOMPARE(error->rawMessage, raw);
        QCOMPARE(error->code, sent ? QStringLiteral("SERVICE_ERROR") : QStringLiteral("INVALID_REQUEST"));
        QCOMPARE(backend.requests().size(), sent ? 1 : 0);
    }

    // Covers three paths while the log is captured: a successful sign-in, a refused one, and a
    // request whose session the back end rejects.
    void passwordAndSessionNeverReachTheLog()
    {
        const QString password = QStringLiteral("S3gredo-do-teste");
        FakeBackend backend;
        OfficeBackendFixture::installAccess(
            backend, {{QStringLiteral("ana"), password,
                       {Row{{QStringLiteral("Empresa"), QStringLiteral("E1")}, {QStringLiteral("Sessao"), guidB}}}}});
        // Serves the data request made with guidB; the sign-ins go to the Access handler installed
        // above.
        backend.on(QStringLiteral("JQ"), QString(), [](const FakeBackend::Request &) {
            return FakeBackend::fault(QStringLiteral("SESSION_INVALID"));
        });
        signinCapturedMessages.clear();
        const QtMessageHandler previous = qInstallMessageHandler(signinCaptureMessage);
        QuenzorService service(&m_client, backend.url());
        const auto signedIn = awaitTask(service.loginSessions(QStringLiteral("ana"), password));
        // The wrong password contains the right one, so the search for the right one below would
        // also find the wrong one if it leaked.
        const auto refused = awaitTask(service.loginSessions(QStringLiteral("ana"), password + u'x'));
        QuenzorSession session = signinSession();
        session.sessionId = guidB;
        const auto expired = awaitTask(service.execute(session, QStringLiteral("Document.Query")));
        // The previous handler is restored before the first check. A failing check returns at once
        // and would otherwise leave the capturing handler installed, which swallows the messages
        // it receives.
        qInstallMessageHandler(previous);

        QVERIFY(signedIn.ok());
        QVERIFY(!refused.ok() && !expired.ok());
        // The exception texts are searched as well, since callers may log them. The session id is
        // sought without regard to case, so a lower-cased copy would be found too.
        for (const std::string &text : {refused.what(), expired.what()}) {
            QVERIFY(!QString::fromStdString(text).contains(password));
            QVERIFY(!QString::fromStdString(text).contains(guidB, Qt::CaseInsensitive));
        }
        for (const QString &message : std::as_const(signinCapturedMessages)) {
            QVERIFY2(!message.contains(password) && !message.contains(guidB, Qt::CaseInsensitive), qPrintable(message));
        }
    }

private:
    QNetworkAccessManager m_client; // lives for the whole run, like the application's
};

QTEST_MAIN(TestQuenzorSignin)
#include "tst_quenzor_signin.moc"
