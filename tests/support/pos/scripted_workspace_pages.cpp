/*
 * Supplies the sale workspace with pages that record their calls and finish after a
 * one-millisecond wait. Calls go both to a list per page and to a common order list, which shows
 * how the pages interleaved. Only the position page gives an answer, taken from a queue. The
 * callbacks share State with the object, so answers may be added after pages() was called.
 */
#include "scripted_workspace_pages.h"

#include "platform/async/delay.h"

#include <chrono>

struct ScriptedWorkspacePages::State
{
    std::shared_ptr<Calls> calls;
    QList<std::optional<QString>> positionAnswers;
};

ScriptedWorkspacePages::ScriptedWorkspacePages()
    : m_state(std::make_shared<State>())
    , m_calls(std::make_shared<Calls>())
{
    // Both pointers lead to one Calls: the callbacks write through State while calls() reads
    // through the object.
    m_state->calls = m_calls;
}

void ScriptedWorkspacePages::answerPosition(std::optional<QString> answer)
{
    m_state->positionAnswers.append(std::move(answer));
}

QCoro::Task<std::optional<QString>> ScriptedWorkspacePages::position(std::shared_ptr<State> state,
                                                                     ClassicPositionRequest request)
{
    state->calls->positions.append(request);
    state->calls->order.append(QStringLiteral("position"));
    co_await Async::delay(std::chrono::milliseconds(1));
    // Each opening uses up one answer; a queued nullopt acts like an empty queue, as no position
    // chosen.
    co_return state->positionAnswers.isEmpty() ? std::nullopt : state->positionAnswers.takeFirst();
}

QCoro::Task<void> ScriptedWorkspacePages::review(std::shared_ptr<State> state, ClassicEntryReviewRequest request)
{
    state->calls->reviews.append(request);
    state->calls->order.append(QStringLiteral("review"));
    co_await Async::delay(std::chrono::milliseconds(1));
}

QCoro::Task<void> ScriptedWorkspacePages::notice(std::shared_ptr<State> state, QString text)
{
    state->calls->notices.append(text);
    state->calls->order.append(QStringLiteral("notice"));
    co_await Async::delay(std::chrono::milliseconds(1));
}

ClassicWorkspacePages ScriptedWorkspacePages::pages(bool withReview) const
{
    ClassicWorkspacePages pages;
    const std::shared_ptr<State> state = m_state;
    pages.choosePosition = [state](QWidget *, ClassicPositionRequest request) { return position(state, std::move(request)); };
    // Left unset, reviewEntry is an empty entry, which lets a test run the workspace without that
    // page.
    if (withReview) {
        pages.reviewEntry = [state](QWidget *, ClassicEntryReviewRequest request) { return review(state, std::move(request)); };
    }
    // The title is dropped; only the text is recorded.
    pages.notice = [state](QWidget *, QString, QString text) { return notice(state, std::move(text)); };
    return pages;
}
