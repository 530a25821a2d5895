// The local printer's reading of whatever bytes reach its socket.
#include "fuzz_input.h"

#include "esc_pos_transcript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList lines = EscPosTranscript::decode(bytes);
    qsizetype written = 0;
    for (const QString &line : lines) {
        written += line.size();
    }
    // Each byte is shown as at most one tag or one escaped byte: the log cannot blow up.
    FuzzInput::require(written <= 64 * qsizetype(size) + 64, "the transcript grows with the input, no faster");
    FuzzInput::require(lines.size() <= qsizetype(size) + 1, "no more lines than bytes");
    FuzzInput::require(EscPosTranscript::decode(bytes) == lines, "the same bytes read the same");
    return 0;
}
