#pragma once

#include <QString>

// A speech engine for Qt TextToSpeech, built into the tests that use it: our own speech
// plug-in drives it through QTextToSpeech exactly as it drives flite, while the test decides
// whether it plays or fails. Its state changes arrive from the event loop, as a real engine's
// do, and a failing one repeats its error late, after the request that caused it has ended.
namespace FakeSpeechEngine {

enum class Behaviour { plays, fails };

// The engine name to ask QTextToSpeech for.
QString name();
void setBehaviour(Behaviour behaviour);
// Texts handed to every engine made since the last reset.
int sayCount();
// Engines made since the last reset (a failed engine is made anew by our plug-in).
int enginesMade();
// State changes still to come from live engines; 0 once every late signal has been sent.
int pendingSteps();
void reset();

} // namespace FakeSpeechEngine
