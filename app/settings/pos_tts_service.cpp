/*
 * Configures the caller's speech engine without suspending, so its settings apply at once.
 */
#include "settings/pos_tts_service.h"

#include "platform/plugins/text_to_speech.h"

QCoro::Task<void> PosTtsService::prepare(TextToSpeech *engine)
{
    engine->setAwaitSpeakCompletion(true);
    engine->setVolume(1.0);
    co_return;
}
