#pragma once

// The head of one HTTP request as the sample back end's listener reads it from the bytes
// received so far: start line, header fields and the announced body length.

#include <QByteArray>
#include <QList>

#include <utility>

struct HttpRequestHead
{
    enum class State {
        Incomplete,   // the blank line ending the head has not arrived yet
        Complete,     // head read; the body is `length` bytes from `bodyStart`
        HeadTooLarge, // no end of the head within maximumHeadBytes
        BodyTooLarge, // the announced body is over the caller's bound
    };

    static constexpr qsizetype maximumHeadBytes = 64 * 1024;

    State state = State::Incomplete;
    QByteArray method;
    QByteArray path;
    QList<std::pair<QByteArray, QByteArray>> headers; // names as sent
    qsizetype bodyStart = 0;
    qsizetype length = 0;

    // Reads the head at the start of `received`; a body over `maximumBodyBytes` is refused.
    static HttpRequestHead read(const QByteArray &received, qsizetype maximumBodyBytes);
    // Whether `received` holds the whole body too.
    bool hasBody(const QByteArray &received) const
    {
        return state == State::Complete && received.size() - bodyStart >= length;
    }
};
