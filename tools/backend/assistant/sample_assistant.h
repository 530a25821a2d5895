#pragma once

// The sample back end's canned assistant: one JSON request in, one deterministic reply out.
// With the header "x-ai-stream" the answer comes as NDJSON lines in chunks (progress lines,
// then the final one, then "[DONE]"); otherwise as one JSON object. The prompt picks the
// answer: "gráfico" adds a bar chart of monthly sales, "ficheiro" a CSV file, "sql" an HTML
// answer with its SQL; the commands "command select_top_perguntas" and "command clear history"
// get the sample questions and "OK". kivo_local_backend serves it on its own port; the tests
// mount it on their fake.

#include "soap_reply.h"
#include "soap_request.h"

#include <QStringList>

namespace SampleAssistant {

// `stepMs` spaces the streamed lines, so that a person sees the progress texts.
SoapReply reply(const SoapRequest &request, int stepMs = 0);

// The questions "command select_top_perguntas" offers, in order.
QStringList sampleQuestions();

} // namespace SampleAssistant
