// Built apart (no unity batch, no precompiled header) with QT_STATICPLUGIN, so the engine is
// a static plug-in that QTextToSpeech finds by name in whichever test links this file.
#include "fake_speech_engine.h"

#include <QLocale>
#include <QObject>
#include <QTextToSpeech>
#include <QTextToSpeechEngine>
#include <QTextToSpeechPlugin>
#include <QTimer>
#include <QVoice>
#include <QtPlugin>

namespace {
// State shared by the engines and the FakeSpeechEngine functions. Qt creates the engines through
// the plug-in, so a test has no pointer to them and steers and counts them here.
struct FakeSpeechControl
{
    FakeSpeechEngine::Behaviour behaviour = FakeSpeechEngine::Behaviour::plays;
    int says = 0;
    int engines = 0;
    int pending = 0;
};

FakeSpeechControl &fakeSpeechControl()
{
    // One instance for the whole program, so its values carry over from test to test until
    // reset().
    static FakeSpeechControl control;
    return control;
}
} // namespace

class FakeQtSpeechEngine : public QTextToSpeechEngine
{
    Q_OBJECT
public:
    // Timers of a destroyed engine do not fire, so their steps are taken off the shared count
    // here: an engine deleted with 2 steps queued lowers it by 2.
    ~FakeQtSpeechEngine() override { fakeSpeechControl().pending -= m_pending; }

    explicit FakeQtSpeechEngine(QObject *parent)
        : QTextToSpeechEngine(parent)
    {
        ++fakeSpeechControl().engines;
    }

    QList<QLocale> availableLocales() const override { return {QLocale(QStringLiteral("pt_PT")), QLocale(QStringLiteral("en_GB"))}; }
    QList<QVoice> availableVoices() const override
    {
        // One voice, named after the current locale ("kivo-pt_PT" at the start), so voice() has a
        // first entry to return.
        return {createVoice(QStringLiteral("kivo-%1").arg(m_locale.name()), m_locale, QVoice::Female, QVoice::Adult, {})};
    }

    // Returns at once and queues three steps. A playing text gives Speaking at 0 ms, Ready at 3 ms
    // and a repeat at 15 ms; a failing one gives Speaking, then Error at 1 ms and its repeat at 15
    // ms.
    void say(const QString &) override
    {
        ++fakeSpeechControl().says;
        // Read once per text, so a later setBehaviour() does not change one already queued.
        const bool fails = fakeSpeechControl().behaviour == FakeSpeechEngine::Behaviour::fails;
        later(0, [this] { setState(QTextToSpeech::Speaking); });
        if (fails) {
            later(1, [this] {
                // Set before the state changes, so a slot on stateChanged can already read
                // errorString().
                m_error = QStringLiteral("no audio device");
                setState(QTextToSpeech::Error);
                Q_EMIT errorOccurred(QTextToSpeech::ErrorReason::Playback, m_error);
            });
            // The same error told again well after the request has given up.
            later(15, [this] { Q_EMIT stateChanged(QTextToSpeech::Error); });
        } else {
            later(3, [this] { setState(QTextToSpeech::Ready); });
            // Sends whatever the state is when the timer fires, directly rather than through
            // setState(), so nothing changes but listeners are told again.
            later(15, [this] { Q_EMIT stateChanged(m_state); });
        }
    }
    void stop(QTextToSpeech::BoundaryHint) override
    {
        // Queued steps are not cancelled: after a stop the Ready step and the late repeat still
        // arrive.
        if (m_state == QTextToSpeech::Speaking) {
            setState(QTextToSpeech::Ready);
        }
    }
    void pause(QTextToSpeech::BoundaryHint) override {}
    void resume() override {}

    double rate() const override { return m_rate; }
    bool setRate(double rate) override
    {
        m_rate = rate;
        return true;
    }
    double pitch() const override { return m_pitch; }
    bool setPitch(double pitch) override
    {
        m_pitch = pitch;
        return true;
    }
    QLocale locale() const override { return m_locale; }
    bool setLocale(const QLocale &locale) override
    {
        m_locale = locale;
        return true;
    }
    double volume() const override { return m_volume; }
    bool setVolume(double volume) override
    {
        m_volume = volume;
        return true;
    }
    QVoice voice() const override { return availableVoices().constFirst(); }
    bool setVoice(const QVoice &) override { return true; }
    QTextToSpeech::State state() const override { return m_state; }
    QTextToSpeech::ErrorReason errorReason() const override
    {
        return m_state == QTextToSpeech::Error ? QTextToSpeech::ErrorReason::Playback : QTextToSpeech::ErrorReason::NoError;
    }
    QString errorString() const override { return m_error; }

private:
    // Runs `step` from the event loop after `ms`; counted until it has run or the engine is gone.
    template <typename Step>
    void later(int ms, Step step)
    {
        ++m_pending;
        ++fakeSpeechControl().pending;
        // Passing this as context ties the timer to the engine's life. The counts drop before the
        // step runs, so a slot on the last signal already sees 0 pending.
        QTimer::singleShot(ms, this, [this, step] {
            --m_pending;
            --fakeSpeechControl().pending;
            step();
        });
    }

    void setState(QTextToSpeech::State state)
    {
        // Error is final for an engine: later steps cannot move it to Speaking or Ready, so
        // playing again takes a new engine.
        if (m_state == QTextToSpeech::Error) {
            return;
        }
        m_state = state;
        Q_EMIT stateChanged(state);
    }

    QTextToSpeech::State m_state = QTextToSpeech::Ready;
    QLocale m_locale = QLocale(QStringLiteral("pt_PT"));
    QString m_error;
    double m_rate = 0.0;
    double m_pitch = 0.0;
    double m_volume = 1.0;
    int m_pending = 0;
};

class FakeSpeechPlugin : public QObject, public QTextToSpeechPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.qt.speech.tts.plugin/6.0" FILE "fake_speech_engine.json")
    Q_INTERFACES(QTextToSpeechPlugin)
public:
    QTextToSpeechEngine *createTextToSpeechEngine(const QVariantMap &, QObject *parent, QString *) const override
    {
        return new FakeQtSpeechEngine(parent);
    }
};

QString FakeSpeechEngine::name()
{
    // QTextToSpeech matches this against the provider in the plug-in's metadata, so it must agree
    // with fake_speech_engine.json.
    return QStringLiteral("kivofake");
}

void FakeSpeechEngine::setBehaviour(Behaviour behaviour)
{
    fakeSpeechControl().behaviour = behaviour;
}

int FakeSpeechEngine::sayCount()
{
    return fakeSpeechControl().says;
}

int FakeSpeechEngine::enginesMade()
{
    return fakeSpeechControl().engines;
}

int FakeSpeechEngine::pendingSteps()
{
    return fakeSpeechControl().pending;
}

void FakeSpeechEngine::reset()
{
    // Also returns the behaviour to plays. Call it once no live engine has steps queued, since
    // those still subtract from the count when they run.
    fakeSpeechControl() = FakeSpeechControl{};
}

#include "fake_speech_engine.moc"

// Registers the static plug-in at program start; without it Qt's plug-in lookup would not find the
// engine.
Q_IMPORT_PLUGIN(FakeSpeechPlugin)
