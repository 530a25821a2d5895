#pragma once

#include "platform/app_export.h"

#include <QByteArray>
#include <QIODevice>
#include <QNetworkRequest>

class QNetworkAccessManager;
class QNetworkReply;

// A request body that can be read once and never rewound. The HTTP layer silently re-sends a
// request whose connection closed before any reply byte, by rewinding its body; a body that
// cannot rewind makes that repeat fail instead, so a request that may already have taken
// effect is posted exactly once.
class APP_EXPORT OneShotBody : public QIODevice
{
public:
    explicit OneShotBody(QByteArray bytes);
    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override;
    bool atEnd() const override;

    // Posts `body` once on `client`; the reply owns the body device.
    static QNetworkReply *post(QNetworkAccessManager &client, QNetworkRequest request, QByteArray body);

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_position = 0;
};
