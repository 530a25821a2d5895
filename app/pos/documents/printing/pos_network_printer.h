#pragma once

#include "platform/app_export.h"

#include <QByteArray>
#include <QString>

#include <QCoroTask>

#include <chrono>

// Raw TCP delivery of a ticket to a network thermal printer. No state between writes.
class APP_EXPORT PosNetworkPrinter
{
public:
    static constexpr quint16 defaultPort = 9100;
    // The ui table's key of the refusal of an address that is none.
    static inline const QString invalidAddressKey = QStringLiteral("printerAddressInvalid");

    struct Endpoint
    {
        QString host;
        quint16 port = defaultPort;
        bool operator==(const Endpoint &other) const = default;
    };

    // "IP", "IP:port", a host name or "[v6]:port"; throws a keyed FormatError for anything else
    // (user information, a path, a query, a port outside 1-65535).
    static Endpoint parseAddress(const QString &address);

    // Connects, sends everything, waits until the printer has acknowledged every byte and
    // closes, each step within timeLimit(); the socket is released in every case and only
    // then a failure is raised.
    static QCoro::Task<void> write(QString address, QByteArray bytes);

    static std::chrono::milliseconds timeLimit();
    // Tests shorten the 8 s limits; a zero duration restores them.
    static void setTimeLimitForTesting(std::chrono::milliseconds limit);
};
