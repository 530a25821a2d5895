#pragma once

// The pages the sale screen's commands open, scripted: the article search, the scanner, the
// copy dialog, the history and the reports, and notices with their titles. Each records its
// call and answers from its queue (nothing when the queue is empty) on a later turn of the
// event loop. It fills in a set of pages made elsewhere (ScriptedWorkspacePages).

#include "pos/sale/classic_workspace_pages.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class ScriptedCommandPages
{
public:
    struct Calls
    {
        QStringList order; // "search", "scanner", "copy", "history", "report", "notice"
        QStringList noticeTitles;
        QStringList noticeTexts;
        QStringList searchEntities; // the customer code each search was given
        // The copy dialog's types as its loader read them, or the loader's failure text.
        QList<CopyDocumentTypes> copyTypes;
        QStringList copyFailures;
    };

    ScriptedCommandPages();

    void answerSearch(std::optional<ProdutoPos> answer);
    void answerScanner(std::optional<QString> answer);
    void answerCopy(std::optional<CopyDocumentRequest> answer);
    const Calls &calls() const { return *m_calls; }
    // `base` with the command pages and the notice replaced by these.
    ClassicWorkspacePages pages(ClassicWorkspacePages base) const;

private:
    struct State;
    static QCoro::Task<void> notice(std::shared_ptr<State> state, QString title, QString text);
    static QCoro::Task<std::optional<ProdutoPos>> search(std::shared_ptr<State> state, QString entity);
    static QCoro::Task<std::optional<QString>> scanner(std::shared_ptr<State> state);
    static QCoro::Task<std::optional<CopyDocumentRequest>> copy(std::shared_ptr<State> state,
                                                               CopyDocumentTypesLoader loader);
    static QCoro::Task<void> page(std::shared_ptr<State> state, QString name);

    std::shared_ptr<State> m_state;
    std::shared_ptr<Calls> m_calls;
};
