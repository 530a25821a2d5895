#pragma once

#include "platform/plugins/text_to_speech.h"

#include <QStringList>

#include <chrono>
#include <memory>

class QTextToSpeech;

// Text to speech through Qt TextToSpeech. The in-process "flite" engine is chosen by name
// (the order of the installed engines varies between runs), else "speechd".
class APP_EXPORT QtTextToSpeech : public TextToSpeech
{
public:
    QtTextToSpeech();
    ~QtTextToSpeech() override;

    QCoro::Task<QList<SpeechVoice>> voices() override;
    QCoro::Task<void> speak(QString text, SpeechVoice voice, double rate) override;
    void stop() override;
    void setAwaitSpeakCompletion(bool wait) override;
    void setVolume(double volume) override;

    // Name of the engine in use ("flite", "speechd"), or empty before the first use or
    // when none is installed.
    QString engineName() const;

    // Longest wait for the engine's next state change while speaking.
    static std::chrono::milliseconds stateTimeout;
    // Qt speech engines to use, the first one installed wins (tests put their own first).
    static QStringList engineOrder;

private:
    QTextToSpeech *engine();

    std::unique_ptr<QTextToSpeech> m_engine;
    bool m_awaitCompletion = true;
    double m_volume = 1.0;
};
