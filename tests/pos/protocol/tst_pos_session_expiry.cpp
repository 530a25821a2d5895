/*
 * Follows an expired POS session from the text of a reply to the sign-in page. The two
 * table-driven tests check which replies count as expired; the others mostly send requests to a
 * FakeBackend through SharedFunctions::soapPost and look at the navigator, the handler calls and
 * the exception the caller gets. PosSessionNavigation holds the navigator, page factory and
 * handler outside the test object, so init() and cleanup() set and clear the first two around
 * every test. A test that installs a handler ties it to an owner object and empties the slot
 * itself.
 */
#include "core/client/pos_session_navigation.h"
#include "platform/async/delay.h"
#include "platform/ui/navigator.h"
#include "pos/protocol/pos_error.h"
#include "pos/protocol/pos_session_expired_exception.h"
#include "pos/protocol/shared_functions.h"

#include "await_task.h"
#include "fake_backend.h"
#include "fake_plugins.h"
#include "pos_payload_forms.h"

#include "deployment.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

namespace SessionExpiryTest {
const QString expiryMobAction = QString::fromUtf8(Deployment::serviceNamespace) + QStringLiteral("Mob");

// One started request whose outcome is collected when it ends.
struct PendingPost
{
    // Set last, after a reply or an expiry. Any other exception skips it, so a test waiting for it
    // times out.
    bool done = false;
    bool expired = false;
    std::optional<QString> text;
};

// Takes its arguments by value because the caller drops the returned task while the request is
// still running: the coroutine needs its own copy of the address and its own share of the outcome.
QCoro::Task<void> collectPost(QUrl uri, std::shared_ptr<PendingPost> out)
{
    try {
        out->text = co_await SharedFunctions::soapPost(expiryMobAction, QStringLiteral("<Mob><Action>POS.Get</Action></Mob>"),
                                                       uri);
    } catch (const PosSessionExpiredException &) {
        out->expired = true;
    }
    out->done = true;
}
} // namespace SessionExpiryTest
using namespace SessionExpiryTest;

class TestPosSessionExpiry : public QObject
{
    Q_OBJECT

private:
    FakePlugins m_fakes;
    std::unique_ptr<QWidget> m_window;
    Navigator *m_navigator = nullptr;
    // Calls of the page factory since init(): one for a whole group of expiries, zero when a
    // handler takes over or no navigator is set.
    int m_signInPagesBuilt = 0;

    // Three requests held by the back end, then answered together with `reply`.
    QList<std::shared_ptr<PendingPost>> postThreeAnsweredWith(FakeBackend &backend, const FakeBackend::Reply &reply)
    {
        // Holding the requests makes the three overlap. Answered on arrival, the first expiry
        // could be over before the second request was sent, and nothing would show that they share
        // one hand-over.
        backend.setFallback([](const FakeBackend::Request &) {
            FakeBackend::Reply held;
            held.hold = true;
            return held;
        });
        QList<std::shared_ptr<PendingPost>> posts;
        for (int i = 0; i < 3; ++i) {
            posts.append(std::make_shared<PendingPost>());
            collectPost(backend.url(), posts.last());
        }
        // QVERIFY cannot be used here, as it returns without a value. A timeout gives an empty
        // list instead, which is why callers compare the size with 3 first.
        if (!KivoTest::waitFor([&] { return backend.heldCount() == 3; }, 5000)) {
            return {};
        }
        backend.releaseHeld(reply);
        return posts;
    }

    // True for an empty list too, so check the size before relying on it. It says that the posts
    // ended, not how.
    static bool allDone(const QList<std::shared_ptr<PendingPost>> &posts)
    {
        return std::all_of(posts.cbegin(), posts.cend(), [](const auto &post) { return post->done; });
    }

    // Null while the top route is an ordinary page, which lets tests poll it until the warning
    // appears.
    QDialog *openDialog() const { return qobject_cast<QDialog *>(m_navigator->topRoute()); }

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }

    void init()
    {
        // Fresh fakes replace those of the previous test before they are installed, so no recorded
        // state carries over.
        m_fakes = FakePlugins();
        m_fakes.install();
        m_window = std::make_unique<QWidget>();
        m_navigator = new Navigator(m_window.get());
        m_window->show();
        m_signInPagesBuilt = 0;
        PosSessionNavigation::setNavigator(m_navigator);
        // The page gets an object name so that a test can tell it from the plain labels it pushed
        // itself.
        PosSessionNavigation::setFirstPageFactory([this] {
            ++m_signInPagesBuilt;
            auto *page = new QLabel(QStringLiteral("sign-in"));
            page->setObjectName(QStringLiteral("signInPage"));
            return page;
        });
    }

    // The factory and navigator are unregistered before the window goes, so PosSessionNavigation
    // is not left pointing at a navigator whose window has been destroyed.
    void cleanup()
    {
        PosSessionNavigation::setFirstPageFactory(nullptr);
        PosSessionNavigation::setNavigator(nullptr);
        m_window.reset();
    }

    void responseHasExpiredSession_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expired");
        // Letter case and accents do not matter: this matches just as the unaccented "sessao
        // invalida" does in a later test.
        QTest::newRow("capitals with accents") << "<Erro>SESSÃO INVÁLIDA</Erro>" << true;
        QTest::newRow("sessao expirada") << "Sessão expirada, entre de novo" << true;
        QTest::newRow("code") << "<faultstring>POS_SESSION_EXPIRED</faultstring>" << true;
        QTest::newRow("english expired") << "The Session Expired." << true;
        QTest::newRow("english invalid") << "session invalid" << true;
        QTest::newRow("terminada") << "sessão terminada" << true;
        // The two words must be separated as in the phrase; a hyphen does not stand in for the
        // space.
        QTest::newRow("hyphenated") << "session-expired" << false;
        // This is the sentence the warning and the exception show to the user. It says "terminou",
        // not "terminada", and must not be taken for an expiry itself.
        QTest::newRow("our own sentence") << "A sessão terminou. Volte a entrar." << false;
        QTest::newRow("cedilla is not folded") << "sessão invàlidç" << false;
        QTest::newRow("ordinary reply") << "<MobResult><Linha>1</Linha></MobResult>" << false;
        // Read as one stream of characters, without the tags, however long the text.
        QTest::newRow("split by markup") << "Sessão <b>expirada</b>" << true;
        // Tags vanish without leaving a gap, so "Ses", "s" and "ão" join into "Sessão". In the
        // next row the words stand in an attribute and go away with the tag.
        QTest::newRow("a tag between the two s") << "Ses<i>s</i>ão expirada" << true;
        QTest::newRow("inside a tag") << "<p title=\"session expired\">x</p>" << false;
        // Puts the phrase ever further into the text. With 250 leading characters it fills
        // positions 250 to 264, so a check that read only the start, or cut the text into pieces
        // there, would miss it.
        for (const int before : {200, 250, 260, 1000}) {
            QTest::addRow("after %d characters", before) << QString(before, QLatin1Char('x')) + QStringLiteral("Session Expired") << true;
        }
        QTest::newRow("dotted capital I") << QStringLiteral("SESS\u0130ON INVALID") << false;
    }

    void responseHasExpiredSession()
    {
        QFETCH(QString, text);
        QFETCH(bool, expired);
        QCOMPARE(PosError::responseHasExpiredSession(text), expired);
    }

    // A reply states the session in its fault and its status and error fields, in whatever
    // form it carries its payload; names, descriptions and notes are the customer's words.
    void expiryWordsCountOnlyWhereRepliesStateTheSession_data()
    {
        using Form = PosPayloadForms::Form;
        QTest::addColumn<QString>("payload");
        QTest::addColumn<bool>("expired");
        // Each form is combined with each payload, 4 times 6 giving 24 rows, so a field has to be
        // recognised in the same way however deeply the payload is wrapped.
        const QList<std::pair<const char *, Form>> forms{{"plain", Form::Plain},
                                                         {"escaped once", Form::EscapedOnce},
                                                         {"escaped twice", Form::EscapedTwice},
                                                         {"cut over XML_ parts", Form::SplitParts}};
        const QList<std::tuple<const char *, QString, bool>> payloads{
            {"customer name", QStringLiteral("<Table><Talao>57</Talao><Nome>Sessão terminada Lda</Nome></Table>"), false},
            {"description", QStringLiteral("<Table><Descricao>Menu sessão expirada</Descricao></Table>"), false},
            {"note", QStringLiteral("<Table><Notas>SESSION EXPIRED promo</Notas><Status>OK</Status></Table>"), false},
            {"error text", QStringLiteral("<Table><Status>ERROR</Status><Erro_Texto>Sessão inválida</Erro_Texto></Table>"),
             true},
            {"status", QStringLiteral("<Table><Status>POS_SESSION_EXPIRED</Status></Table>"), true},
            {"error code", QStringLiteral("<Table><Codigo_Erro>Session invalid</Codigo_Erro></Table>"), true},
        };
        for (const auto &[formName, form] : forms) {
            for (const auto &[what, payload, expired] : payloads) {
                QTest::addRow("%s, %s", what, formName)
                    << PosPayloadForms::reply(form, payload, 16) << expired;
            }
        }
        QTest::newRow("SOAP fault") << QString::fromUtf8(FakeBackend::fault(QStringLiteral(
                                           "SESSION_INVALID\nSessão inválida ou terminada. Volte a entrar.")).body)
                                    << true;
        // The words stand in a Message element under detail, with no faultstring at all, and still
        // count because they are inside the fault.
        QTest::newRow("fault detail") << QStringLiteral("<soap:Envelope xmlns:soap=\"s\"><soap:Body><soap:Fault>"
                                                        "<faultcode>Server</faultcode><detail><Message>Session expired"
                                                        "</Message></detail></soap:Fault></soap:Body></soap:Envelope>")
                                      << true;
        // The last three rows have neither a fault nor a status or error field. The whole text is
        // then what decides, even where it cannot be parsed as XML.
        QTest::newRow("plain-text error page") << QStringLiteral("Session expired, please sign in") << true;
        QTest::newRow("one bare element") << QStringLiteral("<e>Sessão expirada</e>") << true;
        QTest::newRow("not well-formed") << QStringLiteral("<html><body>Sessão expirada<br></body>") << true;
    }

    void expiryWordsCountOnlyWhereRepliesStateTheSession()
    {
        QFETCH(QString, payload);
        QFETCH(bool, expired);
        QCOMPARE(PosError::responseHasExpiredSession(payload), expired);
    }

    void threeExpiredRepliesShowOneWarningThenReturnToSignIn()
    {
        // Three routes deep, so that going back to sign-in has to clear a stack and not just
        // replace one page.
        m_navigator->resetTo(new QLabel(QStringLiteral("old home")));
        m_navigator->push(new QLabel(QStringLiteral("workspace")));
        m_navigator->push(new QLabel(QStringLiteral("point of sale")));
        QCOMPARE(m_navigator->routeCount(), 3);

        FakeBackend backend;
        const auto posts = postThreeAnsweredWith(backend, FakeBackend::fault(QStringLiteral("POS_SESSION_EXPIRED")));
        QCOMPARE(posts.size(), 3);
        QVERIFY(KivoTest::waitFor([&] { return openDialog() != nullptr; }, 5000));
        // Give every reply time to arrive: they all join the one warning.
        QTest::qWait(200);
        // Three pages plus one dialog. A warning for each reply would have made it 6.
        QCOMPARE(m_navigator->routeCount(), 4);
        // The callers stay suspended while the warning is open; their exception comes only after
        // the user has pressed OK.
        QVERIFY(!allDone(posts));
        QDialog *dialog = openDialog();
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("posSessionExpiredTitle"))->text(),
                 QStringLiteral("Sessão terminada"));
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("posSessionExpiredMessage"))->text(),
                 QStringLiteral("A sessão terminou. Volte a entrar."));

        auto *ok = dialog->findChild<QPushButton *>(QStringLiteral("posSessionExpiredOk"));
        QVERIFY(ok);
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        QTest::mouseClick(ok, Qt::LeftButton);

        QVERIFY(KivoTest::waitFor([&] { return allDone(posts); }, 5000));
        for (const auto &post : posts) {
            QVERIFY(post->expired);
        }
        // Three expiries build one sign-in page, and the stack drops from 4 routes to that single
        // page.
        QCOMPARE(m_signInPagesBuilt, 1);
        QCOMPARE(m_navigator->routeCount(), 1);
        QCOMPARE(m_navigator->currentPage()->objectName(), QStringLiteral("signInPage"));
    }

    void installedHandlerReplacesTheWarning()
    {
        m_navigator->resetTo(new QLabel(QStringLiteral("home")));
        QObject owner;
        auto calls = std::make_shared<int>(0);
        // The delay keeps the hand-over open while the other two replies come in. They must join
        // it, which leaves the count at 1.
        PosSessionNavigation::setSessionExpiredHandler(&owner, [calls]() -> QCoro::Task<void> {
            ++*calls;
            return Async::delay(100ms);
        });

        FakeBackend backend;
        // Any status: the words decide.
        const auto posts = postThreeAnsweredWith(backend, FakeBackend::Reply{500, "<e>Session expired</e>"});
        QCOMPARE(posts.size(), 3);
        QVERIFY(KivoTest::waitFor([&] { return allDone(posts); }, 5000));
        for (const auto &post : posts) {
            QVERIFY(post->expired);
        }
        QCOMPARE(*calls, 1);
        // With a handler installed the navigator is left alone: the home page stays and no sign-in
        // page is built.
        QCOMPARE(m_navigator->routeCount(), 1);
        QCOMPARE(m_signInPagesBuilt, 0);

        // The hand-over is over: a later expiry starts a new one.
        const auto again = std::make_shared<PendingPost>();
        // The fallback set by postThreeAnsweredWith() is still in place, so this request is held
        // as well and heldCount() goes up to 1.
        collectPost(backend.url(), again);
        QVERIFY(KivoTest::waitFor([&] { return backend.heldCount() == 1; }, 5000));
        backend.releaseHeld(FakeBackend::Reply{200, "<e>sessao invalida</e>"});
        QVERIFY(KivoTest::waitFor([&] { return again->done; }, 5000));
        QVERIFY(again->expired);
        QCOMPARE(*calls, 2);
        PosSessionNavigation::clearSessionExpiredHandler(&owner);
    }

    void failedHandOverStillEndsTheCallsAndFreesTheSlot()
    {
        QObject owner;
        auto calls = std::make_shared<int>(0);
        PosSessionNavigation::setSessionExpiredHandler(&owner, [calls]() -> QCoro::Task<void> {
            // Counted before the first suspension. A coroutine lambda reads its captures through
            // the lambda object, so they are best not touched after a co_await.
            ++*calls;
            co_await Async::delay(10ms);
            throw std::runtime_error("handler failed");
        });
        FakeBackend backend;
        backend.setFallback([](const FakeBackend::Request &) { return FakeBackend::Reply{200, "session expired"}; });
        // Two rounds, because a failed hand-over that kept its slot would show only in the second:
        // the count would stay at 1.
        for (int round = 1; round <= 2; ++round) {
            const auto outcome = awaitTask(SharedFunctions::soapPost(expiryMobAction, QStringLiteral("<x/>"), backend.url()));
            // The caller gets the session exception, not the runtime_error thrown by the handler.
            QVERIFY(outcome.errorAs<PosSessionExpiredException>().has_value());
            QCOMPARE(*calls, round);
        }
        PosSessionNavigation::clearSessionExpiredHandler(&owner);
    }

    void handlerSlotIsEmptiedOnlyByItsOwner()
    {
        auto first = std::make_unique<QObject>();
        QObject second;
        const auto nothing = []() -> QCoro::Task<void> { return Async::delay(0ms); };
        PosSessionNavigation::setSessionExpiredHandler(first.get(), nothing);
        PosSessionNavigation::setSessionExpiredHandler(&second, nothing);
        // The second owner has replaced the first by now, so clearing with the first must change
        // nothing. Otherwise an object on its way out could remove its successor's handler.
        PosSessionNavigation::clearSessionExpiredHandler(first.get());
        QVERIFY(PosSessionNavigation::hasSessionExpiredHandler());
        PosSessionNavigation::clearSessionExpiredHandler(&second);
        QVERIFY(!PosSessionNavigation::hasSessionExpiredHandler());

        // A handler whose owner is gone is never called.
        PosSessionNavigation::setSessionExpiredHandler(first.get(), nothing);
        // Destroying the owner is enough to empty the slot; no clear call is made here.
        first.reset();
        QVERIFY(!PosSessionNavigation::hasSessionExpiredHandler());
    }

    void withoutANavigatorTheCallerStillStops()
    {
        // Undoes the registration made by init(). The page factory stays set, so the zero count
        // below shows that it is not called without a navigator.
        PosSessionNavigation::setNavigator(nullptr);
        FakeBackend backend;
        backend.setFallback([](const FakeBackend::Request &) { return FakeBackend::Reply{200, "Sessão Terminada"}; });
        const auto outcome = awaitTask(SharedFunctions::soapPost(expiryMobAction, QStringLiteral("<x/>"), backend.url()));
        QVERIFY(outcome.errorAs<PosSessionExpiredException>().has_value());
        QCOMPARE(QString::fromStdString(outcome.what()), QStringLiteral("A sessão terminou. Volte a entrar."));
        QCOMPARE(m_signInPagesBuilt, 0);
    }
};

// QTEST_MAIN provides the QApplication that the widgets in these tests need.
QTEST_MAIN(TestPosSessionExpiry)
#include "test_wait.h"
#include "tst_pos_session_expiry.moc"
