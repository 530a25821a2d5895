#pragma once

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>

// Wakes a reading coroutine on any news of a reply (headers, bytes, end), and aborts the reply
// when the current limit passes first. `progressed` fires once per arm(): an awaiter resumes
// through a queued call, and a second queued call would find its awaiter gone.
class JqAiReplyWatcher : public QObject
{
    Q_OBJECT
public:
    explicit JqAiReplyWatcher(QNetworkReply *reply);

    // A new limit from now on, replacing the running one.
    void restart(std::chrono::milliseconds limit);
    bool expired() const { return m_expired; }
    // Lets the next news of the reply emit progressed (once).
    void arm() { m_armed = true; }

Q_SIGNALS:
    void progressed();

private:
    void notify();

    QPointer<QNetworkReply> m_reply;
    QTimer m_timer;
    bool m_expired = false;
    bool m_armed = false;
};
