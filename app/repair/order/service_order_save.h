#pragma once

#include "core/client/quenzor_session.h"
#include "platform/data/row.h"
#include "repair/order/service_order_draft.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

class QuenzorService;

// A save of the sheet as it went ("Order.Save"): left unanswered, "Guardar" sends it again
// exactly so, under its id.
struct ServiceOrderSentSave
{
    QString repair;
    Row fields;
    QString comId;
};

struct ServiceOrderSaveRequest
{
    QuenzorService *service = nullptr; // outlives the screen
    QuenzorSession session;
    QString repair;
    // The sheet as it is now.
    Row fields;
    // The sheet's change stamp as read (null when the back end gives none): the save carries it,
    // so one made over an older sheet is refused instead of laid over a later save.
    QString stamp;
    // The save left unanswered earlier, if any: it goes first, as it went.
    std::optional<ServiceOrderSentSave> held;
    // The sends stop once it is gone.
    QPointer<QObject> screen;
    // After each answered send, while the screen is still shown.
    std::function<void()> answered;
};

struct ServiceOrderSaveOutcome
{
    // Empty when every send was answered.
    std::exception_ptr failure;
    // The failed send may have been applied.
    bool unanswered = false;
    // The failed send, as it went.
    std::optional<ServiceOrderSentSave> sent;
    // The sheet as edited since was still to follow the failed send.
    bool editFollows = false;
    // Why the failed send is not kept on disk; empty when it is.
    QString notKept;
    // The sheet's stamp after the last answered send (null when none came back).
    QString stamp;
};

// What a save of the sheet left unanswered is, once the sheet is read again.
struct ServiceOrderKeptSave
{
    // The save that "Guardar" confirms as it went, when it may still be applied as itself.
    std::optional<ServiceOrderSentSave> held;
    // The sheet shows the held save's values: nobody saved the sheet since it went.
    bool showSent = false;
    // What the clerk is told; empty when nothing was kept.
    QString sentence;
};

// The sheet's save, applied once: each send is kept in the order sheet's rows of the outbox
// before it goes and settled by its answer, so that one left unanswered outlives the screen and
// a restart, on its repair's sheet.
namespace ServiceOrderSave {

// The save of `repair`'s sheet left unanswered by an earlier screen or run, if any.
std::optional<ServiceOrderSentSave> kept(QuenzorService *service, const QuenzorSession &session,
                                         const QString &repair);

// Shows on the draft the sheet as a kept save sent it: what "Guardar" would send again.
void showKept(ServiceOrderDraft &draft, const Row &fields);

// Decides a save of `repair`'s sheet left unanswered, against `record` (the sheet as just read):
// found there, it is settled; not there and the sheet unchanged since, it is offered as itself
// with today's values beside it; saved over by someone else since, it is let go and its values
// are offered in words, never sent over that later save.
QCoro::Task<ServiceOrderKeptSave> decideKept(QuenzorService *service, QuenzorSession session, QString repair,
                                             Row record);

// Sends the held save again if it is of this repair, then the sheet as edited since under an
// id of its own; without one, the sheet under a new id.
QCoro::Task<ServiceOrderSaveOutcome> send(ServiceOrderSaveRequest request);

} // namespace ServiceOrderSave
