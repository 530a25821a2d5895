/*
 * Drives the PIN dialog of the settings through simulated keys and clicks, in its verify and
 * create modes, and checks its messages, its layout and the result it hands back. A test opens the
 * dialog over a page in a Navigator, types into fields found by object name, confirms, and then
 * reads the error text or waits for the outcome. The real pin service runs against fake stores and
 * a clock that moves only when a test moves it, so waits are exact and no test sleeps through a
 * lock. Each test starts from fresh stores and a fresh window, set up in init().
 */
#include "core/texts/pos_text.h"
#include "platform/seams.h"
#include "platform/ui/navigator.h"
#include "settings/configuration_pin_dialog.h"
#include "settings/configuration_pin_service.h"
#include "settings/pin_field.h"

#include "await_task.h"
#include "fake_plugins.h"
#include "pin_test_texts.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

class TestConfigurationPinDialog : public QObject
{
    Q_OBJECT

private:
    // Shared by a test and the coroutine that waits for the dialog. A separate done flag is needed
    // because false is also a real result: done tells "closed without success" from "still open".
    struct Outcome
    {
        bool done = false;
        bool value = false;
    };
    // Takes its arguments by value, since a coroutine can outlive the call that started it and
    // references to temporaries would dangle. The value is written before done, so a test that
    // sees done can read the value at once.
    static QCoro::Task<void> watch(QCoro::Task<bool> task, std::shared_ptr<Outcome> out)
    {
        out->value = co_await std::move(task);
        out->done = true;
    }

    FakePlugins m_fakes;
    // Milliseconds since the epoch, which is also the unit of the lock end in the preferences.
    // Tests add to it to let time pass.
    qint64 m_nowMillis = 0;
    // Owns the navigator and the widgets below it; the two raw pointers that follow are valid only
    // between init() and cleanup().
    std::unique_ptr<QWidget> m_window;
    Navigator *m_navigator = nullptr;
    QWidget *m_page = nullptr;
    // One instance serves the whole test class while init() replaces the stores. It is built
    // before the fakes are first installed.
    ConfigurationPinService m_service;

    // The dialogs' own texts are Portuguese; `language` is the screen's, in which failures are worded.
    std::shared_ptr<Outcome> open(ConfigurationPinDialog::Mode mode, const QString &language = QStringLiteral("pt"))
    {
        auto out = std::make_shared<Outcome>();
        ConfigurationPinTexts texts = portuguesePinTexts();
        texts.language = PosText::fromCode(language);
        // The task that watch() returns is dropped on purpose: a QCoro coroutine runs on without
        // its task object. It has already run up to its first suspension when this returns, so the
        // tests can use dialog() straight away.
        watch(mode == ConfigurationPinDialog::Mode::verify ? ConfigurationPinDialog::verify(m_page, m_service, texts)
                                                           : ConfigurationPinDialog::create(m_page, m_service, texts),
              out);
        return out;
    }
    // Null once the dialog is no longer the top route. The helpers below dereference it, so they
    // may be called only while the dialog is open.
    ConfigurationPinDialog *dialog() const { return qobject_cast<ConfigurationPinDialog *>(m_navigator->topRoute()); }
    QLineEdit *input(const char *name) const { return dialog()->findChild<QLineEdit *>(QLatin1String(name)); }
    // Sends key events instead of calling setText(), which would bypass a validator on the field.
    // Clearing first lets a test retype into a field that kept its text after a failure.
    void type(const char *field, const QString &text)
    {
        input(field)->clear();
        QTest::keyClicks(input(field), text);
    }
    void confirm() { QTest::mouseClick(dialog()->findChild<QPushButton *>(QStringLiteral("pinConfirmButton")), Qt::LeftButton); }
    void enter(const QString &pin)
    {
        type("pinInput", pin);
        confirm();
    }
    QString error() const { return dialog()->errorText(); }
    // A reference to the fake's own map, so tests can plant values as well as read them.
    QMap<QString, QString> &prefs() { return m_fakes.preferences->values; }
    void storePin(const QString &pin) { QVERIFY(awaitTask(m_service.setPin(pin)).ok()); }

private Q_SLOTS:
    // The fakes and the clock are in place before any widget exists, so nothing in a test meets
    // real stores or real time.
    void init()
    {
        m_fakes = FakePlugins();
        m_fakes.install();
        m_nowMillis = 1'700'000'000'000;
        // The hook wants microseconds, hence the factor 1000. The lambda reads the member on each
        // call, so a change to m_nowMillis takes effect at once.
        Clock::setForTesting([this] { return m_nowMillis * 1000; });
        m_window = std::make_unique<QWidget>();
        m_navigator = new Navigator(m_window.get());
        m_page = new QLabel(QStringLiteral("settings"));
        m_navigator->resetTo(m_page);
        m_window->show();
    }
    void cleanup()
    {
        // The window goes first, while the test clock is still set; an empty function then removes
        // the hook, which holds a pointer to this object.
        m_window.reset();
        Clock::setForTesting({});
    }

    void shortPinIsRefusedWithoutTouchingTheStores()
    {
        storePin(QStringLiteral("2468"));
        auto out = open(ConfigurationPinDialog::Mode::verify);
        QVERIFY(dialog());
        QCOMPARE(dialog()->windowTitle(), QStringLiteral("PIN da configuração"));
        // Set after storePin(), which needs working stores, and before the entry under test.
        m_fakes.preferences->failReads = true; // any store access would show the server error
        enter(QStringLiteral("123"));
        QCOMPARE(error(), QStringLiteral("O PIN deve ter exatamente 4 dígitos."));
        QCOMPARE(input("pinInput")->text(), QStringLiteral("123"));
        QVERIFY(!out->done);
    }

    void onlyFourDigitsCanBeTyped()
    {
        auto out = open(ConfigurationPinDialog::Mode::verify);
        // The letters, the dash and the space are dropped, and so are 5 and 6, because the field
        // is full after 1234.
        QTest::keyClicks(input("pinInput"), QStringLiteral("1a2b3-45 6"));
        QCOMPARE(input("pinInput")->text(), QStringLiteral("1234"));
        QCOMPARE(input("pinInput")->echoMode(), QLineEdit::Password);
    }

    void wrongPinsLockAndTheLockPasses()
    {
        storePin(QStringLiteral("2468"));
        auto out = open(ConfigurationPinDialog::Mode::verify);
        // Four wrong tries are merely refused, and each one empties the field; the fifth starts
        // the lock.
        for (int i = 1; i <= 4; ++i) {
            enter(QStringLiteral("0000"));
            QCOMPARE(error(), QStringLiteral("PIN incorreto."));
            QCOMPARE(input("pinInput")->text(), QString());
        }
        enter(QStringLiteral("0000"));
        QCOMPARE(error(), QStringLiteral("Aguarde 30 segundos antes de tentar novamente."));
        QCOMPARE(input("pinInput")->text(), QString());
        // Starting the lock sets the count back to zero, so the tries after it are counted afresh.
        QCOMPARE(prefs().value(ConfigurationPinService::failedKey), QStringLiteral("0"));

        // Even the right PIN gets the wait, never fewer than one second.
        m_nowMillis += 10'400;
        // 30,000 - 10,400 leaves 19,600 ms, shown as 19: part seconds are cut off. After 19,300
        // more, 300 ms remain, which would be cut to 0 and is raised to 1.
        enter(QStringLiteral("2468"));
        QCOMPARE(error(), QStringLiteral("Aguarde 19 segundos antes de tentar novamente."));
        m_nowMillis += 19'300;
        enter(QStringLiteral("2468"));
        QCOMPARE(error(), QStringLiteral("Aguarde 1 segundos antes de tentar novamente."));

        // 10,400 + 19,300 + 300 is exactly 30,000 ms, so the lock is already over at its end time.
        // The wrong PIN that follows is checked again and counts as the first failure.
        m_nowMillis += 300;
        enter(QStringLiteral("1111"));
        QCOMPARE(error(), QStringLiteral("PIN incorreto."));
        QCOMPARE(prefs().value(ConfigurationPinService::failedKey), QStringLiteral("1"));
        QVERIFY(!out->done);

        enter(QStringLiteral("2468"));
        QVERIFY(KivoTest::waitFor([&] { return out->done; }));
        QVERIFY(out->value);
        // The failures and the lock are gone; only the mark that a PIN is set stays.
        QVERIFY(!prefs().contains(ConfigurationPinService::failedKey));
        QVERIFY(!prefs().contains(ConfigurationPinService::lockUntilKey));
        QCOMPARE(m_navigator->routeCount(), 1);
    }

    void lockEndAfterTheClockWentBackShowsThirtySeconds()
    {
        storePin(QStringLiteral("2468"));
        // A lock end one day ahead, as a clock set back would leave it.
        prefs().insert(ConfigurationPinService::lockUntilKey, QString::number(m_nowMillis + 86'400'000));
        auto out = open(ConfigurationPinDialog::Mode::verify);
        enter(QStringLiteral("2468"));
        QCOMPARE(error(), QStringLiteral("Aguarde 30 segundos antes de tentar novamente."));
        // The shortened lock has to be kept from the first try. If the wait were merely capped
        // when shown, the planted end would still be 86,370,000 ms away here and the right PIN
        // would be refused.
        m_nowMillis += 30'000;
        enter(QStringLiteral("2468"));
        QVERIFY(KivoTest::waitFor([&] { return out->done; }));
        QVERIFY(out->value);
    }

    // With no PIN stored the answer is the same as for a wrong one, so the message does not reveal
    // that none is set.
    void missingPinLooksLikeAWrongOne()
    {
        auto out = open(ConfigurationPinDialog::Mode::verify);
        enter(QStringLiteral("1234"));
        QCOMPARE(error(), QStringLiteral("PIN incorreto."));
    }

    // A keyring that refuses the check or the save is named in the screen's language by the one
    // describer: not as a server's error, and never in the keyring's own words.
    void aStoreFailureIsNamedAndKeepsTheText_data()
    {
        QTest::addColumn<ConfigurationPinDialog::Mode>("mode");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("expected");
        const QString portuguese = QStringLiteral("O sistema deste dispositivo não conseguiu concluir a operação.");
        const QString german = QStringLiteral("Das System dieses Geräts konnte den Vorgang nicht abschließen.");
        QTest::newRow("check") << ConfigurationPinDialog::Mode::verify << QStringLiteral("pt") << portuguese;
        QTest::newRow("create") << ConfigurationPinDialog::Mode::create << QStringLiteral("pt") << portuguese;
        QTest::newRow("check, German screen") << ConfigurationPinDialog::Mode::verify << QStringLiteral("de") << german;
        QTest::newRow("create, German screen")
            << ConfigurationPinDialog::Mode::create << QStringLiteral("de") << german;
    }
    void aStoreFailureIsNamedAndKeepsTheText()
    {
        QFETCH(ConfigurationPinDialog::Mode, mode);
        QFETCH(QString, language);
        QFETCH(QString, expected);
        storePin(QStringLiteral("2468"));
        auto out = open(mode, language);
        const bool check = mode == ConfigurationPinDialog::Mode::verify;
        if (check) {
            // The failure is switched on after storePin() has written the entry, so the check
            // fails on reading and not for want of a PIN.
            m_fakes.secureStorage->failReads = true;
            enter(QStringLiteral("2468"));
        } else {
            m_fakes.secureStorage->failWrites = true;
            type("newPinInput", QStringLiteral("9753"));
            type("confirmPinInput", QStringLiteral("9753"));
            confirm();
        }
        // This failure may arrive through the event loop, so the test waits for the dialog to
        // finish before it reads the message.
        QTRY_VERIFY(!dialog()->isRunning());
        QCOMPARE(error(), expected);
        // Unlike a wrong PIN, a store failure leaves the digits in place and the button enabled,
        // so the user can try again without retyping.
        QCOMPARE(input(check ? "pinInput" : "confirmPinInput")->text(), QString::fromLatin1(check ? "2468" : "9753"));
        QVERIFY(dialog()->findChild<QPushButton *>(QStringLiteral("pinConfirmButton"))->isEnabled());
        QVERIFY(!out->done);
    }

    // Without a keyring the check and the save say so, not that a server failed.
    void noKeyringIsNamedInsteadOfAServerError_data()
    {
        QTest::addColumn<ConfigurationPinDialog::Mode>("mode");
        QTest::newRow("check") << ConfigurationPinDialog::Mode::verify;
        QTest::newRow("create") << ConfigurationPinDialog::Mode::create;
    }
    void noKeyringIsNamedInsteadOfAServerError()
    {
        QFETCH(ConfigurationPinDialog::Mode, mode);
        auto out = open(mode);
        // No PIN is stored here either, yet the message must name the keyring and not say "PIN
        // incorreto."
        m_fakes.secureStorage->missing = true;
        if (mode == ConfigurationPinDialog::Mode::verify) {
            enter(QStringLiteral("2468"));
        } else {
            type("newPinInput", QStringLiteral("2468"));
            type("confirmPinInput", QStringLiteral("2468"));
            confirm();
        }
        QTRY_VERIFY(!dialog()->isRunning());
        QCOMPARE(error(), QStringLiteral("Não é possível ler o PIN da configuração: o chaveiro do sistema não está disponível."));
        QVERIFY(!out->done);
    }

    // The digits stand in the middle of the field (the spacing after the last one is made up
    // by the padding), and a message over several lines never squeezes the field.
    void digitsAreCentredAndTheFieldKeepsItsSize()
    {
        auto out = open(ConfigurationPinDialog::Mode::verify);
        QLineEdit *field = input("pinInput");
        const int height = field->height();
        QCOMPARE(height, PinField::fieldHeight);
        QTest::keyClicks(field, QStringLiteral("1234"));
        const QImage shot = field->grab().toImage();
        // One row of pixels through the middle of the field is enough, as the password dots cross
        // it. All measures come from the image itself, so they share one unit.
        const int row = shot.height() / 2;
        int left = -1;
        int right = -1;
        const auto dark = [&shot, row](int x) { return qGray(shot.pixel(x, row)) < 100; };
        // Wider than a text cursor, so a blinking one is never taken for a digit.
        for (int x = 4; x < shot.width() - 4; ++x) {
            if (dark(x - 1) && dark(x) && dark(x + 1)) {
                left = left < 0 ? x : left;
                right = x;
            }
        }
        QVERIFY2(left > 0, "no digits drawn");
        const int middle = (left + right) / 2;
        // For example, dots from 60 to 141 in a width of 200 give a middle of 100, which is no
        // offset at all; up to 3 pixels are allowed for rounding and dot shape.
        QVERIFY2(qAbs(middle - shot.width() / 2) <= 3,
                 qPrintable(QStringLiteral("dots span %1-%2 in %3").arg(left).arg(right).arg(shot.width())));

        // A message of two lines (no keyring) goes below the field and the dialog grows for it.
        const int width = dialog()->width();
        m_fakes.secureStorage->missing = true;
        enter(QStringLiteral("1234"));
        QTRY_VERIFY(!dialog()->isRunning());
        auto *message = dialog()->findChild<QLabel *>(QStringLiteral("pinError"));
        // More than one and a half line heights means the text has wrapped: with 16-pixel lines
        // the limit is 24, which one line misses and two pass. The wait gives the layout time to
        // settle.
        QTRY_VERIFY(message->height() > message->fontMetrics().height() * 3 / 2);
        // Both areas are mapped to the dialog's coordinates, because positions within different
        // parents cannot be compared.
        const QRect fieldArea(field->mapTo(dialog(), QPoint(0, 0)), field->size());
        const QRect messageArea(message->mapTo(dialog(), QPoint(0, 0)), message->size());
        QCOMPARE(field->height(), height);
        QVERIFY2(fieldArea.bottom() < messageArea.top(), "the message covers the field");
        QVERIFY2(messageArea.bottom() < dialog()->height(), "the message runs off the dialog");
        QCOMPARE(dialog()->width(), width);
        QVERIFY(!out->done);
    }

    void closingWithoutSuccessGivesFalse_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("cancel button") << false;
        QTest::newRow("escape key") << true;
    }
    void closingWithoutSuccessGivesFalse()
    {
        QFETCH(bool, escape);
        storePin(QStringLiteral("2468"));
        auto out = open(ConfigurationPinDialog::Mode::verify);
        // The right PIN is typed but not confirmed, so a true result could only come from closing
        // the dialog being taken for success.
        type("pinInput", QStringLiteral("2468"));
        if (escape) {
            QTest::keyClick(input("pinInput"), Qt::Key_Escape);
        } else {
            QTest::mouseClick(dialog()->findChild<QPushButton *>(QStringLiteral("pinCancelButton")), Qt::LeftButton);
        }
        QVERIFY(KivoTest::waitFor([&] { return out->done; }));
        QVERIFY(!out->value);
        QCOMPARE(m_navigator->routeCount(), 1);
    }

    void enterInTheFieldRunsTheCheckOnce()
    {
        storePin(QStringLiteral("2468"));
        auto out = open(ConfigurationPinDialog::Mode::verify);
        type("pinInput", QStringLiteral("0000"));
        QTest::keyClick(input("pinInput"), Qt::Key_Return);
        QCOMPARE(error(), QStringLiteral("PIN incorreto."));
        // A count of 1 shows that Return ran a single check; if the field and the button both
        // reacted to it, the count would be 2.
        QCOMPARE(prefs().value(ConfigurationPinService::failedKey), QStringLiteral("1"));
    }

    void createChecksBothFields_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("message");
        QTest::newRow("different") << "1234" << "4321" << "Os PIN não coincidem.";
        QTest::newRow("short first, same second") << "12" << "12" << "O PIN deve ter exatamente 4 dígitos.";
        // The length of the first entry is checked before the two are compared, so this pair gives
        // the length message although it also differs. In the next row the first is complete, so
        // the short second one counts as a mismatch.
        QTest::newRow("short first, other second") << "12" << "1234" << "O PIN deve ter exatamente 4 dígitos.";
        QTest::newRow("short second") << "1234" << "123" << "Os PIN não coincidem.";
    }
    void createChecksBothFields()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, message);
        auto out = open(ConfigurationPinDialog::Mode::create);
        QCOMPARE(dialog()->windowTitle(), QStringLiteral("Criar PIN da configuração"));
        type("newPinInput", first);
        type("confirmPinInput", second);
        confirm();
        QCOMPARE(error(), message);
        // A refused pair must not leave anything in the secure storage, which starts empty in each
        // test.
        QVERIFY(m_fakes.secureStorage->entries.isEmpty());
        QVERIFY(!out->done);
    }

    void createStoresThePin()
    {
        auto out = open(ConfigurationPinDialog::Mode::create);
        // focusWidget() of the dialog names the child that would have the focus, so this holds
        // even if the window is not active.
        QCOMPARE(dialog()->focusWidget(), input("newPinInput"));
        type("newPinInput", QStringLiteral("9753"));
        QTest::keyClick(input("newPinInput"), Qt::Key_Return); // moves on to the confirmation
        QCOMPARE(dialog()->focusWidget(), input("confirmPinInput"));
        QTest::keyClicks(input("confirmPinInput"), QStringLiteral("9753"));
        QTest::keyClick(input("confirmPinInput"), Qt::Key_Return);
        QVERIFY(KivoTest::waitFor([&] { return out->done; }));
        QVERIFY(out->value);
        // Asks the service itself, which proves that the typed digits were stored and not just
        // that the dialog reported success.
        QCOMPARE(awaitTask(m_service.verify(QStringLiteral("9753"))).value->status, ConfigurationPinStatus::valid);
    }

};

// The tests need a QApplication, which this main function creates because widgets are in use. The
// moc output is included below since the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestConfigurationPinDialog)
#include "test_wait.h"
#include "tst_configuration_pin_dialog.moc"
