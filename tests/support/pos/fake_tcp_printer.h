#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>

#include <memory>

class QTcpSocket;

// A network receipt printer for tests on 127.0.0.1: records each connection's bytes until
// the sender closes.
class FakeTcpPrinter : public QObject
{
    Q_OBJECT
public:
    FakeTcpPrinter();
    quint16 port() const { return m_server.serverPort(); }
    QString address() const;

    int connections = 0;
    QList<QByteArray> tickets; // one per connection the sender closed

Q_SIGNALS:
    void ticketReceived();

private:
    QTcpServer m_server;
};

// A listening socket that never accepts nor reads: with `fullBacklog` a further connection
// never completes; without, connections complete but their data is never taken.
class StalledTcpListener
{
public:
    explicit StalledTcpListener(bool fullBacklog);
    ~StalledTcpListener();
    quint16 port() const { return m_port; }

private:
    int m_fd = -1;
    quint16 m_port = 0;
    QList<int> m_fillers;
};
