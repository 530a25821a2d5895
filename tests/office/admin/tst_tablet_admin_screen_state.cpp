/*
 * Tests the admin page's state object without widgets: which operations it sends, in what order,
 * and what it keeps after success, refusal or failure. A test signs in, builds the state in
 * document or user mode, awaits load or write, then compares its fields with the recorded Admin
 * requests. The sample back end answers by default, and a handler can hold, alter or replace
 * single replies. In document mode types are read before series, in user mode the configuration
 * before languages, and a confirmed write loads again before it returns. The init slot makes a new
 * back end for each test, so writes do not leak.
 */
#include "core/client/quenzor_service.h"
#include "office/admin/tablet_admin_screen_state.h"

#include "await_task.h"
#include "fake_backend.h"
#include "office_backend_fixture.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {
const QString stateAdmin = QStringLiteral("Admin");

QString stateOperationOf(const FakeBackend::Request &request)
{
    return OfficeBackendFixture::requestFields(request).value(QStringLiteral("Operation"));
}

// The names sent from Operation on: what the page adds after the request's own elements.
QStringList stateSentNames(const Row &fields)
{
    // Key order is part of the check: a list that starts at Operation leaves out the session
    // elements placed before it.
    const QStringList keys = fields.keys();
    return keys.mid(keys.indexOf(QStringLiteral("Operation")));
}

// Gives the first row whose column has this value, or an empty Row if there is none, so callers
// test the result with isEmpty.
Row byKey(const Rows &rows, const QString &key, const QString &value)
{
    for (const Row &row : rows) {
        if (row.value(key) == value) {
            return row;
        }
    }
    return {};
}
} // namespace

class TestTabletAdminScreenState : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FakeBackend> m_backend;
    std::unique_ptr<QNetworkAccessManager> m_client;
    std::unique_ptr<QuenzorService> m_service;

    // Aborts the run if the login fails or the company has no session, so tests can use the result
    // without checking it.
    QuenzorSession signIn(const QString &user, const QString &company = QStringLiteral("x"))
    {
        auto outcome = awaitTask(m_service->loginSessions(user, user));
        if (!outcome.ok()) {
            qFatal("sign-in failed: %s", outcome.what().c_str());
        }
        for (const QuenzorSession &session : *outcome.value) {
            if (session.company == company) {
                return session;
            }
        }
        qFatal("no session of %s in %s", qPrintable(user), qPrintable(company));
        return {};
    }
    // Lists operations in the order the requests arrived, which lets one comparison prove both
    // sequence and absence of extra calls.
    QStringList adminOperations() const
    {
        QStringList out;
        for (const FakeBackend::Request &request : m_backend->requestsFor(stateAdmin)) {
            out.append(stateOperationOf(request));
        }
        return out;
    }
    // The Admin action answered by the sample back end, with `change` applied to the reply of
    // `operation`.
    void alter(const QString &operation, std::function<void(FakeBackend::Reply &)> change)
    {
        SampleBackend *sample = &m_backend->useSampleBackend();
        m_backend->on(QStringLiteral("JQ"), stateAdmin, [sample, operation, change](const FakeBackend::Request &request) {
            // The sample handles the request in full before the change is applied, so its stored
            // data stays consistent even when the reply is then held or swapped.
            FakeBackend::Reply reply = sample->handle(request);
            if (stateOperationOf(request) == operation) {
                change(reply);
            }
            return reply;
        });
    }

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }

    void init()
    {
        m_backend = std::make_unique<FakeBackend>();
        m_backend->useSampleBackend();
        m_client = std::make_unique<QNetworkAccessManager>();
        m_service = std::make_unique<QuenzorService>(m_client.get(), m_backend->url());
    }

    void cleanup()
    {
        // Taken down from user to used: the service keeps a raw pointer to the client, and the
        // back end must outlast both.
        m_service.reset();
        m_client.reset();
        m_backend.reset();
    }

    // Types first, then the selected type's series, never both at once; anything started
    // meanwhile sends nothing.
    void documentsLoadIsSequentialAndBusyIgnoresMore()
    {
        TabletAdminScreenState state(m_service.get(), signIn(QStringLiteral("demo")), true);
        // A type may be selected before anything is loaded. The load then fetches its series as
        // soon as the list of types confirms that it exists.
        QVERIFY(state.selectType(QStringLiteral("FT")));
        alter(QStringLiteral("Types.Query"), [](FakeBackend::Reply &reply) { reply.hold = true; });
        SampleBackend *sample = &m_backend->useSampleBackend();

        bool done = false;
        // Runs the load without waiting for it. State and flag are passed as parameters, not
        // captured, because parameters are copied into the coroutine frame, while captures would
        // die with the temporary lambda at the first suspension.
        [](TabletAdminScreenState *s, bool *flag) -> QCoro::Task<void> {
            co_await s->load();
            *flag = true;
        }(&state, &done);
        // From here the load is stuck on the types reply, so whatever is called next meets a busy
        // state.
        QTRY_COMPARE(m_backend->heldCount(), 1);
        QVERIFY(state.busy());
        QVERIFY(!state.selectType(QStringLiteral("FS")));
        // A second load while busy ends at once without an error, and a write returns false. The
        // list of operations below proves that neither reached the back end.
        QVERIFY(awaitTask(state.load()).ok());
        QCOMPARE(awaitTask(state.write(QStringLiteral("Series.Update"), Row())).value, std::optional<bool>(false));
        QCOMPARE(adminOperations(), QStringList{QStringLiteral("Types.Query")});

        FakeBackend::Request types = m_backend->requestsFor(stateAdmin).first();
        // Built by the sample directly, so it is not held again, and the waiting load goes on to
        // the series.
        m_backend->releaseHeld(sample->handle(types));
        QTRY_VERIFY(done);
        // The series request appears only after the types reply was released, and the calls
        // refused while busy were not made up for later.
        QCOMPARE(adminOperations(), (QStringList{QStringLiteral("Types.Query"), QStringLiteral("Series.Query")}));
        const Row seriesFields = OfficeBackendFixture::requestFields(m_backend->requestsFor(stateAdmin).last());
        QCOMPARE(stateSentNames(seriesFields), (QStringList{QStringLiteral("Operation"), QStringLiteral("Tipo_Documento")}));
        QCOMPARE(seriesFields.value(QStringLiteral("Tipo_Documento")), QStringLiteral("FT"));
        QVERIFY(!state.busy());
        QCOMPARE(state.selectedType(), std::optional<QString>(QStringLiteral("FT")));
        QVERIFY(!byKey(state.series(), QStringLiteral("Serie"), QStringLiteral("A")).isEmpty());
        // More than a few types: the reply's later groups are read too.
        QVERIFY(!byKey(state.types(), QStringLiteral("Tipo_Documento"), QStringLiteral("VM")).isEmpty());
    }

    void aTypeNoLongerReturnedIsUnselected()
    {
        TabletAdminScreenState state(m_service.get(), signIn(QStringLiteral("demo")), true);
        state.selectType(QStringLiteral("FT"));
        QVERIFY(awaitTask(state.load()).ok());
        QVERIFY(!state.series().isEmpty());
        // The second reply lists FS alone, so the selected FT is no longer among the types.
        alter(QStringLiteral("Types.Query"), [](FakeBackend::Reply &reply) {
            reply = FakeBackend::rows({{{QStringLiteral("Tipo_Documento"), QStringLiteral("FS")}}});
        });
        QVERIFY(awaitTask(state.load()).ok());
        QCOMPARE(state.selectedType(), std::nullopt);
        QVERIFY(state.series().isEmpty());
        // With the selection gone there is nothing to ask series for, so the types request is the
        // last one. Old series must not stay on show under no type.
        QCOMPARE(adminOperations().last(), QStringLiteral("Types.Query"));
    }

    void confirmationDecidesTheReload_data()
    {
        QTest::addColumn<QString>("confirmado");
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("TRUE") << QStringLiteral("TRUE") << true;
        QTest::newRow("1") << QStringLiteral("1") << true;
        // The confirmation follows the same strict rule as row flags: "1" or "TRUE" without spaces
        // around it.
        QTest::newRow("leading space") << QStringLiteral(" 1") << false;
        QTest::newRow("sim") << QStringLiteral("sim") << false;
    }

    void confirmationDecidesTheReload()
    {
        QFETCH(QString, confirmado);
        QFETCH(bool, confirmed);
        TabletAdminScreenState state(m_service.get(), signIn(QStringLiteral("demo")), true);
        QVERIFY(awaitTask(state.load()).ok());
        // The element's text is taken as it came (the reader keeps the space).
        m_backend->on(QStringLiteral("JQ"), stateAdmin, [this, confirmado](const FakeBackend::Request &request) {
            if (stateOperationOf(request) == u"Type.Update") {
                // Written as raw XML so the text arrives exactly as given, with its leading space,
                // and escaped so that it cannot break the markup.
                return FakeBackend::soap("<JQResponse><JQResult><Empresa><Confirmado>" + FakeBackend::escape(confirmado)
                                         + "</Confirmado></Empresa></JQResult></JQResponse>");
            }
            return m_backend->useSampleBackend().handle(request);
        });
        // Forgets the first load, so the count below covers just the write and what it triggers.
        m_backend->clearRequests();
        QSignalSpy confirmations(&state, &TabletAdminScreenState::writeConfirmed);
        const auto outcome = awaitTask(state.write(QStringLiteral("Type.Update"), Row()));
        // The call itself succeeds in each row. A missing confirmation is a result of false with
        // an error text, not a failed outcome, so callers have to look at the value.
        QCOMPARE(*outcome.value, confirmed);
        QCOMPARE(confirmations.count(), confirmed ? 1 : 0);
        QCOMPARE(state.errorText(), confirmed ? std::nullopt
                                              : std::optional<QString>(QStringLiteral("O servidor não confirmou a alteração.")));
        // A confirmed write is followed by one types request, as no type is selected: 2 in all. An
        // unconfirmed one stops at 1 and leaves the lists as they were.
        QCOMPARE(adminOperations().size(), confirmed ? 2 : 1);
        QVERIFY(!state.busy());
    }

    // A series code the list shows already is refused before anything is sent, even by a back
    // end that would confirm the create (and so replace the series).
    void aNewSeriesOverAListedOneIsRefusedUnsent()
    {
        const QuenzorSession session = signIn(QStringLiteral("demo"));
        TabletAdminScreenState state(m_service.get(), session, true);
        state.selectType(QStringLiteral("FT"));
        QVERIFY(awaitTask(state.load()).ok());
        QVERIFY(!byKey(state.series(), QStringLiteral("Serie"), QStringLiteral("A")).isEmpty());
        SampleBackend *sample = &m_backend->useSampleBackend();
        m_backend->on(QStringLiteral("JQ"), stateAdmin, [sample](const FakeBackend::Request &request) {
            // This back end would accept the create, so a refusal can only come from the state
            // object itself.
            if (stateOperationOf(request) == u"Series.Create") {
                return FakeBackend::rows({{{QStringLiteral("Confirmado"), QStringLiteral("1")}}});
            }
            return sample->handle(request);
        });
        m_backend->clearRequests();
        // The code has spaces around it and still counts as the listed A. The message shows it
        // trimmed, as "A".
        const Row again{{QStringLiteral("Serie"), QStringLiteral(" A ")}, {QStringLiteral("Inicio_Serie"), QStringLiteral("1")},
                        {QStringLiteral("Fim_Serie"), QStringLiteral("999999")}, {QStringLiteral("Proximo_Numero"), QStringLiteral("1")},
                        {QStringLiteral("Activo"), QStringLiteral("1")}, {QStringLiteral("Tipo_Documento"), QStringLiteral("FT")},
                        {QStringLiteral("Data"), QString()}};
        QCOMPARE(awaitTask(state.write(QStringLiteral("Series.Create"), again)).value, std::optional<bool>(false));
        QCOMPARE(state.errorText(), std::optional<QString>(QStringLiteral("A série A já existe para o documento FT.")));
        // An empty list proves that the check runs before sending, against the series already
        // loaded, and that no reload follows.
        QCOMPARE(adminOperations(), QStringList());
        QVERIFY(!state.busy());
    }

    // A series created here is offered to documents; one switched off is not; a write on a
    // stale stamp is refused.
    void seriesWritesReachTheLookupsAndStaleStampsAreRefused()
    {
        const QuenzorSession session = signIn(QStringLiteral("demo"));
        TabletAdminScreenState state(m_service.get(), session, true);
        state.selectType(QStringLiteral("FT"));
        QVERIFY(awaitTask(state.load()).ok());
        const Row created{{QStringLiteral("Serie"), QStringLiteral("N26")}, {QStringLiteral("Inicio_Serie"), QStringLiteral("1")},
                          {QStringLiteral("Fim_Serie"), QStringLiteral("999999")}, {QStringLiteral("Proximo_Numero"), QStringLiteral("1")},
                          {QStringLiteral("Activo"), QStringLiteral("1")}, {QStringLiteral("Tipo_Documento"), QStringLiteral("FT")},
                          {QStringLiteral("Data"), QString()}};
        QCOMPARE(awaitTask(state.write(QStringLiteral("Series.Create"), created)).value, std::optional<bool>(true));
        // Asks the lookup that documents use, through the service and not the state, so the test
        // sees what the back end stored and not what the page believes.
        const auto offered = [&] {
            QStringList out;
            const auto reply =
                awaitTask(m_service->query(session, QStringLiteral("Lookup.DocumentSeries"), QStringLiteral("FT")));
            for (const Row &row : reply.value.value_or(Rows())) {
                out.append(row.value(QStringLiteral("Serie")));
            }
            return out;
        };
        QVERIFY(offered().contains(QStringLiteral("N26")));
        // Found without another load call, since a confirmed write has already read the series
        // again. The row also supplies the stamp needed for the update.
        const Row stored = byKey(state.series(), QStringLiteral("Serie"), QStringLiteral("N26"));
        QCOMPARE(stored.value(QStringLiteral("Codigo_AT")), QString());

        // Carries the stamp as it was before the first update. That update changes the stored
        // stamp, which is why sending this same row a second time must fail.
        const Row off{{QStringLiteral("Serie"), QStringLiteral("N26")}, {QStringLiteral("Activo"), QStringLiteral("0")},
                      {QStringLiteral("Tipo_Documento"), QStringLiteral("FT")},
                      {QStringLiteral("Data"), stored.value(QStringLiteral("Data"))}};
        QCOMPARE(awaitTask(state.write(QStringLiteral("Series.Update"), off)).value, std::optional<bool>(true));
        QVERIFY(!offered().contains(QStringLiteral("N26")));
        // The same stamp again: someone changed the series since.
        QCOMPARE(awaitTask(state.write(QStringLiteral("Series.Update"), off)).value, std::optional<bool>(false));
        // errorText is optional, so it is tested before it is read. Only part of the message is
        // compared, as the rest comes with the reply.
        QVERIFY(state.errorText() && state.errorText()->contains(QStringLiteral("alterado entretanto")));
    }

    void userModeReadsConfigurationThenLanguages()
    {
        TabletAdminScreenState state(m_service.get(), signIn(QStringLiteral("demo")), false);
        QVERIFY(awaitTask(state.load()).ok());
        // User mode sends neither types nor series requests, and the two reads come one after the
        // other.
        QCOMPARE(adminOperations(), (QStringList{QStringLiteral("Config.Query"), QStringLiteral("Language.Query")}));
        QCOMPARE(state.config()->value(QStringLiteral("Utilizador")), QStringLiteral("demo"));
        QVERIFY(!byKey(state.languages(), QStringLiteral("Codigo_Lingua"), QStringLiteral("GB")).isEmpty());
        QVERIFY2(state.languages().size() > 4, "the later groups of the reply are read too");

        // A reply without rows is a valid answer at the transport level, so the load itself still
        // succeeds and the problem shows up only in errorText.
        alter(QStringLiteral("Config.Query"), [](FakeBackend::Reply &reply) { reply = FakeBackend::rows({}); });
        m_backend->clearRequests();
        QVERIFY(awaitTask(state.load()).ok());
        QCOMPARE(state.errorText(), std::optional<QString>(QStringLiteral("O servidor não devolveu a configuração.")));
        // The load stops at the missing configuration and does not go on to the languages.
        QCOMPARE(adminOperations(), QStringList{QStringLiteral("Config.Query")});
        // What was shown stays.
        QCOMPARE(state.config()->value(QStringLiteral("Utilizador")), QStringLiteral("demo"));
    }

    // The form's locks are presentation only: the back end itself refuses what a user may not change.
    void backEndRefusesLevelAndLanguageOfAUserWhoIsNotAnAdministrator_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("accepted");
        // Level 3 and PT are what this user already has, so sending them back unchanged is
        // allowed, and only the colour differs. The next two rows change one of them each.
        QTest::newRow("clerk: colour only") << QStringLiteral("marta") << QStringLiteral("3") << QStringLiteral("PT") << true;
        QTest::newRow("clerk: level") << QStringLiteral("marta") << QStringLiteral("1") << QStringLiteral("PT") << false;
        QTest::newRow("clerk: language") << QStringLiteral("marta") << QStringLiteral("3") << QStringLiteral("GB") << false;
        QTest::newRow("administrator: both") << QStringLiteral("demo") << QStringLiteral("2") << QStringLiteral("GB") << true;
        // The support account is bound to level 0 at the back end as well: 1 is refused and 0
        // accepted.
        QTest::newRow("support: other level") << QStringLiteral("suporte") << QStringLiteral("1") << QStringLiteral("PT") << false;
        QTest::newRow("support: level 0") << QStringLiteral("suporte") << QStringLiteral("0") << QStringLiteral("PT") << true;
    }

    void backEndRefusesLevelAndLanguageOfAUserWhoIsNotAnAdministrator()
    {
        QFETCH(QString, user);
        QFETCH(QString, level);
        QFETCH(QString, language);
        QFETCH(bool, accepted);
        TabletAdminScreenState state(m_service.get(), signIn(user), false);
        QVERIFY(awaitTask(state.load()).ok());
        // The current stamp is sent, so a refusal cannot be due to a stale one and must come from
        // the level or the language.
        const QString stamp = state.config()->value(QStringLiteral("Stamp"));
        const Row fields{{QStringLiteral("Nivel"), level}, {QStringLiteral("Codigo_Lingua"), language},
                         {QStringLiteral("Color"), QStringLiteral("#112233")}, {QStringLiteral("E_Mail"), QString()},
                         {QStringLiteral("Stamp"), stamp}};
        QCOMPARE(*awaitTask(state.write(QStringLiteral("Config.Update"), fields)).value, accepted);
        // A refusal covers the whole write: the colour sent with it is not stored either and stays
        // empty.
        QCOMPARE(state.config()->value(QStringLiteral("Color")), accepted ? QStringLiteral("#112233") : QString());
        // The stamp moves exactly when the write was accepted, so a refused user can correct the
        // form and save again with the stamp already held.
        QCOMPARE(state.config()->value(QStringLiteral("Stamp")) != stamp, accepted);
    }
};

QTEST_MAIN(TestTabletAdminScreenState)
#include "tst_tablet_admin_screen_state.moc"
