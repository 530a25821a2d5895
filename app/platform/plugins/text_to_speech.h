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
};
