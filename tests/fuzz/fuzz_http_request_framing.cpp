// The sample back end's listener putting a request together from the pieces a connection
// delivers. The first byte gives the number of cuts, the next ones where they fall; the rest
// is what the client sent. However it is cut, the request reads the same as sent whole.
#include "fuzz_input.h"

#include "http_request_framing.h"

namespace {
constexpr qsizetype framingBodyBound = 2048;

bool sameSoapNode(const SoapNode &a, const SoapNode &b)
{
    if (a.name != b.name || a.attributes != b.attributes || a.text != b.text || a.children.size() != b.children.size()) {
        return false;
    }
    for (qsizetype i = 0; i < a.children.size(); ++i) {
        if (!sameSoapNode(a.children.at(i), b.children.at(i))) {
            return false;
        }
    }
    return true;
}

bool sameFraming(const HttpRequestFraming &a, const HttpRequestFraming &b)
{
    if (a.state() != b.state() || a.refusalStatus() != b.refusalStatus() || a.refusalText() != b.refusalText()) {
        return false;
    }
    const SoapRequest &x = a.request();
    const SoapRequest &y = b.request();
    return x.method == y.method && x.path == y.path && x.headers == y.headers && x.body == y.body
        && x.operation == y.operation && x.action == y.action && x.version == y.version && x.session == y.session
        && x.comId == y.comId && x.wellFormed == y.wellFormed && sameSoapNode(x.job, y.job);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    const qsizetype cuts = std::min<qsizetype>(data[0] % 8, qsizetype(size) - 1);
    const QByteArray sent(reinterpret_cast<const char *>(data + 1 + cuts), qsizetype(size) - 1 - cuts);

    HttpRequestFraming whole(framingBodyBound);
    whole.add(sent);
    HttpRequestFraming pieces(framingBodyBound);
    qsizetype at = 0;
    for (qsizetype i = 0; i < cuts; ++i) {
        // Each cut byte is the length of the next piece, so empty pieces come too.
        const qsizetype length = std::min<qsizetype>(data[1 + i], sent.size() - at);
        pieces.add(sent.mid(at, length));
        at += length;
    }
    pieces.add(sent.mid(at));
    FuzzInput::require(sameFraming(whole, pieces), "a request read in pieces reads the same as whole");

    if (whole.state() == HttpRequestFraming::State::Whole) {
        FuzzInput::require(whole.request().body.size() <= framingBodyBound, "the body stays in its bound");
    }
    if (whole.state() == HttpRequestFraming::State::Refused) {
        FuzzInput::require(whole.refusalStatus() == 400 || whole.refusalStatus() == 413, "a refusal says why");
    }
    // Once whole or refused, more bytes change nothing.
    if (whole.state() != HttpRequestFraming::State::Waiting) {
        HttpRequestFraming more(framingBodyBound);
        more.add(sent);
        more.add("POST / HTTP/1.1\r\nContent-Length: 0\r\n\r\n");
        FuzzInput::require(sameFraming(whole, more), "bytes after the request are not read");
    }
    return 0;
}
