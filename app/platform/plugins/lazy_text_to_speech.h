#pragma once

#include "platform/plugins/plugin_module.h"
#include "platform/plugins/text_to_speech.h"

#include <optional>

// Speech from the TextToSpeech module, loaded when the first text is spoken or the voices are
// asked for. Settings made before keep until then.
class APP_EXPORT LazyTextToSpeech : public TextToSpeech
{
public:
    LazyTextToSpeech();
    QCoro::Task<QList<SpeechVoice>> voices() override;
    QCoro::Task<void> speak(QString text, SpeechVoice voice, double rate) override;
    void stop() override;
    void setAwaitSpeakCompletion(bool wait) override;
    void setVolume(double volume) override;
    PluginModule &module() { return m_module; }

private:
    TextToSpeech &engine();

    PluginModule m_module;
    std::optional<bool> m_awaitCompletion;
    std::optional<double> m_volume;
};
