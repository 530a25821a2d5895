/*
 * Replaces the pages behind the sale screen's commands with scripted ones laid over a given set of
 * pages. Each call first adds its name to one common order list, then its details to its own list,
 * so a test can check both the sequence across pages and what each received. Answers are taken
 * from one queue per page, first in, first out. The callbacks hold the shared State, not the
 * object, and so see answers queued later.
 */
#include "scripted_command_pages.h"

#include "platform/async/delay.h"

#include <chrono>
#include <exception>

struct ScriptedCommandPages::State
{
    std::shared_ptr<Calls> calls;
    QList<std::optional<ProdutoPos>> searchAnswers;
    QList<std::optional<QString>> scannerAnswers;
    QList<std::optional<CopyDocumentRequest>> copyAnswers;
};

namespace {

// Takes the oldest answer out of the queue. An empty queue gives nullopt, the same as a queued
// nullopt, so a page nobody scripted behaves as if it were closed without a choice.
template <typename T>
std::optional<T> next(QList<std::optional<T>> &answers)
{
    return answers.isEmpty() ? std::nullopt : answers.takeFirst();
}

} // namespace

ScriptedCommandPages::ScriptedCommandPages()
    : m_state(std::make_shared<State>())
    , m_calls(std::make_shared<Calls>())
{
    // The same Calls is reached from the callbacks through State and from calls() through the
    // object, so results show up without copying.
    m_state->calls = m_calls;
}

void ScriptedCommandPages::answerSearch(std::optional<ProdutoPos> answer)
{
    m_state->searchAnswers.append(std::move(answer));
}

void ScriptedCommandPages::answerScanner(std::optional<QString> answer)
{
    m_state->scannerAnswers.append(std::move(answer));
}

void ScriptedCommandPages::answerCopy(std::optional<CopyDocumentRequest> answer)
{
    m_state->copyAnswers.append(std::move(answer));
}

QCoro::Task<void> ScriptedCommandPages::notice(std::shared_ptr<State> state, QString title, QString text)
{
    // The order entry is written before the wait, so it reflects when a page was opened, not when
    // it answered.
    state->calls->order.append(QStringLiteral("notice"));
    state->calls->noticeTitles.append(title);
    state->calls->noticeTexts.append(text);
    co_await Async::delay(std::chrono::milliseconds(1));
}

QCoro::Task<std::optional<ProdutoPos>> ScriptedCommandPages::search(std::shared_ptr<State> state, QString entity)
{
    state->calls->order.append(QStringLiteral("search"));
    state->calls->searchEntities.append(entity);
    co_await Async::delay(std::chrono::milliseconds(1));
    co_return next(state->searchAnswers);
}

QCoro::Task<std::optional<QString>> ScriptedCommandPages::scanner(std::shared_ptr<State> state)
{
    state->calls->order.append(QStringLiteral("scanner"));
    co_await Async::delay(std::chrono::milliseconds(1));
    co_return next(state->scannerAnswers);
}

QCoro::Task<std::optional<CopyDocumentRequest>> ScriptedCommandPages::copy(std::shared_ptr<State> state,
                                                                          CopyDocumentTypesLoader loader)
{
    state->calls->order.append(QStringLiteral("copy"));
    // The dialog reads the types as it opens; their failure stays inside it.
    try {
        // The append runs only if the loader succeeds, so an opening adds to copyTypes on success
        // or to copyFailures on a std::exception, not to both. There is no delay here: how late
        // the answer comes depends on the loader.
        state->calls->copyTypes.append(co_await loader());
    } catch (const std::exception &error) {
        state->calls->copyFailures.append(QString::fromUtf8(error.what()));
    }
    // Reached after a failed load too, so a scripted answer is used up whether or not the types
    // could be read.
    co_return next(state->copyAnswers);
}

// Serves the pages that return nothing; the name is the only trace they leave.
QCoro::Task<void> ScriptedCommandPages::page(std::shared_ptr<State> state, QString name)
{
    state->calls->order.append(name);
    co_await Async::delay(std::chrono::milliseconds(1));
}

ClassicWorkspacePages ScriptedCommandPages::pages(ClassicWorkspacePages base) const
{
    const std::shared_ptr<State> state = m_state;
    // This takes over the notice of the base set, so notices are recorded here with their titles
    // and no longer reach the recorder that base came from.
    base.notice = [state](QWidget *, QString title, QString text) { return notice(state, std::move(title), std::move(text)); };
    base.articleSearchPage = [state](QWidget *, GlobalData, QString entity) { return search(state, std::move(entity)); };
    base.scannerPage = [state](QWidget *) { return scanner(state); };
    base.copyDocumentPage = [state](QWidget *, CopyDocumentTypesLoader loader) { return copy(state, std::move(loader)); };
    base.historyPage = [state](QWidget *, GlobalData) { return page(state, QStringLiteral("history")); };
    base.reportPage = [state](QWidget *, GlobalData) { return page(state, QStringLiteral("report")); };
    // Entries not assigned above stay as the caller passed them.
    return base;
}
