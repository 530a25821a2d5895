/*
 * Builds one HTTP request from pieces of any size. The caller feeds add() while the state is
 * Waiting; it ends as Whole, with the request parsed, or as Refused, with a status and text to
 * answer. Once ended, further pieces are ignored and room() is 0.
 */
#include "http_request_framing.h"

HttpRequestFraming::HttpRequestFraming(qsizetype maximumBodyBytes)
    : m_maximumBodyBytes(maximumBodyBytes)
{
}

qsizetype HttpRequestFraming::room() const
{
    if (m_state != State::Waiting) {
        return 0;
    }
    if (m_discardLeft > 0) {
        return m_discardLeft;
    }
    // The most that may still be held: the largest head, the largest body and the four bytes of
    // the blank line. add() cuts a longer piece to this, so read no more than room() at a time.
    return qMax<qsizetype>(0, HttpRequestHead::maximumHeadBytes + m_maximumBodyBytes + 4 - m_received.size());
}

HttpRequestFraming::State HttpRequestFraming::add(const QByteArray &piece)
{
    if (m_state != State::Waiting) {
        return m_state;
    }
    if (m_discardLeft > 0) {
        m_discardLeft -= qMin(m_discardLeft, piece.size());
        if (m_discardLeft == 0) {
            refuse(413, "request too large");
        }
        return m_state;
    }
    // The search resumes three bytes before the new piece, as the four-byte blank line may be
    // split between two pieces.
    const qsizetype before = m_received.size();
    m_received += piece.left(room());
    if (m_head.state != HttpRequestHead::State::Complete) {
        // The head is read once its blank line is in, or once it is too long to have one: a
        // client sending a byte at a time costs its length, not its square.
        if (m_received.indexOf("\r\n\r\n", qMax<qsizetype>(0, before - 3)) < 0
            && m_received.size() <= HttpRequestHead::maximumHeadBytes) {
            return m_state;
        }
        m_head = HttpRequestHead::read(m_received, m_maximumBodyBytes);
        switch (m_head.state) {
        case HttpRequestHead::State::Incomplete:
            return m_state;
        case HttpRequestHead::State::HeadTooLarge:
            refuse(400, "header too large");
            return m_state;
        case HttpRequestHead::State::BodyTooLarge: {
            const qsizetype inAlready = qMax<qsizetype>(0, m_received.size() - m_head.bodyStart);
            const bool readable = m_head.bodyStart > 0 && m_head.length > 0 && m_head.length <= discardCap();
            if (readable && inAlready < m_head.length) {
                // The refusal waits until the rest of the body has come in, counted but not
                // stored: of 1000 declared bytes with 200 here, 800 remain. A length over
                // discardCap() is refused at once.
                m_discardLeft = m_head.length - inAlready;
                m_received.clear();
                return m_state;
            }
            refuse(413, "request too large");
            return m_state;
        }
        case HttpRequestHead::State::Complete:
            break;
        }
    }
    if (!m_head.hasBody(m_received)) {
        return m_state;
    }
    m_request.method = m_head.method;
    m_request.path = m_head.path;
    m_request.headers = m_head.headers;
    // Takes exactly the declared length, so bytes after the body do not enter the request.
    m_request.body = m_received.mid(m_head.bodyStart, m_head.length);
    m_received.clear();
    m_request.parseBody();
    m_state = State::Whole;
    return m_state;
}

void HttpRequestFraming::refuse(int status, const QByteArray &text)
{
    m_received.clear();
    m_refusalStatus = status;
    m_refusalText = text;
    m_state = State::Refused;
}
