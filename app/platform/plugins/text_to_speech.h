#pragma once

#include "platform/plugins/plugin.h"

#include <QCoroTask>
#include <QList>

struct SpeechVoice
{
    QString name;
    QString locale; // language tag, e.g. "pt-PT"
};

class APP_EXPORT TextToSpeech : public Plugin
{
public:
    QString pluginName() const override { return QStringLiteral("text_to_speech"); }
    virtual QCoro::Task<QList<SpeechVoice>> voices() = 0;
    // Completes when the text has been spoken; throws PluginError when the engine fails.
    // `rate` is the speech rate between -1 (slow) and 1 (fast).
    virtual QCoro::Task<void> speak(QString text, SpeechVoice voice, double rate) = 0;
    virtual void stop() = 0;
    // For later speak() calls: complete only once the text has been spoken (true), or as
    // soon as the engine has taken it (false).
    virtual void setAwaitSpeakCompletion(bool wait) = 0;
    // For later speak() calls, from 0.0 (silent) to 1.0 (full).
    virtual void setVolume(double volume) = 0;
};
