/*
 * Merges three reply signals into one wake-up per arm(), with a timer that runs only after
 * restart().
 */
#include "assistant/client/jq_ai_reply_watcher.h"

JqAiReplyWatcher::JqAiReplyWatcher(QNetworkReply *reply)
    : m_reply(reply)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // Set before abort(), which emits finished at once, so the woken reader already sees
        // expired().
        m_expired = true;
        if (m_reply) {
            m_reply->abort();
        }
    });
    connect(reply, &QNetworkReply::metaDataChanged, this, &JqAiReplyWatcher::notify);
    connect(reply, &QNetworkReply::readyRead, this, &JqAiReplyWatcher::notify);
    connect(reply, &QNetworkReply::finished, this, &JqAiReplyWatcher::notify);
}

void JqAiReplyWatcher::notify()
{
    if (m_armed) {
        // Cleared before emitting, so a slot may arm again.
        m_armed = false;
        Q_EMIT progressed();
    }
}

void JqAiReplyWatcher::restart(std::chrono::milliseconds limit)
{
    m_timer.start(limit);
}
