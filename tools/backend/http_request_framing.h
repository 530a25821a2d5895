#pragma once

// One connection's request as its bytes arrive: kept until the head and the whole body are in,
// or refused (head or body too large). However the bytes are cut, the request read is the same.
// A body announced over the bound is read to its end and dropped (up to a cap) before the
// refusal, so a client still uploading reads the 413 instead of a cut connection.

#include "http_request_head.h"
#include "soap_request.h"

#include <QByteArray>

class HttpRequestFraming
{
public:
    enum class State {
        Waiting, // more bytes are needed
        Whole,   // request() is read, its body parsed
        Refused, // refusalStatus() and refusalText() say why
    };

    explicit HttpRequestFraming(qsizetype maximumBodyBytes = 0);

    // A body over the bound but within this many bytes is read and dropped before the refusal;
    // a larger one is refused at once.
    qsizetype discardCap() const { return qMax<qsizetype>(4 * m_maximumBodyBytes, 1024 * 1024); }

    // Takes the next bytes received; bytes past the largest request, or after the request is
    // whole or refused, are dropped.
    State add(const QByteArray &piece);
    State state() const { return m_state; }
    // How many more bytes it may take.
    qsizetype room() const;
    const SoapRequest &request() const { return m_request; }
    int refusalStatus() const { return m_refusalStatus; }
    const QByteArray &refusalText() const { return m_refusalText; }

private:
    void refuse(int status, const QByteArray &text);

    qsizetype m_maximumBodyBytes = 0;
    qsizetype m_discardLeft = 0; // body bytes still to drop before the 413 goes
    QByteArray m_received;
    HttpRequestHead m_head; // read once its blank line is in
    State m_state = State::Waiting;
    SoapRequest m_request;
    int m_refusalStatus = 0;
    QByteArray m_refusalText;
};
