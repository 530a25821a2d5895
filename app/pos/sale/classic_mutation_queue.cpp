/*
 * Sends queued requests one at a time: enqueue() starts serve() if it is not running, and serve()
 * takes items from the front until none is left. The pending count includes the request under way.
 */
#include "pos/sale/classic_mutation_queue.h"

#include "platform/ui/task_runner.h"

#include <QPointer>

ClassicMutationQueue::ClassicMutationQueue(Sender sender, FailureHandler onFailure, QObject *parent)
    : QObject(parent)
    , m_sender(std::move(sender))
    , m_onFailure(std::move(onFailure))
    , m_tail(std::make_shared<Async::SharedOutcome<bool>>())
{
    // Nothing is queued yet, so whoever waits for the first tail must not be held up.
    m_tail->succeed(true);
}

ClassicMutationQueue::~ClassicMutationQueue()
{
    // Whoever waits for a request that will never leave hears it, and ends quietly.
    for (Item &item : m_items) {
        item.done->succeed(false);
    }
}

void ClassicMutationQueue::enqueue(ClassicPendingMutation mutation)
{
    ++m_pending;
    m_tail = std::make_shared<Async::SharedOutcome<bool>>();
    m_items.push_back({std::move(mutation), m_tail});
    if (!m_serving) {
        m_serving = true;
        TaskRunner::run(this, serve());
    }
}

QCoro::Task<void> ClassicMutationQueue::serve()
{
    QPointer<ClassicMutationQueue> self(this);
    while (!m_items.empty()) {
        Item item = std::move(m_items.front());
        m_items.pop_front();
        // The queue may be destroyed during the wait; the local sender and item stay valid.
        const Sender sender = m_sender;
        std::exception_ptr error;
        try {
            co_await sender(item.mutation);
        } catch (...) {
            error = std::current_exception();
        }
        // Comes before the check on `self`, so waiters hear of the end even when the queue is
        // gone.
        item.done->succeed(true);
        if (!self) {
            co_return;
        }
        if (m_onFailure) {
            m_onFailure(error);
        }
        if (m_pending > 0) {
            --m_pending;
        }
        if (m_pending == 0) {
            Q_EMIT idle();
        }
    }
    m_serving = false;
}
