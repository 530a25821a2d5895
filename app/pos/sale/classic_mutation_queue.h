#pragma once

#include "platform/app_export.h"
#include "platform/async/shared_outcome.h"
#include "pos/sale/classic_pending_mutation.h"

#include <QCoroTask>
#include <QObject>

#include <deque>
#include <exception>
#include <functional>
#include <memory>

// The article requests of the sale workspace: a FIFO served by one coroutine, so requests
// leave in tap order, each after the previous one finished, and a failure never stops the
// ones behind it. Taps never wait for it.
class APP_EXPORT ClassicMutationQueue : public QObject
{
    Q_OBJECT
public:
    using Sender = std::function<QCoro::Task<void>(ClassicPendingMutation)>;
    // Told of each request's end: its error, or null when it went through.
    using FailureHandler = std::function<void(std::exception_ptr)>;
    // Completes with true once the requests queued before it finished; false when the queue
    // went away first.
    using Marker = std::shared_ptr<Async::SharedOutcome<bool>>;

    ClassicMutationQueue(Sender sender, FailureHandler onFailure, QObject *parent = nullptr);
    ~ClassicMutationQueue() override;

    void enqueue(ClassicPendingMutation mutation);
    int pending() const { return m_pending; }
    // The marker of the last request queued so far.
    Marker tail() const { return m_tail; }

Q_SIGNALS:
    // A request finished (sent, answered or failed) and none is left.
    void idle();

private:
    struct Item
    {
        ClassicPendingMutation mutation;
        Marker done;
    };
    QCoro::Task<void> serve();

    Sender m_sender;
    FailureHandler m_onFailure;
    std::deque<Item> m_items;
    Marker m_tail;
    int m_pending = 0;
    bool m_serving = false;
};
