#pragma once

// The clerk's hands and eyes for the clerk's day: each write through the screen or editor a clerk
// would use (the office's editors, the board, the agenda's editor, the service form and the debt
// view's receipt), the fault each meets, and what the back end's database holds of them.

#include "core/client/quenzor_service.h"
#include "office/finance/debts/debt_receipt_view.h"
#include "office/finance/debts/receipt_dialog.h"
#include "office/shell/office_record_rows.h"
#include "office/shell/workspace_screen.h"
#include "repair/agenda/agenda_editor.h"
#include "repair/board/kanban_screen_state.h"
#include "repair/records/kivo_contract.h"
#include "repair/repairs/kivo_contract_dialog.h"

#include "clerk_day_plan.h"
#include "fake_backend.h"

#include <QCoroTask>
#include <QPointer>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <stdexcept>

// What the clerk saw of one try: success, or the failure and whether it said the write may
// have been recorded all the same.
struct ClerkOutcome
{
    bool done = false;
    bool ok = false;
    bool mayHaveBeen = false;
    QString told;
};

// What a screen that words its own failures showed: the board's banner, the editor's line.
struct ClerkShown : std::runtime_error
{
    explicit ClerkShown(const QString &text)
        : std::runtime_error(text.toStdString())
    {
    }
};

// What the receipt dialog the debt view opened came to.
struct ClerkReceiptSeen
{
    bool made = false;
    QString told;
};

// The records one step is about: the documents it closes, cancels, pays or adds lines to.
struct ClerkTargets
{
    QString draft;   // open, for lines
    QString paid;    // closed, for payments
    QString closing; // the step's own document: closed, cancelled or received
    QString customer;
    QString repair; // the day's repair, for repair lines
    // The service desk's screens of the step: the board with the card to move and where to,
    // the agenda's editor of a new appointment and the form of a repair or its line.
    KanbanScreenState *board = nullptr;
    QString card;
    QString column;
    AgendaEditor *agenda = nullptr;
    KivoContractDialog *form = nullptr;
    // The debt view with the step's document ticked, and what its receipt dialog came to.
    DebtReceiptView *debts = nullptr;
    std::shared_ptr<ClerkReceiptSeen> receipt;
};

// What the customer's day came to, in cents: their live closed documents of the day (not
// the receipts), the payments on them, the receipts issued, and what those documents still owe.
struct ClerkLedger
{
    qint64 documents = 0;
    qint64 payments = 0;
    qint64 receipts = 0;
    qint64 owing = 0;
};

bool clerkToldUnanswered(const QString &text);
QCoro::Task<void> clerkTry(QCoro::Task<void> write, std::shared_ptr<ClerkOutcome> outcome);
QCoro::Task<void> clerkSavesForm(QPointer<KivoContractDialog> form);
QCoro::Task<bool> clerkFillsReceipt(ReceiptDialogArgs args, std::shared_ptr<ClerkReceiptSeen> seen);
KivoContracts clerkContracts();

bool clerkDesk(ClerkWrite write);
bool clerkForm(ClerkWrite write);
QCoro::Task<void> clerkWrites(WorkspaceScreen *screen, ClerkWrite write, ClerkTargets targets, int step, bool again);
Row clerkLine(const QString &document, int quantity);
QString clerkRecords(ClerkWrite write, const ClerkTargets &targets);
QString clerkAction(ClerkWrite write);
QString clerkComId(const FakeBackend::Request &request);
QString clerkEditor(ClerkWrite write);
QString clerkMovableCard(const KanbanScreenState &board, QString *column);
void clerkMeetsFault(FakeBackend &backend, const DayClerkStep &step, const QString &action);

// The ids of the clerk's writes still kept: the office's, the service desk's, the agenda's and
// the board's, each in its own area of the outbox.
QSet<QString> clerkKeptIdsIn(const QString &endpoint, const QuenzorSession &session);
// The same writes as they are kept: area, record, action, id and request.
QStringList clerkKeptWritesIn(const QString &endpoint, const QuenzorSession &session);

// The first value `sql` reads from the sample back end's database, or "<none>".
QString clerkScalarIn(const QSqlDatabase &database, const QString &sql);
// How many of `ids` the back end applied.
int clerkAppliedIn(const QSqlDatabase &database, const QSet<QString> &ids);
ClerkLedger clerkLedgerIn(const QSqlDatabase &database, const QString &customer, qint64 lastDocument,
                          qint64 lastPayment);
QString clerkDocument(QuenzorService &desk, QuenzorSession session, const QString &customer, int quantity,
                      bool closed);
std::optional<qint64> clerkAccount(QuenzorService &desk, const QuenzorSession &session, const QString &customer);
