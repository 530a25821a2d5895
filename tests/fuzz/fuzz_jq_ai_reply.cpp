// The assistant's reply readers: the streamed line splitter (bytes cut where the first input
// byte says), the stream's line reading, and the whole-reply reader.
#include "fuzz_input.h"

#include "assistant/client/jq_ai_exception.h"
#include "assistant/client/jq_ai_line_reader.h"
#include "assistant/client/jq_ai_response.h"
#include "assistant/client/jq_ai_stream_reader.h"
#include "platform/errors/format_error.h"

#include <QByteArrayView>

// Feeds the input in pieces to the line splitter, passes the collected lines in order to one
// stream reader, and asks that reader for its response at the end. The whole input, first byte
// included, then goes to the whole-reply reader, whatever the stream made of it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    // Gives 1 to 16: a first byte of 15 gives 16, and 16 gives 1 again. It is never zero, which
    // would keep the loop below from ending.
    const qsizetype step = 1 + data[0] % 16;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    try {
        JqAiLineReader lines;
        JqAiStreamReader stream;
        QStringList all;
        for (qsizetype at = 0; at < bytes.size(); at += step) {
            all += lines.feed(bytes.sliced(at, qMin(step, bytes.size() - at)));
        }
        // Collects what is still held after the last piece, such as a line without a line end.
        all += lines.finish();
        for (const QString &line : all) {
            FuzzInput::require(!line.contains(QLatin1Char('\n')) && !line.contains(QLatin1Char('\r')),
                               "a line holds no line end");
            const std::optional<QString> progress = stream.readLine(line);
            FuzzInput::require(!progress || !progress->isEmpty(), "a progress text is never empty");
        }
        try {
            (void)stream.response();
        } catch (const JqAiException &) {
        }
    } catch (const FormatError &) {
    }
    try {
        (void)JqAiResponse::fromBody(FuzzInput::text(data, size));
    } catch (const JqAiException &) {
    }
    return 0;
}
