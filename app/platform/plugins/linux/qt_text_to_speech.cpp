// Built into its plug-in module only (see platform/plugins/modules).
#ifdef KIVO_PLUGIN_MODULE

#include "platform/plugins/linux/qt_text_to_speech.h"

#include "platform/async/shared_outcome.h"

#include <QLocale>
#include <QPointer>
#include <QTextToSpeech>
#include <QTimer>
#include <QVoice>

#include <exception>
#include <memory>
#include <utility>

// Shared by every instance and read when speak() builds its timer, so a new value counts from the
// next call. The timer restarts at each state change: it bounds the gap between two changes, not
// the whole utterance.
std::chrono::milliseconds QtTextToSpeech::stateTimeout = std::chrono::seconds(30);
QStringList QtTextToSpeech::engineOrder = {QStringLiteral("flite"), QStringLiteral("speechd")};

namespace {
// QLocale names use an underscore, voice tags a hyphen: "de_DE" becomes "de-DE".
QString qtSpeechLocaleTag(const QLocale &locale)
{
    return locale.name().replace(QLatin1Char('_'), QLatin1Char('-'));
}

// Makes tags comparable whatever their spelling: " de_DE" and "de-de" both give "de-de".
QString qtSpeechNormalized(QString tag)
{
    return tag.trimmed().replace(QLatin1Char('_'), QLatin1Char('-')).toLower();
}
// Done once the engine has been Speaking and is Ready again (stop() also ends it).
void qtSpeechFollow(const std::shared_ptr<Async::SharedOutcome<void>> &outcome, const std::shared_ptr<bool> &started,
                    const QPointer<QTextToSpeech> &engine, QTimer *deadline)
{
    // The QPointer turns null once the engine is destroyed.
    if (!engine) {
        outcome->fail(std::make_exception_ptr(PluginError(QStringLiteral("text-to-speech engine closed while speaking"))));
        return;
    }
    const QTextToSpeech::State state = engine->state();
    if (state == QTextToSpeech::Error) {
        outcome->fail(std::make_exception_ptr(PluginError(
            QStringLiteral("text-to-speech engine %1 failed: %2").arg(engine->engine(), engine->errorString()))));
    } else if (state == QTextToSpeech::Speaking || state == QTextToSpeech::Paused) {
        *started = true;
        // Starting a running QTimer restarts it with the full interval.
        deadline->start();
    } else if (*started) {
        // `started` tells this Ready, after speech, from the Ready before it.
        outcome->succeed();
    } else {
        // Not speaking yet: Ready here means that the engine has still to begin, so keep waiting
        // under the deadline.
        deadline->start();
    }
}
} // namespace

QtTextToSpeech::QtTextToSpeech() = default;

// Defined here, where QTextToSpeech is a complete type: the header only declares it, and the
// unique_ptr needs the full type to delete it.
QtTextToSpeech::~QtTextToSpeech() = default;

QTextToSpeech *QtTextToSpeech::engine()
{
    // An engine left in Error (say, no audio device at the time) is made anew, so that one
    // failure does not silence every later request.
    if (m_engine && m_engine->state() == QTextToSpeech::Error) {
        m_engine.reset();
    }
    if (!m_engine) {
        const QStringList engines = QTextToSpeech::availableEngines();
        QString name;
        // Our order decides, not the installed one: with "speechd" and "flite" both installed,
        // "flite" wins. Engines outside engineOrder are passed over, even when nothing else is
        // installed.
        for (const QString &wanted : std::as_const(engineOrder)) {
            if (engines.contains(wanted)) {
                name = wanted;
                break;
            }
        }
        if (name.isEmpty()) {
            throw PluginError(QStringLiteral("no text-to-speech engine is installed"));
        }
        m_engine = std::make_unique<QTextToSpeech>(name);
    }
    // A new engine can be in Error at once. It stays in m_engine, and the next call replaces it.
    if (m_engine->state() == QTextToSpeech::Error) {
        const QString reason = m_engine->errorString();
        throw PluginError(QStringLiteral("text-to-speech engine %1 failed: %2").arg(m_engine->engine(), reason));
    }
    return m_engine.get();
}

// Looks at m_engine directly, so asking for the name neither creates an engine nor throws.
QString QtTextToSpeech::engineName() const
{
    return m_engine ? m_engine->engine() : QString();
}

QCoro::Task<QList<SpeechVoice>> QtTextToSpeech::voices()
{
    // The loop below borrows the engine's language. Nothing is awaited before it is put back, so
    // no other call on this thread finds the engine in a passing language.
    QTextToSpeech *tts = engine();
    // The engine lists the voices of its current language only: visit every language.
    const QLocale current = tts->locale();
    const QVoice currentVoice = tts->voice();
    QList<SpeechVoice> out;
    for (const QLocale &locale : tts->availableLocales()) {
        tts->setLocale(locale);
        for (const QVoice &voice : tts->availableVoices()) {
            out.append(SpeechVoice{voice.name(), qtSpeechLocaleTag(voice.locale())});
        }
    }
    // Language first, voice second: choosing a language can change the voice.
    tts->setLocale(current);
    tts->setVoice(currentVoice);
    co_return out;
}

QCoro::Task<void> QtTextToSpeech::speak(QString text, SpeechVoice voice, double rate)
{
    QTextToSpeech *tts = engine();
    // A speak() still waiting for the old text ends as a success, not an error, when the engine
    // reports Ready.
    if (tts->state() == QTextToSpeech::Speaking) {
        tts->stop();
    }
    // The whole tag must match: "de-de" finds de_DE, plain "de" does not. With an empty or unknown
    // tag the engine keeps its present language.
    const QString wanted = qtSpeechNormalized(voice.locale);
    if (!wanted.isEmpty()) {
        for (const QLocale &locale : tts->availableLocales()) {
            if (qtSpeechNormalized(qtSpeechLocaleTag(locale)) == wanted) {
                tts->setLocale(locale);
                break;
            }
        }
    }
    // Must follow the choice of language, since only voices of the current language are listed. An
    // unknown name leaves the voice as it is.
    if (!voice.name.trimmed().isEmpty()) {
        for (const QVoice &candidate : tts->availableVoices()) {
            if (candidate.name() == voice.name.trimmed()) {
                tts->setVoice(candidate);
                break;
            }
        }
    }
    // Qt takes rates from -1 to 1, with 0 as normal speed; 1.5 becomes 1.0.
    tts->setRate(qBound(-1.0, rate, 1.0));
    // Set on each call, so an engine made anew gets the volume too.
    tts->setVolume(m_volume);

    // One waiter for the whole call. Its connections end with the call, so a state change
    // still queued afterwards can never resume a finished call.
    auto outcome = std::make_shared<Async::SharedOutcome<void>>();
    auto started = std::make_shared<bool>(false);
    // Also the context object of the three connections below: destroying it at the end of the call
    // cuts them, so the raw timer pointer in the first lambda cannot outlive the timer.
    auto deadline = std::make_unique<QTimer>();
    deadline->setSingleShot(true);
    deadline->setInterval(stateTimeout);
    QPointer<QTextToSpeech> guard(tts);
    // Connected before say(), so that a state change made inside say() is not missed.
    QObject::connect(tts, &QTextToSpeech::stateChanged, deadline.get(),
                     [outcome, started, guard, timer = deadline.get()] { qtSpeechFollow(outcome, started, guard, timer); });
    QObject::connect(tts, &QObject::destroyed, deadline.get(), [outcome] {
        outcome->fail(std::make_exception_ptr(PluginError(QStringLiteral("text-to-speech engine closed while speaking"))));
    });
    QObject::connect(deadline.get(), &QTimer::timeout, deadline.get(), [outcome] {
        outcome->fail(std::make_exception_ptr(PluginError(QStringLiteral("text-to-speech engine did not finish speaking"))));
    });
    tts->say(text);
    // Without waiting, only an error already visible after say() is reported; returning drops the
    // timer and the connections, and the speech goes on alone.
    if (!m_awaitCompletion) {
        if (tts->state() == QTextToSpeech::Error) {
            throw PluginError(QStringLiteral("text-to-speech engine %1 failed: %2").arg(tts->engine(), tts->errorString()));
        }
        co_return;
    }
    // Looks once by hand: this starts the deadline even if no state change ever comes, and catches
    // an engine already in Error.
    qtSpeechFollow(outcome, started, guard, deadline.get());
    Async::SharedOutcome<void>::Awaiter done = outcome->wait();
    co_await done;
}

// A speak() that is waiting then completes normally through the Ready state. Without an engine
// there is nothing to stop, and none is created.
void QtTextToSpeech::stop()
{
    if (m_engine && m_engine->state() == QTextToSpeech::Speaking) {
        m_engine->stop();
    }
}

void QtTextToSpeech::setAwaitSpeakCompletion(bool wait)
{
    m_awaitCompletion = wait;
}

// Kept for the next speak(); speech under way is not changed. 1.7 is stored as 1.0.
void QtTextToSpeech::setVolume(double volume)
{
    m_volume = qBound(0.0, volume, 1.0);
}

// The module's entry point, found by PluginModule when the plug-in is first used.
extern "C" Q_DECL_EXPORT Plugin *kivoCreateTextToSpeech()
{
    // The caller owns the result; PluginModule keeps it in a unique_ptr. No speech engine is made
    // until the first request.
    return new QtTextToSpeech();
}

#endif // KIVO_PLUGIN_MODULE
