/*
 * Speaks through an engine in a plug-in module, while settings and stop() never cause it to load.
 * Settings are remembered here, and engine() replays them when voices() or speak() first brings
 * the module in.
 */
#include "platform/plugins/lazy_text_to_speech.h"

LazyTextToSpeech::LazyTextToSpeech()
    : m_module(QStringLiteral("kivo_speech"), QByteArrayLiteral("kivoCreateTextToSpeech"),
               QStringLiteral("Text to speech is not available on this system"))
{
}

TextToSpeech &LazyTextToSpeech::engine()
{
    // Has to be read before get(), which loads the module; afterwards the first use could no
    // longer be told apart.
    const bool first = !m_module.isLoaded();
    TextToSpeech &speech = m_module.get<TextToSpeech>();
    if (first) {
        // A setting nobody made stays empty and is not sent, leaving the engine its own default.
        if (m_awaitCompletion) {
            speech.setAwaitSpeakCompletion(*m_awaitCompletion);
        }
        if (m_volume) {
            speech.setVolume(*m_volume);
        }
    }
    return speech;
}

QCoro::Task<QList<SpeechVoice>> LazyTextToSpeech::voices()
{
    co_return co_await engine().voices();
}

QCoro::Task<void> LazyTextToSpeech::speak(QString text, SpeechVoice voice, double rate)
{
    co_await engine().speak(std::move(text), std::move(voice), rate);
}

void LazyTextToSpeech::stop()
{
    // Nothing can be speaking before the module is loaded.
    if (m_module.isLoaded()) {
        m_module.get<TextToSpeech>().stop();
    }
}

void LazyTextToSpeech::setAwaitSpeakCompletion(bool wait)
{
    m_awaitCompletion = wait;
    if (m_module.isLoaded()) {
        m_module.get<TextToSpeech>().setAwaitSpeakCompletion(wait);
    }
}

void LazyTextToSpeech::setVolume(double volume)
{
    m_volume = volume;
    if (m_module.isLoaded()) {
        m_module.get<TextToSpeech>().setVolume(volume);
    }
}
