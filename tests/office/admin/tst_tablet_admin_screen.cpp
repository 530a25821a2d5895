/*
 * Drives the admin page through real clicks and keys against a fake back end, and checks both what
 * is shown and what is sent. A test calls open, which signs in, pushes the page on a navigator and
 * waits for the first load. It then finds widgets by object name, acts on them, waits until the
 * page's state is no longer busy, and reads the recorded Admin requests. The init slot builds a
 * fresh back end, service and window for each test, and cleanup takes them down in reverse. One
 * test builds the user form alone and needs none of these.
 */
#include "controls/jq_value_list.h"
#include "core/client/quenzor_service.h"
#include "office/admin/tablet_admin_screen.h"
#include "office/admin/tablet_admin_screen_state.h"
#include "office/admin/user_config_form.h"
#include "platform/ui/navigator.h"
#include "platform/ui/snack_bar.h"
#include "platform/ui/toggle_switch.h"

#include "await_task.h"
#include "fake_backend.h"
#include "office_backend_fixture.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {
const QString admin = QStringLiteral("Admin");

// Page requests share one action, "Admin", and differ in their Operation field, so tests tell them
// apart by this value.
QString operationOf(const FakeBackend::Request &request)
{
    return OfficeBackendFixture::requestFields(request).value(QStringLiteral("Operation"));
}

// The names sent from Operation on: what the page adds after the request's own elements.
QStringList sentNames(const Row &fields)
{
    // Relies on Row keeping its keys in the order sent. If Operation were absent, indexOf would
    // give -1 and mid the whole list, so a comparison that expects Operation first would fail.
    const QStringList keys = fields.keys();
    return keys.mid(keys.indexOf(QStringLiteral("Operation")));
}
} // namespace

class TestTabletAdminScreen : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FakeBackend> m_backend;
    std::unique_ptr<QNetworkAccessManager> m_client;
    std::unique_ptr<QuenzorService> m_service;
    std::unique_ptr<QWidget> m_window;
    // Owned by m_window as its parent, so it goes when the window is reset and must not be deleted
    // on its own.
    Navigator *m_navigator = nullptr;
    // A QPointer turns null by itself when the page is destroyed, so no dangling address is
    // carried into the next test.
    QPointer<TabletAdminScreen> m_page;

    // The sample users sign in with their name as both arguments. A login can return several
    // sessions, so the one for the wanted company is picked; if there is none, qFatal ends the run
    // and the last return is never reached.
    QuenzorSession signIn(const QString &user, const QString &company = QStringLiteral("x"))
    {
        auto outcome = awaitTask(m_service->loginSessions(user, user));
        if (outcome.ok()) {
            for (const QuenzorSession &session : *outcome.value) {
                if (session.company == company) {
                    return session;
                }
            }
        }
        qFatal("no session of %s in %s", qPrintable(user), qPrintable(company));
        return {};
    }
    // Takes the task by value so that it lives in this coroutine's frame. open does not await it,
    // because the push may finish only when the page is left, and waiting there would block the
    // test.
    static QCoro::Task<void> keep(QCoro::Task<RouteResult> task) { co_await std::move(task); }
    // Pushes the page as the workspace does and waits for its first load.
    TabletAdminScreen *open(const QString &user, bool documentsMode, const QString &supportUser = QString())
    {
        auto *page = new TabletAdminScreen(m_service.get(), signIn(user), documentsMode);
        // Set before the push, so the page already knows the support account when it is shown.
        page->setSupportUser(supportUser);
        m_page = page;
        keep(m_navigator->push(page));
        // Spins the event loop until the first load is over. A load that never ends aborts the
        // run, since no later step would mean anything.
        if (!KivoTest::waitFor([page] { return !page->state()->busy(); })) {
            qFatal("the first load did not end");
        }
        return page;
    }
    // Searches the whole window by object name and gives null when nothing matches, which tests
    // also use to check that something is absent.
    template <typename T>
    T *find(const QString &name) const
    {
        return m_window->findChild<T *>(name);
    }
    QDialog *dialog(const QString &name) const
    {
        // A closed dialog may stay in the object tree for a while, so a hidden one counts as gone.
        QDialog *found = find<QDialog>(name);
        return found && found->isVisible() ? found : nullptr;
    }
    Row lastAdmin(const QString &operation) const
    {
        const QList<FakeBackend::Request> requests = m_backend->requestsFor(admin);
        // Walks from the newest request back, so after repeated operations the latest one is
        // returned. An empty Row means the operation was never sent.
        for (qsizetype i = requests.size() - 1; i >= 0; --i) {
            if (operationOf(requests.at(i)) == operation) {
                return OfficeBackendFixture::requestFields(requests.at(i));
            }
        }
        return {};
    }
    // Counts requests of one operation. Zero proves that an action sent nothing, and waiting for
    // exactly one shows that a click was not sent twice.
    int sent(const QString &operation) const
    {
        int count = 0;
        for (const FakeBackend::Request &request : m_backend->requestsFor(admin)) {
            count += operationOf(request) == operation ? 1 : 0;
        }
        return count;
    }
    void tapType(const QString &type)
    {
        QPushButton *entry = find<QPushButton>(QStringLiteral("adminType_") + type);
        QVERIFY(entry);
        QTest::mouseClick(entry, Qt::LeftButton);
        // Waits for both the end of the load and the series heading, so callers can read the cards
        // at once.
        QTRY_VERIFY(!m_page->state()->busy() && find<QLabel>(QStringLiteral("adminSeriesHeading")));
    }
    QString cardLine(const QString &series, int line) const
    {
        QWidget *card = find<QWidget>(QStringLiteral("adminSeries_") + series);
        return card ? card->findChild<QLabel *>(QStringLiteral("adminSeriesLine%1").arg(line))->text() : QString();
    }

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }

    void init()
    {
        m_backend = std::make_unique<FakeBackend>();
        m_backend->useSampleBackend();
        m_client = std::make_unique<QNetworkAccessManager>();
        // The service needs the network client and the address of the running back end, so both
        // are made before it.
        m_service = std::make_unique<QuenzorService>(m_client.get(), m_backend->url());
        m_window = std::make_unique<QWidget>();
        m_window->resize(1200, 800);
        m_navigator = new Navigator(m_window.get());
        // The label stands in for the workspace as the bottom route: the count is 1 without the
        // admin page and 2 with it, which the leave tests rely on.
        m_navigator->resetTo(new QLabel(QStringLiteral("workspace")));
        m_window->show();
    }

    void cleanup()
    {
        // The order matters: the page in the window holds a raw pointer to the service, and the
        // service one to the client, so users go before what they use. The back end goes last.
        m_window.reset();
        m_service.reset();
        m_client.reset();
        m_backend.reset();
    }

    // Choose FT, create a series, communicate it.
    void createAndCommunicateASeries()
    {
        open(QStringLiteral("demo"), true);
        // Until a type is chosen the page shows a prompt in place of series.
        QVERIFY(find<QLabel>(QStringLiteral("adminChooseType")));
        tapType(QStringLiteral("FT"));
        QCOMPARE(cardLine(QStringLiteral("A"), 2), QStringLiteral("Próximo número: 1"));
        QCOMPARE(cardLine(QStringLiteral("A"), 3), QStringLiteral("AT: JXFTA7Q Comunicada"));
        // Last year's series is switched off; table previews are not fiscal.
        QVERIFY(!find<QPushButton>(QStringLiteral("adminSeriesSend_2025"))->isEnabled());
        QVERIFY(find<QPushButton>(QStringLiteral("adminSeriesSend_A"))->isEnabled());

        QTest::mouseClick(find<QPushButton>(QStringLiteral("adminNewSeries")), Qt::LeftButton);
        QTRY_VERIFY(dialog(QStringLiteral("adminEditDialog")));
        QDialog *edit = dialog(QStringLiteral("adminEditDialog"));
        // Edit fields carry their row key in the object name, so a test can address them by the
        // name that is later sent.
        const auto field = [edit](const QString &name) {
            return edit->findChild<QLineEdit *>(QStringLiteral("adminEditField_") + name);
        };
        // The defaults of a new series, now read from the live dialog: blank code, 1 to 999999,
        // next number 1, switched on.
        QCOMPARE(field(QStringLiteral("Serie"))->text(), QString());
        QCOMPARE(field(QStringLiteral("Inicio_Serie"))->text(), QStringLiteral("1"));
        QCOMPARE(field(QStringLiteral("Fim_Serie"))->text(), QStringLiteral("999999"));
        QCOMPARE(field(QStringLiteral("Proximo_Numero"))->text(), QStringLiteral("1"));
        QVERIFY(edit->findChild<ToggleSwitch *>(QStringLiteral("adminEditActive"))->isChecked());
        QTest::keyClicks(field(QStringLiteral("Serie")), QStringLiteral("N27"));
        QTest::mouseClick(edit->findChild<QPushButton *>(QStringLiteral("adminEditSave")), Qt::LeftButton);

        // The new card appears only once the write is confirmed and the list has been loaded
        // again, so this waits for both card and idle state.
        QTRY_VERIFY(find<QWidget>(QStringLiteral("adminSeries_N27")) && !m_page->state()->busy());
        const Row created = lastAdmin(QStringLiteral("Series.Create"));
        // Serie to Activo come from the dialog; the page appends the selected type and the stamp.
        // Comparing the whole list also catches an extra or reordered field.
        QCOMPARE(sentNames(created), (QStringList{QStringLiteral("Operation"), QStringLiteral("Serie"),
                                              QStringLiteral("Inicio_Serie"), QStringLiteral("Fim_Serie"),
                                              QStringLiteral("Proximo_Numero"), QStringLiteral("Activo"),
                                              QStringLiteral("Tipo_Documento"), QStringLiteral("Data")}));
        // A series that does not exist yet has no stamp, but the field is still sent, empty.
        QCOMPARE(created.value(QStringLiteral("Data")), QString());
        QCOMPARE(created.value(QStringLiteral("Tipo_Documento")), QStringLiteral("FT"));
        QCOMPARE(SnackBar::currentText(m_page), QStringLiteral("Alteração confirmada."));
        // Creating does not communicate: the AT line still has its two blanks until the send
        // below.
        QCOMPARE(cardLine(QStringLiteral("N27"), 3), QStringLiteral("AT:  "));

        QTest::mouseClick(find<QPushButton>(QStringLiteral("adminSeriesSend_N27")), Qt::LeftButton);
        QTRY_VERIFY(dialog(QStringLiteral("adminSendDialog")));
        QCOMPARE(find<QLabel>(QStringLiteral("adminSendQuestion"))->text(),
                 QStringLiteral("Comunicar N27 do documento FT à AT?"));
        QTest::mouseClick(find<QPushButton>(QStringLiteral("adminSendConfirm")), Qt::LeftButton);
        QTRY_VERIFY(sent(QStringLiteral("Series.Send")) == 1 && !m_page->state()->busy());
        const Row sendFields = lastAdmin(QStringLiteral("Series.Send"));
        QCOMPARE(sentNames(sendFields), (QStringList{QStringLiteral("Operation"), QStringLiteral("Tipo_Documento"),
                                                 QStringLiteral("Serie"), QStringLiteral("Data")}));
        QCOMPARE(sendFields.value(QStringLiteral("Serie")), QStringLiteral("N27"));
        // Unlike the create, the send needs the stored stamp, which the page got from the reload
        // after the create.
        QVERIFY(!sendFields.value(QStringLiteral("Data")).isEmpty());
        QTRY_VERIFY(cardLine(QStringLiteral("N27"), 3).endsWith(QStringLiteral(" Comunicada")));
        // The code is issued by the back end, so only its length is compared: 4 characters for
        // "AT: ", 8 for the code and 11 for " Comunicada", 23 in all.
        QCOMPARE(cardLine(QStringLiteral("N27"), 3).size(), QStringLiteral("AT: ABCDEFGH Comunicada").size());
    }

    void existingSeriesKeepsItsCodeAndAnOutsideClickSendsNothing()
    {
        open(QStringLiteral("demo"), true);
        tapType(QStringLiteral("FS"));
        QTest::mouseClick(find<QToolButton>(QStringLiteral("adminSeriesEdit_B")), Qt::LeftButton);
        QTRY_VERIFY(dialog(QStringLiteral("adminEditDialog")));
        // Dismissed by a click beside it: no result, no request.
        QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, {}, QPoint(5, m_window->height() - 5));
        QTRY_VERIFY(!dialog(QStringLiteral("adminEditDialog")));
        QCOMPARE(sent(QStringLiteral("Series.Update")), 0);

        QTest::mouseClick(find<QToolButton>(QStringLiteral("adminSeriesEdit_B")), Qt::LeftButton);
        QTRY_VERIFY(dialog(QStringLiteral("adminEditDialog")));
        QDialog *edit = dialog(QStringLiteral("adminEditDialog"));
        auto *code = edit->findChild<QLineEdit *>(QStringLiteral("adminEditField_Serie"));
        QCOMPARE(code->text(), QStringLiteral("B"));
        // The code of a stored series is read-only, so the typed X must leave "B" as it was.
        QTest::keyClicks(code, QStringLiteral("X"));
        QCOMPARE(code->text(), QStringLiteral("B"));
        // The series starts active, so one click switches it off and the update carries Activo
        // "0".
        QTest::mouseClick(edit->findChild<ToggleSwitch *>(QStringLiteral("adminEditActive")), Qt::LeftButton);
        QTest::mouseClick(edit->findChild<QPushButton *>(QStringLiteral("adminEditSave")), Qt::LeftButton);
        QTRY_VERIFY(sent(QStringLiteral("Series.Update")) == 1 && !m_page->state()->busy());
        const Row fields = lastAdmin(QStringLiteral("Series.Update"));
        QCOMPARE(fields.value(QStringLiteral("Serie")), QStringLiteral("B"));
        QCOMPARE(fields.value(QStringLiteral("Activo")), QStringLiteral("0"));
        QCOMPARE(fields.value(QStringLiteral("Tipo_Documento")), QStringLiteral("FS"));
        // The card follows the reloaded row, not the dialog: the title ends in "Inativa" and
        // sending is disabled as a result.
        QTRY_VERIFY(cardLine(QStringLiteral("B"), 1).endsWith(QStringLiteral("Inativa")));
        QVERIFY(!find<QPushButton>(QStringLiteral("adminSeriesSend_B"))->isEnabled());
    }

    void whileBusyThePageCannotBeLeft()
    {
        open(QStringLiteral("demo"), true);
        SampleBackend *sample = &m_backend->useSampleBackend();
        // The sample back end works out each reply as usual, but it is held back, which freezes
        // the page in its busy state for as long as the test needs.
        m_backend->on(QStringLiteral("JQ"), admin, [sample](const FakeBackend::Request &request) {
            FakeBackend::Reply reply = sample->handle(request);
            reply.hold = true;
            return reply;
        });
        QTest::mouseClick(find<QToolButton>(QStringLiteral("adminRefresh")), Qt::LeftButton);
        QTRY_COMPARE(m_backend->heldCount(), 1);
        QVERIFY(!find<QToolButton>(QStringLiteral("adminBack"))->isEnabled());
        QVERIFY(!find<QToolButton>(QStringLiteral("adminRefresh"))->isEnabled());
        QVERIFY(find<QWidget>(QStringLiteral("adminProgress"))->isVisible());
        // Escape and a tap on a type are tried while the page is busy. Neither may leave the page
        // or send a request, so the route count stays 2 and the request count stays 2.
        QTest::keyClick(m_page, Qt::Key_Escape);
        QTest::mouseClick(find<QPushButton>(QStringLiteral("adminType_FT")), Qt::LeftButton);
        QCOMPARE(m_navigator->routeCount(), 2);
        QCOMPARE(m_backend->requestsFor(admin).size(), 2); // the first load and the held one

        // The reply is built again by calling the sample directly, past the handler above, so this
        // one is not marked as held.
        m_backend->releaseHeld(sample->handle(m_backend->requestsFor(admin).last()));
        QTRY_VERIFY(!m_page->state()->busy());
        // The tap made while busy was dropped, not queued: no type is selected once the page is
        // idle.
        QCOMPARE(m_page->state()->selectedType(), std::nullopt);
        QTest::keyClick(m_page, Qt::Key_Escape);
        QTRY_COMPARE(m_navigator->routeCount(), 1);
    }

    void supportAccountAlwaysShowsAndSavesLevelZero()
    {
        // The account is given as "Suporte" while the user is "suporte", so the match has to
        // ignore case.
        open(QStringLiteral("suporte"), false, QStringLiteral("Suporte"));
        QTRY_VERIFY(find<UserConfigForm>(QStringLiteral("userConfigForm")));
        auto *level = find<JqValueList>(QStringLiteral("userConfigLevel"));
        QCOMPARE(level->value(), QVariant(QStringLiteral("0")));
        QVERIFY(!level->isEnabled());
        QVERIFY(find<QLabel>(QStringLiteral("userConfigLevelNote")));
        QTest::mouseClick(find<QPushButton>(QStringLiteral("userConfigSave")), Qt::LeftButton);
        QTRY_VERIFY(sent(QStringLiteral("Config.Update")) == 1 && !m_page->state()->busy());
        const Row fields = lastAdmin(QStringLiteral("Config.Update"));
        // The user form sends exactly these fields. Nivel is included although its list is locked,
        // and the stamp comes from the loaded configuration.
        QCOMPARE(sentNames(fields), (QStringList{QStringLiteral("Operation"), QStringLiteral("Nivel"),
                                             QStringLiteral("Codigo_Lingua"), QStringLiteral("Color"),
                                             QStringLiteral("E_Mail"), QStringLiteral("Stamp")}));
        QCOMPARE(fields.value(QStringLiteral("Nivel")), QStringLiteral("0"));
        QVERIFY(!fields.value(QStringLiteral("Stamp")).isEmpty());
        QVERIFY(!m_page->state()->errorText());
    }

    // The form alone: a stored level other than 0 still shows and saves 0 for the support
    // account, and a blank user is never that account.
    void supportLevelIsFixedWhateverIsStored_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("supportUser");
        QTest::addColumn<QVariant>("shown");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<int>("items");
        // Spaces and capitals around the name do not matter. The stored 3 is shown and saved as
        // "0", and the list has 6 entries, one more than for other users.
        QTest::newRow("support, stored 3") << QStringLiteral(" SUPORTE ") << QStringLiteral("suporte")
                                           << QVariant(QStringLiteral("0")) << QStringLiteral("0") << 6;
        QTest::newRow("other user") << QStringLiteral("ana") << QStringLiteral("suporte") << QVariant(QStringLiteral("3"))
                                    << QStringLiteral("3") << 5;
        // Both names are blank and therefore equal, yet that must not count as a match, or a
        // missing setting would lock the level.
        QTest::newRow("blank user, no support account") << QString() << QString() << QVariant(QStringLiteral("3"))
                                                        << QStringLiteral("3") << 5;
    }

    void supportLevelIsFixedWhateverIsStored()
    {
        QFETCH(QString, user);
        QFETCH(QString, supportUser);
        QFETCH(QVariant, shown);
        QFETCH(QString, saved);
        QFETCH(int, items);
        Row savedFields;
        // The user may administer, so the level can be locked here only by the support rule. The
        // form hands its fields to the callback, which lets the test read them without a back end.
        UserConfigForm form(Row{{QStringLiteral("Utilizador"), user}, {QStringLiteral("Nivel"), QStringLiteral("3")},
                                {QStringLiteral("PodeAdministrar"), QStringLiteral("1")}},
                            {}, false, AdminRows::Language(QStringLiteral("PT")),
                            [&savedFields](Row fields) { savedFields = fields; }, supportUser);
        auto *level = form.findChild<JqValueList *>(QStringLiteral("userConfigLevel"));
        QCOMPARE(level->value(), shown);
        QCOMPARE(level->items().size(), items);
        // The two rules go together: the list is disabled exactly in the case where "0" is forced.
        QCOMPARE(level->isEnabled(), saved != u"0");
        QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("userConfigSave")), Qt::LeftButton);
        QCOMPARE(savedFields.value(QStringLiteral("Nivel")), saved);
    }

    void aClerkChangesOnlyColourAndEmail()
    {
        open(QStringLiteral("marta"), false, QStringLiteral("suporte"));
        QTRY_VERIFY(find<UserConfigForm>(QStringLiteral("userConfigForm")));
        QVERIFY(!find<JqValueList>(QStringLiteral("userConfigLevel"))->isEnabled());
        QVERIFY(!find<JqValueList>(QStringLiteral("userConfigLanguage"))->isEnabled());
        QCOMPARE(find<JqValueList>(QStringLiteral("userConfigLevel"))->value(), QVariant(QStringLiteral("3")));
        QLineEdit *color = find<QLineEdit>(QStringLiteral("userConfigColor"));
        // This user has no stored colour in the sample data, so the text is the form's own
        // starting value.
        QCOMPARE(color->text(), QStringLiteral("#228B62"));
        // Typing adds to the existing text, so the field is emptied first. The email field starts
        // empty and needs no such step.
        color->clear();
        QTest::keyClicks(color, QStringLiteral("#aa0000"));
        QTest::keyClicks(find<QLineEdit>(QStringLiteral("userConfigEmail")), QStringLiteral("marta@example.org"));
        QTest::mouseClick(find<QPushButton>(QStringLiteral("userConfigSave")), Qt::LeftButton);
        QTRY_VERIFY(sent(QStringLiteral("Config.Update")) == 1 && !m_page->state()->busy());
        QVERIFY(!m_page->state()->errorText());
        // The reload brought a new stamp, so the form shows what is stored now.
        QTRY_COMPARE(m_page->state()->config()->value(QStringLiteral("Color")), QStringLiteral("#aa0000"));
        // Read after the state has the new colour, to show that the form was refreshed too and did
        // not just keep what was typed.
        QCOMPARE(find<QLineEdit>(QStringLiteral("userConfigColor"))->text(), QStringLiteral("#aa0000"));
        QCOMPARE(find<QLineEdit>(QStringLiteral("userConfigEmail"))->text(), QStringLiteral("marta@example.org"));
    }
};

QTEST_MAIN(TestTabletAdminScreen)
#include "test_wait.h"
#include "tst_tablet_admin_screen.moc"
