/*
 * Serves a byte array front to back through QIODevice while a position counter only moves forward,
 * and posts it with its length announced.
 */
#include "platform/data/one_shot_body.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <cstring>

OneShotBody::OneShotBody(QByteArray bytes)
    : m_bytes(std::move(bytes))
{
    open(QIODevice::ReadOnly);
}

qint64 OneShotBody::bytesAvailable() const
{
    return m_bytes.size() - m_position + QIODevice::bytesAvailable();
}

bool OneShotBody::atEnd() const
{
    return m_position >= m_bytes.size() && QIODevice::bytesAvailable() == 0;
}

qint64 OneShotBody::readData(char *data, qint64 maxSize)
{
    const qint64 count = qMin(maxSize, m_bytes.size() - m_position);
    if (count <= 0) {
        // At the end -1 says nothing more will come; 0 answers a request for no bytes while some
        // remain.
        return m_position >= m_bytes.size() ? -1 : 0;
    }
    std::memcpy(data, m_bytes.constData() + m_position, size_t(count));
    m_position += count;
    return count;
}

QNetworkReply *OneShotBody::post(QNetworkAccessManager &client, QNetworkRequest request, QByteArray body)
{
    // A sequential device cannot tell the client its size, so the length is set before the bytes
    // move into it.
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    // By default the client buffers a sequential body, and that copy could be rewound.
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    auto *upload = new OneShotBody(std::move(body));
    QNetworkReply *reply = client.post(request, upload);
    upload->setParent(reply);
    return reply;
}
