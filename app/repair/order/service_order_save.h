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

// What the answer to a save of the sheet left unanswered, sent again under its id, says.
struct ServiceOrderKeptSave
{
    // The sheet as read after the answer, to show (none when unanswered or the read failed).
    std::optional<Row> record;
    // The back end turned it down in words: a refusal, said as one.
    bool refused = false;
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

// Sends a save of `repair`'s sheet left unanswered again, exactly as it went under its id, and
// settles it by the answer: applied (once), or refused in words (saved over since: its stamp is
// refused), the sheet then read to show it; unanswered, it stays kept and is offered as it went.
QCoro::Task<ServiceOrderKeptSave> decideKept(QuenzorService *service, QuenzorSession session, QString repair);

// Sends the held save again if it is of this repair, then the sheet as edited since under an
// id of its own; without one, the sheet under a new id.
QCoro::Task<ServiceOrderSaveOutcome> send(ServiceOrderSaveRequest request);

} // namespace ServiceOrderSave
