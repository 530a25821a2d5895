#pragma once

// A stand-in for the pages the sale workspace opens: records every call and answers from a
// queue. Pages answer on a later turn of the event loop, as a real page would.

#include "pos/sale/classic_workspace_pages.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class ScriptedWorkspacePages
{
public:
    struct Calls
    {
        QList<ClassicPositionRequest> positions;
        QList<ClassicEntryReviewRequest> reviews;
        QStringList notices;
        QStringList order; // "position", "review", "notice"
    };

    ScriptedWorkspacePages();

    // The selector's answers, in order; nothing when the queue is empty.
    void answerPosition(std::optional<QString> answer);
    const Calls &calls() const { return *m_calls; }
    // The entries; `withReview` false leaves the review entry empty.
    ClassicWorkspacePages pages(bool withReview = true) const;

private:
    struct State;
    static QCoro::Task<std::optional<QString>> position(std::shared_ptr<State> state, ClassicPositionRequest request);
    static QCoro::Task<void> review(std::shared_ptr<State> state, ClassicEntryReviewRequest request);
    static QCoro::Task<void> notice(std::shared_ptr<State> state, QString text);

    std::shared_ptr<State> m_state;
    std::shared_ptr<Calls> m_calls;
};
