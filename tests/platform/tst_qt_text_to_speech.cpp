/*
 * Drives the installed speech engine through its asynchronous calls: list the voices, speak with
 * one of them, and stop a sentence halfway. Both tests need an engine and an audio output and skip
 * themselves where either is missing, so a pass on a bare machine proves nothing about speech.
 */
#include "platform/plugins/linux/qt_text_to_speech.h"

#include "await_task.h"

#include <QAudioDevice>
#include <QElapsedTimer>
#include <QMediaDevices>
#include <QTest>
#include <QTextToSpeech>
#include <QTimer>

// The real speech engine of this machine: runs under a private PulseAudio null sink.
class TestQtTextToSpeech : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listsVoicesAndSpeaksToTheEnd()
    {
        // Other engines do not count here, because the check on the engine name below accepts just
        // these two.
        const QStringList engines = QTextToSpeech::availableEngines();
        if (!engines.contains(QStringLiteral("flite")) && !engines.contains(QStringLiteral("speechd"))) {
            QSKIP("no speech engine installed (neither flite nor speechd)");
        }
        if (QMediaDevices::audioOutputs().isEmpty()) {
            QSKIP("no audio output: run through scripts/with-audio");
        }
        QtTextToSpeech tts;
        auto listed = awaitTask(tts.voices());
        QVERIFY2(listed.ok(), listed.what().c_str());
        QVERIFY(!listed.value->isEmpty());
        // Flite is preferred whenever it is installed, whatever order the engines come in.
        QCOMPARE(tts.engineName(), engines.contains(QStringLiteral("flite")) ? QStringLiteral("flite")
                                                                              : QStringLiteral("speechd"));
        // Locales must use a hyphen or no separator: "en-US" passes, "en_US" fails.
        for (const SpeechVoice &voice : *listed.value) {
            QVERIFY(!voice.name.isEmpty());
            QVERIFY2(!voice.locale.isEmpty() && !voice.locale.contains(QLatin1Char('_')), qPrintable(voice.locale));
        }

        // The list was verified as non-empty above, which first() requires.
        const SpeechVoice voice = listed.value->first();
        auto spoken = awaitTask(tts.speak(QStringLiteral("Hello. This is the selected assistant voice."), voice, 0.0));
        QVERIFY2(spoken.ok(), spoken.what().c_str());
    }

    void stopEndsTheWaitForSpeech()
    {
        if (QTextToSpeech::availableEngines().isEmpty() || QMediaDevices::audioOutputs().isEmpty()) {
            QSKIP("no speech engine or no audio output");
        }
        QtTextToSpeech tts;
        auto task = tts.speak(QStringLiteral("A longer sentence that is stopped well before its natural end, "
                                             "so the wait must finish on the stop."),
                              SpeechVoice{}, 0.0);
        // The timer fires from the event loop, which turns while the task is awaited below, so the
        // stop arrives during the wait.
        QTimer::singleShot(300, [&tts] { tts.stop(); });
        QElapsedTimer clock;
        clock.start();
        auto outcome = awaitTask(std::move(task));
        // A stopped sentence counts as a normal end: the awaited task must finish without an
        // error.
        QVERIFY2(outcome.ok(), outcome.what().c_str());
        // Well under the engine's 30 s stall limit, with room for a loaded machine.
        QVERIFY(clock.elapsed() < 20000);
    }
};

QTEST_MAIN(TestQtTextToSpeech)
#include "tst_qt_text_to_speech.moc"
