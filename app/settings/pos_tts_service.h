#pragma once

#include "platform/app_export.h"

#include <QCoroTask>

class TextToSpeech;

// Readies the speech engine before a spoken sample.
class APP_EXPORT PosTtsService
{
public:
    // Every later speak request waits until the speech has ended; then the volume is set to
    // 1.0. Set whatever the engine did before, so a sample is never cut short or quiet.
    static QCoro::Task<void> prepare(TextToSpeech *engine);
};
