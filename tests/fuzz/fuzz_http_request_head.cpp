// The sample back end's listener reading the head of a request from whatever a client sent.
#include "fuzz_input.h"

#include "http_request_head.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray received(reinterpret_cast<const char *>(data), qsizetype(size));
    constexpr qsizetype bodyBound = 4096;
    const HttpRequestHead head = HttpRequestHead::read(received, bodyBound);
    if (head.state == HttpRequestHead::State::Complete) {
        FuzzInput::require(head.length >= 0 && head.length <= bodyBound, "the body length stays in its bound");
        FuzzInput::require(head.bodyStart >= 4 && head.bodyStart <= received.size(), "the body starts inside");
        FuzzInput::require(head.bodyStart <= HttpRequestHead::maximumHeadBytes + 4, "the head stays in its bound");
    }
    // More bytes never make a finished head unfinished.
    const HttpRequestHead longer = HttpRequestHead::read(received + "\r\n\r\nmore", bodyBound);
    FuzzInput::require(head.state == HttpRequestHead::State::Incomplete || longer.state == head.state,
                       "a head once read stays read");
    return 0;
}
