/*
 * Carries out the clerk's writes through the screens and editors, sets up the faults they meet,
 * and reads back what the database and the outbox hold. clerkWrites picks the path for a
 * ClerkWrite; the desk helpers throw ClerkShown with the text a screen showed, and clerkTry turns
 * that, or another exception, into a ClerkOutcome shared with its caller. clerkAction names the
 * request a write makes and clerkRecords the query that shows its effect, so a new kind of write
 * needs a place in both as well as in clerkWrites.
 */
#include "clerk_day_desk.h"

#include "core/client/write_outbox.h"
#include "core/errors/quenzor_error_text.h"
#include "core/numbers/office_number.h"
#include "core/texts/pos_text.h"
#include "office/finance/debts/debt_receipt_filters.h"
#include "office/shell/office_module.h"
#include "office/shell/workspace_editor_host.h"
#include "office/shell/workspace_modules.h"

#include "await_task.h"
#include "office_backend_fixture.h"

#include <QCoroTimer>
#include <QDate>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QStringList>

#include <chrono>

namespace {
// The card and its target column are copied before the write, as the board may change or go away
// while the move is awaited. If either is missing, this throws before a move is asked for.
QCoro::Task<void> clerkMovesCard(QPointer<KanbanScreenState> board, QString card, QString column)
{
    std::optional<KanbanCard> moving;
    for (const KanbanBoard &each : board->boards()) {
        for (const KanbanCard &held : each.cards()) {
            if (held.id() == card) {
                moving = held;
            }
        }
    }
    const std::optional<KanbanBoard> to = board->board(column);
    if (!moving || !to) {
        throw ClerkShown(QStringLiteral("the card or its column is not on the board"));
    }
    co_await board->writes().move(*moving, *to);
    // The board may have been destroyed during the await, so the pointer is tested again; a board
    // that is gone raises no error here.
    if (board && board->error()) {
        throw ClerkShown(*board->error());
    }
}

// Success is read from the dialog's result once save() has ended, not from the call itself. An
// editor destroyed meanwhile leaves a null pointer and no exception, unlike the service form,
// where that counts as a failure.
QCoro::Task<void> clerkBooks(QPointer<AgendaEditor> agenda)
{
    co_await agenda->save();
    if (agenda && agenda->result() != QDialog::Accepted) {
        throw ClerkShown(agenda->errorText().value_or(QStringLiteral("not saved")));
    }
}

// "Processar" on the debt view, the step's document ticked. `again`: a second press, which the
// button (disabled while the first runs) does not take.
QCoro::Task<void> clerkIssuesReceipt(QPointer<DebtReceiptView> debts, std::shared_ptr<ClerkReceiptSeen> seen,
                                     bool again)
{
    // This test must come before the next one: a disabled button ends a second press quietly, but
    // on a first press it means that nothing was ticked. A second press that finds the button
    // enabled goes on like a first.
    if (again && !debts->filters()->processButton()->isEnabled()) {
        co_return;
    }
    if (!debts->filters()->processButton()->isEnabled()) {
        throw ClerkShown(QStringLiteral("nothing ticked to receive"));
    }
    *seen = ClerkReceiptSeen();
    // `seen` has just been reset, so a receipt made earlier cannot pass for this one.
    // clerkFillsReceipt sets it again from the end of the receipt dialog.
    co_await debts->process();
    if (!debts) {
        throw ClerkShown(QStringLiteral("gone"));
    }
    // The view's own error wins over the dialog's text; `seen` decides only when the view reports
    // nothing.
    if (!debts->state().errorText.isEmpty()) {
        throw ClerkShown(debts->state().errorText);
    }
    if (!seen->made) {
        throw ClerkShown(seen->told.isEmpty() ? QStringLiteral("the receipt was not made") : seen->told);
    }
}
} // namespace

// Whether `text` tells the clerk, in the day's language, that the write got no answer and may be
// recorded all the same.
bool clerkToldUnanswered(const QString &text)
{
    // Looks for the sentence inside the text, so it is still found when a screen puts other words
    // around it. Only the Portuguese wording is looked for.
    return text.contains(PosText::fromCode(QStringLiteral("pt")).ui(QStringLiteral("writeUnconfirmed")));
}

// Runs one write to its end and files the result, so a failed write does not throw into the
// caller. The shared pointer keeps the record alive while the coroutine is suspended. `done` is
// set last on both the good and the failed path: once it is true, the other fields are final.
QCoro::Task<void> clerkTry(QCoro::Task<void> write, std::shared_ptr<ClerkOutcome> outcome)
{
    try {
        co_await std::move(write);
        outcome->ok = true;
    } catch (const ClerkShown &shown) {
        // The text was already worded by a screen and is kept as it stands, going through UTF-8
        // both ways; other exceptions have to be put into words by QuenzorErrorText first.
        outcome->told = QString::fromStdString(shown.what());
        outcome->mayHaveBeen = clerkToldUnanswered(outcome->told);
    } catch (...) {
        outcome->told = QuenzorErrorText::forDisplay(std::current_exception());
        outcome->mayHaveBeen = clerkToldUnanswered(outcome->told);
    }
    outcome->done = true;
}

// "Guardar" on the service form, then its end: closed once saved, else open with the reason. A
// second press while it saves does nothing, and waits for the same end.
QCoro::Task<void> clerkSavesForm(QPointer<KivoContractDialog> form)
{
    // The form must still be alive on entry. The button is found by its object name, so renaming
    // it in the dialog breaks this at run time, not at build time.
    auto *save = form->findChild<QPushButton *>(QStringLiteral("kivoContractSave"));
    if (!save) {
        throw ClerkShown(QStringLiteral("the form has no save button"));
    }
    // A click on a disabled button has no effect in Qt, so a second press simply falls through to
    // the wait below.
    save->click();
    // A click gives back no task to await, so the saving flag is polled every 10 ms. The pointer
    // is tested on each turn because the form may be deleted during the sleep.
    while (form && form->isSaving()) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(10));
    }
    if (!form || form->result() != QDialog::Accepted) {
        throw ClerkShown(form ? form->errorText().value_or(QStringLiteral("not saved")) : QStringLiteral("gone"));
    }
}

// The receipt dialog as the clerk fills it: the prepared total paid in cash (unless the
// payments recorded already cover it), then "Processar recebimento".
QCoro::Task<bool> clerkFillsReceipt(ReceiptDialogArgs args, std::shared_ptr<ClerkReceiptSeen> seen)
{
    args.onPrintDocument = {}; // the day prints nothing
    QPointer<ReceiptDialog> dialog(new ReceiptDialog(std::move(args)));
    // The guard disposes of the dialog on each way out, exceptions included. deleteLater leaves
    // the deletion to the event loop, and the QPointer skips it if the dialog is already gone.
    const auto drop = qScopeGuard([dialog] {
        if (dialog) {
            dialog->deleteLater();
        }
    });
    co_await dialog->load();
    // Each step tests the dialog afresh, since it may vanish during the await before it; the
    // remaining steps are then skipped and the end is told as "gone".
    if (dialog) {
        dialog->choosePaymentType(QStringLiteral("NU"));
    }
    // An amount that is not known reads as 0, so it adds no payment, just like a total that is
    // already covered.
    if (dialog && dialog->draft().remaining().value_or(0) > 0) {
        co_await dialog->add();
    }
    if (dialog) {
        co_await dialog->finish();
    }
    // Both fields are read while the dialog still exists, before the guard runs.
    // clerkIssuesReceipt relies on them once process() has returned.
    seen->made = dialog && dialog->result() == QDialog::Accepted;
    seen->told = dialog ? dialog->draft().errorText : QStringLiteral("gone");
    co_return seen->made;
}

// Reads the contracts from the Qt resources built into the program. A resource that is missing or
// cannot be parsed gives empty contracts instead of an error, so a caller that needs them has to
// check.
KivoContracts clerkContracts()
{
    QFile file(QStringLiteral(":/assets/kivo-contracts.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return readKivoContracts(file.readAll()).value_or(KivoContracts());
}

// True for the writes that work on a screen held in ClerkTargets instead of going through the
// workspace. For these, clerkWrites needs the matching pointer set: board, agenda, form or debts.
bool clerkDesk(ClerkWrite write)
{
    return write == ClerkWrite::cardMove || write == ClerkWrite::appointment || clerkForm(write)
        || write == ClerkWrite::receipt;
}

// The service form's writes: one left unanswered is kept for the next form of its kind.
bool clerkForm(ClerkWrite write) { return write == ClerkWrite::repair || write == ClerkWrite::repairLine; }

// The office write of `step`, through the path its editor takes. `again`: the second press
// of a double click.
QCoro::Task<void> clerkWrites(WorkspaceScreen *screen, ClerkWrite write, ClerkTargets targets, int step, bool again)
{
    // `again` changes only the customer and receipt branches; the others act the same on both
    // presses. The targets are held by value, so they outlive the caller's copy while this is
    // suspended.
    if (write == ClerkWrite::customer) {
        // The name must keep its "Cliente do dia " prefix, by which clerkRecords finds the day's
        // customers.
        Row fields{{QStringLiteral("Tipo_Entidade"), QStringLiteral("C")},
                   {QStringLiteral("Nome"), QStringLiteral("Cliente do dia %1").arg(step)}};
        // A new customer is typed into a new form, as "+ Novo" opens it; a double click's second
        // press is the same form.
        if (!again) {
            screen->module(WorkspaceModules::entities)->create();
        }
        co_await screen->module(WorkspaceModules::entities)->save(std::move(fields), true);
    } else if (write == ClerkWrite::document || write == ClerkWrite::creditNote) {
        // Invoice and credit note share one path and differ only in the type, which is also how
        // clerkRecords counts them apart.
        const bool credit = write == ClerkWrite::creditNote;
        Row header{{QStringLiteral("Tipo_Documento"), credit ? QStringLiteral("NC") : QStringLiteral("FT")},
                   {QStringLiteral("Serie"), QStringLiteral("A")},
                   {QStringLiteral("Entidade"), targets.customer}};
        co_await screen->module(WorkspaceModules::documents)->save(std::move(header), true);
    } else if (write == ClerkWrite::line) {
        // Keeps the quantity between 1 and 3: step 7 gives 7 % 3 + 1 = 2.
        Row line = clerkLine(targets.draft, step % 3 + 1);
        co_await screen->editorHost()->execute(QStringLiteral("Document"), QStringLiteral("Document.Line.Create"),
                                               targets.draft, std::move(line));
    } else if (write == ClerkWrite::payment) {
        // The cents run from 10 to 99, so they always have two digits: step 5 pays 1.15 and step
        // 94 pays 1.14. Without the + 10, step 5 would read as 1.5.
        Row payment{{QStringLiteral("Pagamento_Data"), QDate::currentDate().toString(Qt::ISODate)},
                    {QStringLiteral("Pagamento_Forma"), QStringLiteral("NU")},
                    {QStringLiteral("Pagamento_Valor"), QStringLiteral("1.%1").arg(step % 90 + 10)}};
        co_await screen->editorHost()->execute(QStringLiteral("Document"), QStringLiteral("Document.Payment.Save"),
                                               targets.paid, std::move(payment));
    } else if (write == ClerkWrite::cardMove) {
        co_await clerkMovesCard(targets.board, targets.card, targets.column);
    } else if (write == ClerkWrite::appointment) {
        co_await clerkBooks(targets.agenda);
    } else if (clerkForm(write)) {
        co_await clerkSavesForm(targets.form);
    } else if (write == ClerkWrite::receipt) {
        co_await clerkIssuesReceipt(targets.debts, targets.receipt, again);
    } else if (write == ClerkWrite::close) {
        Row close{{QStringLiteral("Documento"), targets.closing}};
        co_await screen->editorHost()->execute(QStringLiteral("Document"), QStringLiteral("Document.Close"), targets.closing,
                                               std::move(close));
    } else {
        // This branch takes whatever is left, which should be only `cancel`: a new kind of write
        // without a branch of its own would end up cancelling the closing document.
        Row cancel{{QStringLiteral("Documento"), targets.closing},
                   {QStringLiteral("Motivo"), QStringLiteral("Emitida por engano")}};
        co_await screen->editorHost()->execute(QStringLiteral("Document"), QStringLiteral("Document.Cancel"), targets.closing,
                                               std::move(cancel));
    }
}

// Article, price and VAT code are fixed, so lines differ only in document and quantity: a quantity
// of 3 comes to 3 x 0.80 = 2.40. The editor's write and clerkDocument both use it.
Row clerkLine(const QString &document, int quantity)
{
    return Row{{QStringLiteral("Documento"), document},
               {QStringLiteral("Referencia"), QStringLiteral("CAF001")},
               {QStringLiteral("Quantidade"), QString::number(quantity)},
               {QStringLiteral("Preco"), QStringLiteral("0.80")},
               {QStringLiteral("IVA"), QStringLiteral("INT")}};
}

// What one write of `write` adds: its records counted.
QString clerkRecords(ClerkWrite write, const ClerkTargets &targets)
{
    // There is no default case, so a compiler that warns about unhandled enum values can point out
    // a missing one.
    switch (write) {
    case ClerkWrite::customer:
        return QStringLiteral("SELECT COUNT(*) FROM entities WHERE company = 'x' AND name LIKE 'Cliente do dia %'");
    case ClerkWrite::document:
        return QStringLiteral("SELECT COUNT(*) FROM office_documents WHERE company = 'x' AND document_type = 'FT'");
    case ClerkWrite::creditNote:
        return QStringLiteral("SELECT COUNT(*) FROM office_documents WHERE company = 'x' AND document_type = 'NC'");
    case ClerkWrite::line:
        return QStringLiteral("SELECT COUNT(*) FROM office_document_lines WHERE document = %1").arg(targets.draft);
    case ClerkWrite::payment:
        return QStringLiteral("SELECT COUNT(*) FROM office_document_payments WHERE document = %1")
            .arg(targets.paid);
    case ClerkWrite::close:
        // Close and cancel add no record; they read a flag on the document, so a repeated close
        // does not show up here as a second one.
        return QStringLiteral("SELECT closed FROM office_documents WHERE id = %1").arg(targets.closing);
    case ClerkWrite::cancel:
        return QStringLiteral("SELECT annulled FROM office_documents WHERE id = %1").arg(targets.closing);
    case ClerkWrite::cardMove:
        // Counts the moves in the history instead of looking at where the card is, so a move
        // recorded twice shows as 2.
        return QStringLiteral("SELECT COUNT(*) FROM kanban_history WHERE card = '%1' AND description LIKE "
                              "'Moveu %'")
            .arg(targets.card);
    case ClerkWrite::appointment:
        return QStringLiteral("SELECT COUNT(*) FROM agenda_appointments WHERE company = 'x' AND name LIKE 'Cliente "
                              "do dia %'");
    case ClerkWrite::repair:
        // clerkSavesForm only presses the button, so whoever fills the form must use this prefix
        // for a repair, and PECA-DIA for a repair line, or the write is not counted.
        return QStringLiteral("SELECT COUNT(*) FROM kivo_repairs WHERE company = 'x' AND equipment LIKE "
                              "'Reparação do dia %'");
    case ClerkWrite::repairLine:
        return QStringLiteral("SELECT COUNT(*) FROM kivo_repair_lines WHERE company = 'x' AND repair = %1 AND "
                              "fields LIKE '%PECA-DIA%'")
            .arg(targets.repair);
    case ClerkWrite::receipt:
        return QStringLiteral("SELECT COUNT(*) FROM office_documents WHERE company = 'x' AND document_type = 'RC' "
                              "AND entity = '%1'")
            .arg(targets.customer);
    }
    return {};
}

// The request a write of `write` makes; a service-desk operation as "KIVO.<operation>".
QString clerkAction(ClerkWrite write)
{
    // Indexed by the enum's number, so the entries must follow the order of ClerkWrite, one for
    // each value. "Document.Create" stands twice, for the invoice and the credit note: a fault set
    // by this name cannot tell them apart.
    static const char *actions[] = {"Entity.Create",         "Document.Create", "Document.Line.Create",
                                    "Document.Payment.Save", "Document.Close",  "Document.Cancel",
                                    "Document.Create",       "Kanban.Move",     "Agenda.Create",
                                    "KIVO.Create",           "KIVO.Line.Create", "DebtReceipt.Create"};
    return QString::fromLatin1(actions[int(write)]);
}

// The fixture is asked for the id only when the request carries none in its own field.
QString clerkComId(const FakeBackend::Request &request)
{
    return request.comId.isEmpty() ? OfficeBackendFixture::comId(request) : request.comId;
}

// Desk writes answer "Document" too, so the name alone does not show that a write went through the
// document editor.
QString clerkEditor(ClerkWrite write)
{
    return write == ClerkWrite::customer ? QStringLiteral("Entity") : QStringLiteral("Document");
}

// A card of the clerk's that may move on to a column of the board with room, and that column.
QString clerkMovableCard(const KanbanScreenState &board, QString *column)
{
    // Stops at the first match in the board's own order. `column` must not be null; it is set only
    // when a card is returned and stays untouched when the result is empty.
    for (const KanbanBoard &each : board.boards()) {
        for (const KanbanCard &card : each.cards()) {
            // A card whose user is blank is passed over even if the board would let it move.
            if (!board.writes().mayMove(card) || card.text("user").trimmed().isEmpty()) {
                continue;
            }
            for (const QString &next : each.destinations()) {
                const std::optional<KanbanBoard> to = board.board(next);
                // No text from fullColumnText means that the column has room. A destination that
                // is not on the board is skipped.
                if (to && !KanbanBoardWrites::fullColumnText(*to)) {
                    *column = next;
                    return card.id();
                }
            }
        }
    }
    return QString();
}

// Has to run before the write is sent, as faultNext is meant for the coming request named
// `action`. Expiring the sessions and restarting take no action name, so they are not tied to one
// request.
void clerkMeetsFault(FakeBackend &backend, const DayClerkStep &step, const QString &action)
{
    // Must stay longer than the client waits for an answer, or the delayed cases would turn into
    // plain successes.
    const int pastDeadlineMs = 2000;
    switch (step.fault) {
    // These five are alike for the back end, which loses the reply; what sets them apart has to be
    // arranged by the caller.
    case ClerkFault::replyLost:
    case ClerkFault::secondLineAfterLost:
    case ClerkFault::assistantOpened:
    case ClerkFault::noKeyring:
    case ClerkFault::keptAfterOtherChange:
        backend.faultNext(action, FakeBackend::Fault::replyLost);
        break;
    case ClerkFault::refused:
        backend.faultNext(action, FakeBackend::Fault::refused);
        break;
    case ClerkFault::delayed:
    // The delay leaves a span in which the editor can be closed while its write is still under
    // way.
    case ClerkFault::editorClosed:
        backend.faultNext(action, FakeBackend::Fault::delayed, pastDeadlineMs);
        break;
    case ClerkFault::sessionExpired:
        backend.expireSampleSessions();
        break;
    case ClerkFault::restart:
        backend.restartSampleBackend();
        break;
    default:
        break;
    }
}

QString clerkScalarIn(const QSqlDatabase &database, const QString &sql)
{
    QSqlQuery query(database);
    return query.exec(sql) && query.next() ? query.value(0).toString() : QStringLiteral("<none>");
}

int clerkAppliedIn(const QSqlDatabase &database, const QSet<QString> &ids)
{
    QStringList quoted;
    for (const QString &id : ids) {
        // Quotes inside an id are doubled, as SQL text needs: a'b becomes 'a''b'.
        quoted.append(u'\'' + QString(id).replace(u'\'', QStringLiteral("''")) + u'\'');
    }
    // Standard SQL has no empty IN list, so no ids means 0 without a query.
    if (quoted.isEmpty()) {
        return 0;
    }
    return clerkScalarIn(database, QStringLiteral("SELECT COUNT(*) FROM applied_requests WHERE com_id IN (%1)")
                                       .arg(quoted.join(u',')))
        .toInt();
}

// The caller must note the highest document and payment ids before the day begins; only rows above
// those marks are summed. There are two marks because documents and payments are numbered in
// separate tables.
ClerkLedger clerkLedgerIn(const QSqlDatabase &database, const QString &customer, qint64 lastDocument,
                          qint64 lastPayment)
{
    // Ends in the middle of a condition so that each sum can add its own test: "<> 'RC'" for the
    // documents and what they owe, "= 'RC'" for the receipts.
    const QString dayDocuments = QStringLiteral("FROM office_documents WHERE company = 'x' AND side = 'C' AND "
                                                "internal = 0 AND closed = 1 AND annulled = 0 AND entity = '%1' "
                                                "AND id > %2 AND document_type ")
                                     .arg(customer)
                                     .arg(lastDocument);
    ClerkLedger ledger;
    // Amounts on the credit side lower the sum: 240 debit and 80 credit leave 160 cents. COALESCE
    // is needed because SUM over no rows gives NULL.
    ledger.documents =
        clerkScalarIn(database, QStringLiteral("SELECT COALESCE(SUM(debit_cents - credit_cents), 0) ") + dayDocuments
                      + QStringLiteral("<> 'RC'"))
            .toLongLong();
    ledger.owing =
        clerkScalarIn(database, QStringLiteral("SELECT COALESCE(SUM(debt_cents), 0) ") + dayDocuments
                      + QStringLiteral("<> 'RC'"))
            .toLongLong();
    ledger.receipts =
        clerkScalarIn(database, QStringLiteral("SELECT COALESCE(SUM(total_cents), 0) ") + dayDocuments
                      + QStringLiteral("= 'RC'"))
            .toLongLong();
    ledger.payments =
        clerkScalarIn(database, QStringLiteral("SELECT COALESCE(SUM(p.amount_cents), 0) FROM "
                                               "office_document_payments p JOIN office_documents d ON d.id = "
                                               "p.document WHERE d.company = 'x' AND d.entity = '%1' AND p.id > %2")
                                    .arg(customer)
                                    .arg(lastPayment))
            .toLongLong();
    return ledger;
}

// A document of `customer` made outside the editors, with one line; closed when asked.
QString clerkDocument(QuenzorService &desk, QuenzorSession session, const QString &customer, int quantity, bool closed)
{
    // Three requests, each awaited in turn, because the line and the close need the number the
    // first one returns. An empty result means that a step failed; a document created before the
    // failure is not taken back.
    const Row header{{QStringLiteral("Tipo_Documento"), QStringLiteral("FT")},
                     {QStringLiteral("Serie"), QStringLiteral("A")},
                     {QStringLiteral("Entidade"), customer}};
    const auto created =
        awaitTask(desk.execute(session, QStringLiteral("Document.Create"), QString(), 0, header));
    if (!created.ok() || created.value->isEmpty()) {
        return QString();
    }
    const QString number = created.value->constFirst().value(QStringLiteral("Documento"));
    const auto line = awaitTask(
        desk.execute(session, QStringLiteral("Document.Line.Create"), number, 0, clerkLine(number, quantity)));
    if (!line.ok()) {
        return QString();
    }
    // Closing comes last, so that the line is added while the document is still open.
    if (closed) {
        const auto close = awaitTask(desk.execute(session, QStringLiteral("Document.Close"), number, 0,
                                                  Row{{QStringLiteral("Documento"), number}}, true));
        if (!close.ok()) {
            return QString();
        }
    }
    return number;
}

// The customer's current account as the client reads and sums it, in cents.
std::optional<qint64> clerkAccount(QuenzorService &desk, const QuenzorSession &session, const QString &customer)
{
    // The range runs to tomorrow, so an entry dated today is inside it even if the end date itself
    // is left out.
    const auto rows = awaitTask(desk.execute(
        session, QStringLiteral("CurrentAccount.Query"), QString(), 0,
        Row{{QStringLiteral("Entidade"), customer},
            {QStringLiteral("Data_Inicio"), QStringLiteral("2000-01-01")},
            {QStringLiteral("Data_Fim"), QDate::currentDate().addDays(1).toString(Qt::ISODate)},
            {QStringLiteral("Moeda"), QStringLiteral("%")},
            {QStringLiteral("Morada"), QStringLiteral("%")}}));
    // No value means that the query failed, which keeps it apart from an account that stands at 0.
    if (!rows.ok()) {
        return std::nullopt;
    }
    // mpz_class is GMP's integer of unlimited size, so the running sum cannot overflow however
    // many rows there are.
    mpz_class balance = 0;
    for (const Row &row : *rows.value) {
        balance += OfficeNumber::accountTenThousandths(row.value(QStringLiteral("Valor_Debito")));
        balance -= OfficeNumber::accountTenThousandths(row.value(QStringLiteral("Valor_Credito")));
    }
    // Turns ten-thousandths into cents only after the summing: 2.40 is 24000, and 24000 / 100 =
    // 240. The division cuts toward zero, so a rest below one cent is dropped.
    return qint64(mpz_class(balance / 100).get_si());
}

namespace {
// The outbox is read one area at a time, so a write kept under an area not listed here stays
// unseen by both functions below.
const QStringList clerkAreas{QStringLiteral("office"), QStringLiteral("repair"), QStringLiteral("agenda"),
                             QStringLiteral("board")};
}

// The owner includes company and user, so the session must belong to the clerk whose writes are
// wanted. An id kept in more than one place appears once.
QSet<QString> clerkKeptIdsIn(const QString &endpoint, const QuenzorSession &session)
{
    QSet<QString> ids;
    for (const QString &area : clerkAreas) {
        const WriteOutbox kept(WriteOutbox::Owner{area, endpoint, session.company, session.user});
        for (const OutboxWrite &write : kept.all()) {
            ids.insert(write.comId);
        }
    }
    return ids;
}

// Sorted so that two snapshots can be compared whatever order the outbox returns. Unlike the set
// of ids, equal entries are not merged, and a change in the record or request of a kept write
// shows as well.
QStringList clerkKeptWritesIn(const QString &endpoint, const QuenzorSession &session)
{
    QStringList kept;
    for (const QString &area : clerkAreas) {
        const WriteOutbox outbox(WriteOutbox::Owner{area, endpoint, session.company, session.user});
        for (const OutboxWrite &write : outbox.all()) {
            kept.append(QStringList{area, write.record, write.action, write.comId, write.request}.join(u'|'));
        }
    }
    kept.sort();
    return kept;
}
