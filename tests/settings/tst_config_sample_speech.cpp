#include "platform/plugins/linux/qt_text_to_speech.h"
#include "platform/plugins/plugin_registry.h"
#include "platform/ui/navigator.h"
#include "platform/ui/snack_bar.h"
#include "settings/config_screen.h"

#include "fake_plugins.h"
#include "fake_speech_engine.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTextToSpeech>

#include <chrono>
#include <memory>

// "Ouvir exemplo" pressed again and again through our own speech plug-in, over a Qt speech
// engine that plays or fails with its state changes arriving late, as flite's do. Run under
// AddressSanitizer, a call resumed after it had ended shows up as a use after free.
class TestConfigSampleSpeech : public QObject
{
    Q_OBJECT

private:
    FakePlugins m_fakes;
    std::shared_ptr<QtTextToSpeech> m_speech;
    std::unique_ptr<QWidget> m_window;
    Navigator *m_navigator = nullptr;
    QPointer<ConfigScreen> m_screen;
    QStringList m_engineOrder;

    static void watchPush(QCoro::Task<RouteResult> task) { (void)task; }
    QPushButton *sampleButton() const { return m_screen->findChild<QPushButton *>(QStringLiteral("listenSampleButton")); }
    void openScreen()
    {
        m_screen = new ConfigScreen;
        watchPush(m_navigator->push(m_screen));
        QTRY_VERIFY(!m_screen->isLoading());
        QTRY_VERIFY(!m_screen->findChild<QProgressBar *>(QStringLiteral("voicesProgress"))->isVisible());
    }

private Q_SLOTS:
    void init()
    {
        FakeSpeechEngine::reset();
        m_fakes = FakePlugins();
        m_fakes.install();
        m_engineOrder = QtTextToSpeech::engineOrder;
        QtTextToSpeech::engineOrder = {FakeSpeechEngine::name()};
        m_speech = std::make_shared<QtTextToSpeech>();
        PluginRegistry::instance().add(m_speech);
        m_window = std::make_unique<QWidget>();
        m_window->resize(900, 700);
        m_navigator = new Navigator(m_window.get());
        m_navigator->resetTo(new QLabel(QStringLiteral("sign-in")));
        m_window->show();
    }
    void cleanup()
    {
        m_window.reset();
        // Every late state change is let through before the engine goes.
        QTRY_COMPARE(FakeSpeechEngine::pendingSteps(), 0);
        m_fakes.install();
        m_speech.reset();
        QtTextToSpeech::engineOrder = m_engineOrder;
    }

    void theEngineIsOursThroughQtSpeech()
    {
        QVERIFY(QTextToSpeech::availableEngines().contains(FakeSpeechEngine::name()));
        openScreen();
        // The voices came from the fake engine through the plug-in.
        QCOMPARE(m_speech->engineName(), FakeSpeechEngine::name());
    }

    void pressingTheSampleAgainAndAgain_data()
    {
        QTest::addColumn<FakeSpeechEngine::Behaviour>("behaviour");
        QTest::addColumn<bool>("showsError");
        QTest::newRow("an engine that plays") << FakeSpeechEngine::Behaviour::plays << false;
        QTest::newRow("an engine that cannot play") << FakeSpeechEngine::Behaviour::fails << true;
    }
    void pressingTheSampleAgainAndAgain()
    {
        QFETCH(FakeSpeechEngine::Behaviour, behaviour);
        QFETCH(bool, showsError);
        FakeSpeechEngine::setBehaviour(behaviour);
        openScreen();
        const int presses = 25;
        for (int i = 0; i < presses; ++i) {
            QTRY_VERIFY(sampleButton()->isEnabled());
            QTest::mouseClick(sampleButton(), Qt::LeftButton);
            // A second press while the sample plays is not taken.
            QVERIFY(!sampleButton()->isEnabled());
            QTest::mouseClick(sampleButton(), Qt::LeftButton);
        }
        QTRY_VERIFY(sampleButton()->isEnabled());
        QCOMPARE(FakeSpeechEngine::sayCount(), presses);
        QCOMPARE(sampleButton()->text(), QStringLiteral("Ouvir exemplo"));
        QCOMPARE(SnackBar::currentText(m_screen) == QStringLiteral("Não foi possível reproduzir esta voz."), showsError);
        // A failed engine is made anew for the next press; one that plays is kept.
        QCOMPARE(FakeSpeechEngine::enginesMade(), showsError ? presses : 1);
        QTRY_COMPARE(FakeSpeechEngine::pendingSteps(), 0);
        QVERIFY(m_screen);
    }

    void leavingWhileTheSamplePlays_data() { pressingTheSampleAgainAndAgain_data(); }
    void leavingWhileTheSamplePlays()
    {
        QFETCH(FakeSpeechEngine::Behaviour, behaviour);
        FakeSpeechEngine::setBehaviour(behaviour);
        openScreen();
        QTest::mouseClick(sampleButton(), Qt::LeftButton);
        QVERIFY(!sampleButton()->isEnabled());
        m_navigator->popRoute(m_screen);
        QTRY_VERIFY(m_screen.isNull());
        QTRY_COMPARE(FakeSpeechEngine::pendingSteps(), 0);
        QCOMPARE(FakeSpeechEngine::sayCount(), 1);
    }
};

QTEST_MAIN(TestConfigSampleSpeech)
#include "tst_config_sample_speech.moc"
