#pragma once

#include <QDir>
#include <QHash>
#include <QObject>
#include <QTcpServer>

class QTcpSocket;

// Listens like a network receipt printer (raw TCP, 9100 by default). Each connection is one
// ticket: once the sender closes, its bytes go to ticket-N.bin and its transcript to
// ticket-N.txt in the output folder, and one line is logged. N goes on after the highest
// number already in the folder.
class LocalPrinter : public QObject
{
    Q_OBJECT
public:
    LocalPrinter(QDir output, QObject *parent = nullptr);

    bool listen(quint16 port);
    quint16 port() const { return m_server.serverPort(); }

private Q_SLOTS:
    void accept();

private:
    void finish(QTcpSocket *socket);

    QTcpServer m_server;
    QDir m_output;
    QHash<QTcpSocket *, QByteArray> m_received;
    int m_tickets = 0;
};
