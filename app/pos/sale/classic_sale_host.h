#pragma once

#include "core/texts/pos_text.h"
#include "pos/models/global_data.h"
#include "pos/sale/classic_question.h"
#include "pos/sale/classic_workspace_pages.h"

#include <QCoroTask>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

class QWidget;

// The sale page as its pieces (the ticket, the customer, a close) see it: the session, the
// pages they open and what they ask of the page itself. The callbacks are the page's own: a
// piece calls them only while its guard says the page is there.
struct ClassicSaleHost
{
    using Operation = std::function<QCoro::Task<void>()>;

    QWidget *page = nullptr; // owns their dialogs; their pages find the navigator through it
    GlobalData data;
    ClassicWorkspacePages pages;
    std::function<PosText()> text;
    std::function<void()> redraw;
    std::function<void(std::exception_ptr)> showFailure;
    std::function<bool()> clearMessage; // the status line says nothing any more; true when it said something
    std::function<bool()> isBusy;
    // The page's one operation at a time: dropped while another runs.
    std::function<void(Operation)> run;
    // The same, awaited: true when the operation ran to its end.
    std::function<QCoro::Task<bool>(Operation)> runToEnd;
    // True once every queued article request finished and the caller may go on.
    std::function<QCoro::Task<bool>()> drainServerQueueForClose;
    std::function<QCoro::Task<void>()> finishEntry;
    std::function<QCoro::Task<void>(QString title, QString text)> notice;
    std::function<QCoro::Task<void>()> pendingPage;
    // True for the confirm button, false for cancel, nothing when dismissed.
    std::function<QCoro::Task<std::optional<bool>>(ClassicQuestion)> askQuestion;
};
