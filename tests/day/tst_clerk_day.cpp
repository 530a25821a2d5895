// The office's side of a trading day, drawn from one seed with faults from the same seed: the
// clerk's writes (customers, invoices, lines, payments, closes, cancels, credit notes) through
// the office modules and the editor host, debt receipts through the debt view and its receipt
// dialog, and the service desk's (card moves on the board, appointments in the agenda's editor,
// repairs and their lines in the service form), against the sample back end. At the end of the
// day, every write the clerk saw succeed is stored once, none the clerk saw fail is stored
// unless the clerk was told it may have been (and it is then still offered until confirmed), no
// write was applied under two request ids, each customer's current account moved by their
// documents less their payments and receipts, to the cent, and what they still owe on the day's
// documents is those documents less the same payments and receipts. A write left kept stays as
// it was while the assistant's page opens or the program signs in again with no keyring, and a
// second line after a lost one leaves both lines on the invoice, once each.
// KIVO_DAY_SEED=N replays one day and prints its schedule.
#include "assistant/ai_screen.h"
#include "core/client/write_outbox.h"
#include "core/client/quenzor_action_id.h"
#include "core/client/quenzor_service.h"
#include "office/finance/debts/debt_receipt_filters.h"
#include "office/finance/debts/debt_receipt_view.h"
#include "office/finance/debts/receipt_dialog.h"
#include "office/shell/company_workspace.h"
#include "office/shell/office_module.h"
#include "office/shell/workspace_editor_host.h"
#include "office/shell/workspace_extensions.h"
#include "office/shell/workspace_modules.h"
#include "office/shell/workspace_screen.h"
#include "office/shell/workspace_screen_state.h"
#include "platform/seams.h"
#include "platform/ui/navigator.h"
#include "repair/agenda/agenda_editor.h"
#include "repair/board/kanban_screen_state.h"
#include "repair/records/kanban_kept_writes.h"
#include "repair/records/kanban_service.h"
#include "repair/records/kivo_contract.h"
#include "repair/repairs/kivo_contract_dialog.h"

#include "await_task.h"
#include "clerk_day_desk.h"
#include "clerk_day_plan.h"
#include "day_seeds.h"
#include "day_where.h"
#include "fake_plugins.h"
#include "test_wait.h"
#include "workspace_fixture.h"

#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QSqlDatabase>
#include <QTest>

#include <chrono>
#include <memory>

namespace {
// What the day saw of one step, for the checks at its end.
struct ClerkSeen
{
    int step = 0;
    QString action;
    QSet<QString> ids; // the request ids it was sent under
    int writes = 1;    // the records it makes: two for a second line after a lost one
};

// How a step ended for the clerk: the last try seen, or a write confirmed by a later screen.
struct ClerkStepEnd
{
    ClerkOutcome last;
    bool confirmedLater = false;
    // Records of the step's kind that another user made meanwhile, not the clerk.
    int byOthers = 0;
};
} // namespace

class TestClerkDay : public QObject
{
    Q_OBJECT

private:
    FakePlugins m_fakes;
    quint32 m_seed = 0;
    QStringList m_schedule;
    bool m_replay = false;
    // The day's office, the service desk's own client, and what the day started from.
    std::unique_ptr<WorkspaceFixture> m_office;
    std::unique_ptr<QuenzorService> m_desk;
    const QStringList m_customers{QStringLiteral("C0001"), QStringLiteral("C0002")};
    qint64 m_lastDocument = 0;
    qint64 m_lastPayment = 0;
    QHash<QString, qint64> m_accountBefore;
    ClerkTargets m_targets;
    QList<ClerkSeen> m_seen;
    QSet<QString> m_othersIds; // request ids of writes another user made over the wire
    // The screens of the step under way that are not the workspace's.
    std::unique_ptr<KanbanScreenState> m_board;
    std::unique_ptr<AgendaEditor> m_agenda;
    std::unique_ptr<KivoContractDialog> m_form;
    std::unique_ptr<DebtReceiptView> m_debts;

    QString where(int step, const QString &what) const { return dayWhere(m_seed, m_schedule, step, what); }

    QSqlDatabase clerkDatabase() const { return m_office->backend.useSampleBackend().database(); }
    QString clerkScalar(const QString &sql) const { return clerkScalarIn(clerkDatabase(), sql); }
    int clerkApplied(const QSet<QString> &ids) const { return clerkAppliedIn(clerkDatabase(), ids); }

    QList<FakeBackend::Request> clerkRequests(const QString &action) const
    {
        if (!action.startsWith(u"KIVO.")) {
            return m_office->backend.requestsFor(action);
        }
        QList<FakeBackend::Request> out;
        for (const FakeBackend::Request &request : m_office->backend.requestsFor(QStringLiteral("KIVO"))) {
            if (request.field(QStringLiteral("Operation")) == action.mid(5)) {
                out.append(request);
            }
        }
        return out;
    }

    // Signs in again after the session ended: the frame goes and a new one opens.
    bool clerkSignsInAgain()
    {
        WorkspaceFixture &office = *m_office;
        office.navigator->popRoute(office.frame);
        if (!KivoTest::waitFor([&office] { return !office.frame; }, 5000)) {
            return false;
        }
        office.openSample(QStringLiteral("x"));
        return KivoTest::waitFor(
            [&office] { return office.workspace() && !office.workspace()->state()->loading; }, 15000);
    }

    // Opens again what the write left unanswered was on: a new record of its kind for a create
    // of a customer or a document (the kept create goes again under its id, the form stays
    // blank), the document itself for a line or a payment (sent again as itself) and for a
    // close or a cancel, a change offered on the document that the clerk sends again.
    bool clerkReopens(ClerkWrite write, const ClerkTargets &targets)
    {
        WorkspaceFixture &office = *m_office;
        const bool entity = write == ClerkWrite::customer;
        office.workspace()->select(entity ? WorkspaceModules::entities : WorkspaceModules::documents);
        if (!KivoTest::waitFor([&office] { return !office.workspace()->state()->loading; }, 15000)) {
            return false;
        }
        WorkspaceEditorHost *host = office.workspace()->editorHost();
        if (entity || write == ClerkWrite::document || write == ClerkWrite::creditNote) {
            host->show(clerkEditor(write), entity ? Row() : Row{{QStringLiteral("Entidade"), targets.customer}}, true);
            return true;
        }
        const QString document = write == ClerkWrite::line      ? targets.draft
                                 : write == ClerkWrite::payment ? targets.paid
                                                                : targets.closing;
        host->show(clerkEditor(write), Row{{QStringLiteral("Documento"), document}}, false);
        if (write == ClerkWrite::close || write == ClerkWrite::cancel) {
            QPushButton *resend = nullptr;
            if (!KivoTest::waitFor([&] {
                    resend = office.workspace()->findChild<QPushButton *>(QStringLiteral("keptChangeResend"));
                    return resend != nullptr;
                }, 5000)) {
                return false;
            }
            resend->click();
        }
        return true;
    }

    QSet<QString> clerkKeptIds() const
    {
        return clerkKeptIdsIn(m_office->backend.url().toString(), m_office->sampleSession);
    }
    QStringList clerkKeptWrites() const
    {
        return clerkKeptWritesIn(m_office->backend.url().toString(), m_office->sampleSession);
    }

    // Between a lost write and its resend: the assistant's page opened and left (it takes only
    // its own kept ratings), or the program signed in again on a machine with no keyring. The
    // clerk's kept writes stay as they were.
    QString clerkMeanwhile(const DayClerkStep &step)
    {
        const QStringList before = clerkKeptWrites();
        if (step.fault == ClerkFault::assistantOpened) {
            auto assistant = std::make_unique<AiScreen>(m_office->sampleSession, m_office->backend.url());
            assistant->show();
            // Its start (kept ratings resent, top questions read) runs on its own.
            QTest::qWait(300);
        } else if (step.fault == ClerkFault::noKeyring) {
            m_fakes.secureStorage->missing = true;
            if (!clerkSignsInAgain()) {
                return QStringLiteral("signing in again with no keyring failed");
            }
        } else {
            return QString();
        }
        if (const QStringList after = clerkKeptWrites(); after != before) {
            return QStringLiteral("the kept writes changed from [%1] to [%2]")
                .arg(before.join(QStringLiteral("; ")), after.join(QStringLiteral("; ")));
        }
        return QString();
    }

    // A line whose reply was lost, then another, different line on the same invoice: it goes as
    // its own write, and the first, unless confirmed on the way, is offered again when the invoice
    // opens and goes once under its id. Both lines are there once.
    QString clerkAddsSecondLine(int i, const DayClerkStep &step, const QString &action, qsizetype sentBefore,
                                ClerkStepEnd *end)
    {
        auto first = std::make_shared<ClerkOutcome>();
        QCoro::Task<void> running =
            clerkTry(clerkWrites(m_office->workspace(), step.write, m_targets, i, false), first);
        if (!KivoTest::waitFor([&] { return first->done; }, 30000)) {
            return QStringLiteral("the first line never ended");
        }
        if (first->ok || !first->mayHaveBeen) {
            return QStringLiteral("the line whose reply was lost was not told it may have been recorded (\"%1\")")
                .arg(first->told);
        }
        // Another quantity: a different request on the same invoice.
        auto second = std::make_shared<ClerkOutcome>();
        QCoro::Task<void> next =
            clerkTry(clerkWrites(m_office->workspace(), step.write, m_targets, i + 1, false), second);
        if (!KivoTest::waitFor([&] { return second->done; }, 30000)) {
            return QStringLiteral("the second line never ended");
        }
        end->last = *second;
        if (!second->ok) {
            return QStringLiteral("the second line after a lost one failed (\"%1\")").arg(second->told);
        }
        // The invoice read again on the way may have shown the first line and confirmed it.
        if (clerkSentIds(action, sentBefore).intersects(clerkKeptIds())) {
            const QString left = clerkLeavesUnanswered(i, step, action, sentBefore);
            if (!left.isEmpty()) {
                return left;
            }
        }
        end->confirmedLater = true;
        return QString();
    }

    // The request ids of `action` sent since `sentBefore`.
    QSet<QString> clerkSentIds(const QString &action, qsizetype sentBefore) const
    {
        QSet<QString> ids;
        for (const FakeBackend::Request &request : clerkRequests(action).mid(sentBefore)) {
            if (const QString id = clerkComId(request); !id.isEmpty()) {
                ids.insert(id);
            }
        }
        return ids;
    }

    // The day's office signed in, what the checks start from, and the records the steps are
    // about: an open invoice for the lines, a closed one with enough owed for every payment,
    // and a repair for the repair lines.
    QString beginDay()
    {
        m_office = std::make_unique<WorkspaceFixture>();
        m_office->openSample(QStringLiteral("x"));
        m_desk = std::make_unique<QuenzorService>(&m_office->client, m_office->backend.url());
        WorkspaceFixture &office = *m_office;
        if (!KivoTest::waitFor([&office] { return office.workspace() && !office.workspace()->state()->loading; },
                             15000)) {
            return QStringLiteral("the workspace never opened");
        }
        m_lastDocument = clerkScalar(QStringLiteral("SELECT MAX(id) FROM office_documents")).toLongLong();
        m_lastPayment =
            clerkScalar(QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM office_document_payments")).toLongLong();
        for (const QString &customer : m_customers) {
            const std::optional<qint64> account = clerkAccount(*m_desk, m_office->sampleSession, customer);
            if (!account) {
                return QStringLiteral("the current account could not be read");
            }
            m_accountBefore.insert(customer, *account);
        }
        m_targets = ClerkTargets();
        m_targets.draft = clerkDocument(*m_desk, m_office->sampleSession, m_customers.at(0), 1, false);
        m_targets.paid = clerkDocument(*m_desk, m_office->sampleSession, m_customers.at(0), 40, true);
        const Row repair{{QStringLiteral("Entidade"), m_customers.at(0)},
                         {QStringLiteral("Descricao"), QStringLiteral("Reparação da manhã")},
                         {QStringLiteral("CondicoesAceites"), QStringLiteral("true")}};
        const auto made =
            awaitTask(m_desk->kivo(office.sampleSession, QStringLiteral("Create"), repair, QuenzorActionId::make()));
        if (made.ok() && !made.value->isEmpty() && !made.value->constFirst().isEmpty()) {
            m_targets.repair = made.value->constFirst().constFirst().value(QStringLiteral("Reparacao"));
        }
        if (m_targets.draft.isEmpty() || m_targets.paid.isEmpty() || m_targets.repair.isEmpty()) {
            return QStringLiteral("the day's invoices or its repair could not be made");
        }
        return QString();
    }

    // The service form of step `i` as the clerk opens it, once its look-up lists are in; it
    // takes the write an earlier form of its kind left unanswered.
    bool clerkOpensForm(int i, ClerkWrite write)
    {
        KivoContractDialogArgs args;
        args.service = m_desk.get();
        args.session = m_office->sampleSession;
        args.operation = write == ClerkWrite::repair ? QStringLiteral("Create") : QStringLiteral("Line.Create");
        args.title = args.operation;
        args.contract = clerkContracts().value(args.operation);
        if (write == ClerkWrite::repair) {
            args.values = Row{{QStringLiteral("Entidade"), m_targets.customer},
                              {QStringLiteral("Descricao"), QStringLiteral("Reparação do dia %1").arg(i)},
                              {QStringLiteral("CondicoesAceites"), QStringLiteral("true")}};
        } else {
            args.values = Row{{QStringLiteral("Reparacao"), m_targets.repair},
                              {QStringLiteral("KIVO"), m_targets.repair},
                              {QStringLiteral("Artigo"), QStringLiteral("PECA-DIA")},
                              {QStringLiteral("Descricao_Linha"), QStringLiteral("Peça do dia %1").arg(i)},
                              {QStringLiteral("Preco"), QStringLiteral("12.50")}};
        }
        args.hidden = {QStringLiteral("Reparacao"), QStringLiteral("KIVO")};
        m_form = std::make_unique<KivoContractDialog>(std::move(args));
        m_targets.form = m_form.get();
        KivoContractDialog *form = m_form.get();
        return KivoTest::waitFor(
            [form] {
                for (const char *name : {"kivoField_Entidade", "kivoField_Variavel", "kivoField_Estado"}) {
                    auto *list = form->findChild<QComboBox *>(QLatin1String(name));
                    if (list && list->count() == 0) {
                        return false;
                    }
                }
                return true;
            },
            15000);
    }

    // The debt view on the step's customer, searched, with the step's document ticked.
    bool clerkOpensDebts()
    {
        m_debts = std::make_unique<DebtReceiptView>(m_desk.get(), m_office->sampleSession,
                                                    DebtReceiptView::PrintDocument());
        m_targets.debts = m_debts.get();
        m_targets.receipt = std::make_shared<ClerkReceiptSeen>();
        std::shared_ptr<ClerkReceiptSeen> seen = m_targets.receipt;
        m_debts->setReceiptOpener(
            [seen](QWidget *, ReceiptDialogArgs args) { return clerkFillsReceipt(std::move(args), seen); });
        DebtReceiptView *debts = m_debts.get();
        if (!awaitTask(debts->chooseEntity(m_targets.customer)).ok() || !awaitTask(debts->search()).ok()
            || !debts->state().errorText.isEmpty()) {
            return false;
        }
        const DebtSelection &selection = debts->state().selection;
        for (qsizetype row = 0; row < selection.size(); ++row) {
            if (selection.rows().at(row).value(QStringLiteral("Documento")).trimmed() == m_targets.closing) {
                debts->tick(int(row), true);
            }
        }
        return debts->filters()->processButton()->isEnabled();
    }

    // The screen of a service-desk or receipt step as the clerk opens it, signed in as now.
    bool clerkOpensDesk(int i, ClerkWrite write)
    {
        if (write == ClerkWrite::cardMove) {
            m_board = std::make_unique<KanbanScreenState>(m_desk.get(), m_office->sampleSession);
            m_targets.board = m_board.get();
            // A kept write decided as the board opens is said over it: that is no failure to read.
            return awaitTask(m_board->prepare()).ok() && (!m_board->error() || !m_board->errorMayPassOnRetry());
        }
        if (clerkForm(write)) {
            return clerkOpensForm(i, write);
        }
        if (write == ClerkWrite::receipt) {
            return clerkOpensDebts();
        }
        const auto lookups = awaitTask(m_desk->execute(m_office->sampleSession, QStringLiteral("Agenda.Lookup")));
        if (!lookups.ok()) {
            return false;
        }
        const QDateTime slot(QDate::currentDate().addDays(1 + i), QTime(9 + i % 8, 0));
        m_agenda = std::make_unique<AgendaEditor>(
            AgendaEditorArgs{m_desk.get(), m_office->sampleSession, *lookups.value, std::nullopt, slot});
        m_targets.agenda = m_agenda.get();
        auto *name = m_agenda->findChild<QLineEdit *>(QStringLiteral("agendaEditorName"));
        if (name) {
            name->setText(QStringLiteral("Cliente do dia %1").arg(i));
        }
        return name != nullptr;
    }

    // The clerk leaves a write that may have been recorded: it is still offered, and goes again
    // under its id when the next editor of its kind opens, or from the next form of its kind
    // when the clerk confirms it there. Empty when it was confirmed.
    QString clerkLeavesUnanswered(int i, const DayClerkStep &step, const QString &action, qsizetype sentBefore)
    {
        const bool form = clerkForm(step.write);
        if (form) {
            m_form->reject();
        } else {
            m_office->workspace()->editorHost()->close(clerkEditor(step.write));
        }
        const QSet<QString> sent = clerkSentIds(action, sentBefore);
        auto offered = [&] {
            return sent.intersects(clerkKeptIds());
        };
        if (!offered()) {
            return QStringLiteral("the write the clerk was told may have been recorded is no longer offered");
        }
        if (const QString meanwhile = clerkMeanwhile(step); !meanwhile.isEmpty()) {
            return meanwhile;
        }
        if (form) {
            // A new form opens blank and offers the earlier write: the clerk confirms that one
            // alone, as it went; saving the form would make another record.
            if (!clerkOpensForm(i, step.write)) {
                return QStringLiteral("the form could not be opened again");
            }
            auto *confirm = m_form->findChild<QPushButton *>(QStringLiteral("kivoContractConfirmEarlier"));
            if (!confirm) {
                return QStringLiteral("the form opened again does not offer the write left unanswered");
            }
            confirm->click();
        } else if (!clerkReopens(step.write, m_targets)) {
            return QStringLiteral("the list never loaded");
        }
        if (!KivoTest::waitFor([&] { return !offered(); }, 15000)) {
            return QStringLiteral("the write left unanswered was never confirmed");
        }
        return QString();
    }

    // A card move whose reply was lost; the clerk leaves the board and another user moves the
    // card on (when its column leads anywhere with room). The board opened again decides the
    // kept move: never laid over the other user's, always said, nothing left kept.
    QString clerkMoveAfterOtherChange(int i, const DayClerkStep &step, ClerkStepEnd *end)
    {
        auto first = std::make_shared<ClerkOutcome>();
        QCoro::Task<void> running = clerkTry(clerkWrites(m_office->workspace(), step.write, m_targets, i, false), first);
        if (!KivoTest::waitFor([&] { return first->done; }, 30000)) {
            return QStringLiteral("the move never ended");
        }
        end->last = *first;
        if (first->ok || !first->mayHaveBeen) {
            return QStringLiteral("the move whose reply was lost was not told it may have been made (\"%1\")")
                .arg(first->told);
        }
        QString onward;
        if (const std::optional<KanbanBoard> at = m_board->board(m_targets.column)) {
            for (const QString &next : at->destinations()) {
                const std::optional<KanbanBoard> to = m_board->board(next);
                if (onward.isEmpty() && to && !KanbanBoardWrites::fullColumnText(*to)) {
                    onward = next;
                }
            }
        }
        m_board.reset();
        if (!onward.isEmpty()) {
            KanbanService other(m_desk.get(), m_office->sampleSession);
            const Row fields{{QStringLiteral("State"), onward}};
            if (!awaitTask(other.write(QStringLiteral("Move"), m_targets.card, fields)).ok()) {
                return QStringLiteral("another user's move of the card failed");
            }
            end->byOthers = 1;
            m_othersIds.insert(clerkComId(clerkRequests(QStringLiteral("Kanban.Move")).constLast()));
        }
        if (!clerkOpensDesk(i, step.write)) {
            return QStringLiteral("the board could not be read again");
        }
        if (!m_board->error() || m_board->errorMayPassOnRetry()) {
            return QStringLiteral("the board opened again says nothing of the move left unanswered");
        }
        const KanbanService desk(m_desk.get(), m_office->sampleSession);
        if (!KanbanKeptWrites::outbox(desk).all(QStringLiteral("Move")).isEmpty()) {
            return QStringLiteral("the move is still kept after the board decided it");
        }
        const QString expected = onward.isEmpty() ? m_targets.column : onward;
        const QString where =
            clerkScalar(QStringLiteral("SELECT board FROM kanban_cards WHERE id = '%1'").arg(m_targets.card));
        if (where != expected) {
            return QStringLiteral("the card is in %1, not in %2 where the last move put it").arg(where, expected);
        }
        end->confirmedLater = true;
        return QString();
    }

    // Each try of the step until the clerk sees it succeed, gives up, or leaves it unanswered.
    QString clerkTries(int i, const DayClerkStep &step, const QString &action, qsizetype sentBefore, ClerkStepEnd *end)
    {
        if (step.fault == ClerkFault::secondLineAfterLost) {
            return clerkAddsSecondLine(i, step, action, sentBefore, end);
        }
        if (step.fault == ClerkFault::keptAfterOtherChange) {
            return clerkMoveAfterOtherChange(i, step, end);
        }
        const bool desk = clerkDesk(step.write);
        for (int attempt = 0; attempt < 3 && !end->last.ok; ++attempt) {
            auto first = std::make_shared<ClerkOutcome>();
            auto second = std::make_shared<ClerkOutcome>();
            QCoro::Task<void> running =
                clerkTry(clerkWrites(m_office->workspace(), step.write, m_targets, i, false), first);
            std::optional<QCoro::Task<void>> twice;
            if (step.fault == ClerkFault::doubleClick && attempt == 0) {
                twice = clerkTry(clerkWrites(m_office->workspace(), step.write, m_targets, i, true), second);
            }
            if (step.fault == ClerkFault::editorClosed && attempt == 0) {
                if (!desk) {
                    m_office->workspace()->editorHost()->close(clerkEditor(step.write));
                } else if (clerkForm(step.write)) {
                    m_form->reject(); // refused while it saves: the clerk sees how it ends
                }
            }
            if (!KivoTest::waitFor([&] { return first->done && (!twice || second->done); }, 30000)) {
                return QStringLiteral("the write never ended");
            }
            // A screen's second press does nothing while the first runs: the screen shows the first's end.
            end->last = first->ok || !twice || desk ? *first : *second;
            if (end->last.ok) {
                break;
            }
            const bool kept = !desk || clerkForm(step.write);
            const bool leaves = step.givesUp || step.fault == ClerkFault::editorClosed
                || step.fault == ClerkFault::assistantOpened || step.fault == ClerkFault::noKeyring;
            if (end->last.mayHaveBeen && kept && leaves) {
                const QString left = clerkLeavesUnanswered(i, step, action, sentBefore);
                if (!left.isEmpty()) {
                    return left;
                }
                end->confirmedLater = true;
                break;
            }
            if (step.fault == ClerkFault::sessionExpired && attempt == 0) {
                if (!clerkSignsInAgain()) {
                    return QStringLiteral("signing in again failed");
                }
                if (desk && !clerkOpensDesk(i, step.write)) {
                    return QStringLiteral("the desk's screen could not be read again");
                }
            }
            if (step.givesUp) {
                break;
            }
        }
        return QString();
    }

    // What the back end holds of the step against what the clerk saw of it.
    QString clerkChecksStep(int i, const DayClerkStep &step, const QString &action, int stored, qsizetype sentBefore,
                            const ClerkStepEnd &end)
    {
        // One write, one request id applied, by the back end's own table of applied writes.
        // An earlier write confirmed on the way (an appointment's editor confirms the one left
        // unanswered before it saves its own) is that write's, not this step's.
        QSet<QString> earlierIds;
        for (const ClerkSeen &earlier : std::as_const(m_seen)) {
            earlierIds.unite(earlier.ids);
        }
        earlierIds.unite(m_othersIds);
        const QList<FakeBackend::Request> all = clerkRequests(action).mid(sentBefore);
        QList<FakeBackend::Request> sent;
        for (const FakeBackend::Request &request : all) {
            if (!earlierIds.contains(clerkComId(request))) {
                sent.append(request);
            }
        }
        const int writes = step.fault == ClerkFault::secondLineAfterLost ? 2 : 1;
        ClerkSeen record{i, action, {}, writes};
        for (const FakeBackend::Request &request : sent) {
            if (const QString id = clerkComId(request); !id.isEmpty()) {
                record.ids.insert(id);
            }
        }
        m_seen.append(record);
        const int applied = clerkApplied(record.ids);
        if (applied > writes) {
            return QStringLiteral("the write was applied under %1 request ids").arg(applied);
        }
        if (end.last.ok || end.confirmedLater) {
            if (stored != writes) {
                return QStringLiteral("the write the clerk saw succeed is stored %1 times").arg(stored);
            }
        } else if (end.last.mayHaveBeen) {
            if (stored > 1) {
                return QStringLiteral("the write the clerk was told may have been recorded is stored %1 times")
                    .arg(stored);
            }
        } else if (stored != 0) {
            return QStringLiteral("the write the clerk saw fail (\"%1\") is stored %2 times")
                .arg(end.last.told)
                .arg(stored);
        }
        // A lost reply is answered by sending the same request id again, never a new one.
        // (The lost reply may have been an earlier write's confirmation, sent first: then this
        // step's own write went once.) A receipt is not sent again: the documents listed after
        // it tell whether it was made.
        // After a lost card move the board is read again and shows the card in its new column,
        // so trying again sends nothing.
        if (step.fault == ClerkFault::replyLost && !step.givesUp && step.write != ClerkWrite::receipt) {
            const bool movedOnReRead = step.write == ClerkWrite::cardMove && sent.size() == 1;
            const bool sameId = sent.size() < 2 && record.ids.size() == 1
                ? all.size() > sent.size() || movedOnReRead
                : sent.size() >= 2 && clerkComId(sent.at(1)) == clerkComId(sent.at(0));
            if (!sameId) {
                return QStringLiteral("a write whose reply was lost was sent again under a new request id");
            }
        }
        return QString();
    }

    // One step of the day: its records and screens, its fault, the clerk's tries, the checks.
    QString clerkStep(int i, const DayClerkStep &step)
    {
        m_targets.customer = m_customers.at(i % 2);
        if (step.write == ClerkWrite::close || step.write == ClerkWrite::cancel || step.write == ClerkWrite::receipt) {
            m_targets.closing = clerkDocument(*m_desk, m_office->sampleSession, m_targets.customer, i % 4 + 1,
                                              step.write != ClerkWrite::close);
            if (m_targets.closing.isEmpty()) {
                return QStringLiteral("its document could not be made");
            }
        }
        m_board.reset();
        m_agenda.reset();
        m_form.reset();
        m_debts.reset();
        if (clerkDesk(step.write) && !clerkOpensDesk(i, step.write)) {
            return QStringLiteral("the desk's screen could not be read");
        }
        if (step.write == ClerkWrite::cardMove) {
            m_targets.card = clerkMovableCard(*m_board, &m_targets.column);
            if (m_targets.card.isEmpty()) {
                // Every card of the clerk's has reached its last column.
                m_seen.append({i, QString(), {}});
                return QString();
            }
        }
        const QString action = clerkAction(step.write);
        const QString records = clerkRecords(step.write, m_targets);
        const int before = clerkScalar(records).toInt();
        const qsizetype sentBefore = clerkRequests(action).size();
        clerkMeetsFault(m_office->backend, step, action);
        ClerkStepEnd end;
        const QString failed = clerkTries(i, step, action, sentBefore, &end);
        m_office->backend.clearFaults();
        m_fakes.secureStorage->missing = false;
        if (!failed.isEmpty()) {
            return failed;
        }
        return clerkChecksStep(i, step, action, clerkScalar(records).toInt() - before - end.byOthers, sentBefore, end);
    }

    // The day's end: no write applied under a second request id by a later confirmation; each
    // customer's current account moved by their documents less their payments and receipts,
    // and what those documents still owe is the same sum.
    QString clerkEndsDay(int *step)
    {
        for (const ClerkSeen &seen : std::as_const(m_seen)) {
            const int applied = clerkApplied(seen.ids);
            if (applied > seen.writes) {
                *step = seen.step;
                return QStringLiteral("the write was applied under %1 request ids").arg(applied);
            }
        }
        for (const QString &customer : m_customers) {
            const std::optional<qint64> account = clerkAccount(*m_desk, m_office->sampleSession, customer);
            if (!account) {
                return QStringLiteral("the current account could not be read");
            }
            const qint64 moved = *account - m_accountBefore.value(customer);
            const ClerkLedger ledger = clerkLedgerIn(clerkDatabase(), customer, m_lastDocument, m_lastPayment);
            const qint64 owed = ledger.documents - ledger.payments - ledger.receipts;
            if (m_replay) {
                qInfo("%s: account moved %lld cents; documents %lld, payments %lld, receipts %lld; still owed %lld",
                      qPrintable(customer), moved, ledger.documents, ledger.payments, ledger.receipts, ledger.owing);
            }
            if (moved != owed) {
                return QStringLiteral("the current account of %1 moved %2 cents, its documents less its payments and "
                                      "receipts %3")
                    .arg(customer)
                    .arg(moved)
                    .arg(owed);
            }
            if (ledger.owing != owed) {
                return QStringLiteral("%1 still owes %2 cents on the day's documents, which less their payments and "
                                      "receipts come to %3")
                    .arg(customer)
                    .arg(ledger.owing)
                    .arg(owed);
            }
        }
        return QString();
    }

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    void init()
    {
        m_fakes.install();
        // Each day starts on a machine with an empty outbox.
        WriteOutbox::clearForTesting();
    }
    void cleanup()
    {
        m_board.reset();
        m_agenda.reset();
        m_form.reset();
        m_debts.reset();
        m_desk.reset();
        m_office.reset();
        m_seen.clear();
        m_othersIds.clear();
        m_accountBefore.clear();
        QuenzorService::setDeadlineForTesting(std::nullopt);
    }

    void clerkDay_data()
    {
        QTest::addColumn<quint32>("seed");
        for (const quint32 seed : daySeeds()) {
            QTest::addRow("seed %u", seed) << seed;
        }
    }

    // The office's side of the day: each write tried again until the clerk sees it succeed,
    // unless the clerk gives up.
    void clerkDay()
    {
        QFETCH(quint32, seed);
        m_seed = seed;
        m_schedule.clear();
        m_replay = qEnvironmentVariableIsSet("KIVO_DAY_SEED");
        DeviceLocale::setForTesting(QStringLiteral("pt-PT"));
        const WorkspaceExtensions saved = workspaceExtensions();
        const auto restore = qScopeGuard([saved] {
            workspaceExtensions() = saved;
            DeviceLocale::setForTesting(QString());
        });
        // The editors are blank pages: the day writes through the host and the modules alone.
        auto blank = [](Row, bool, WorkspaceEditorCallbacks) -> QWidget * { return new QWidget; };
        workspaceExtensions().documentEditor = blank;
        workspaceExtensions().entityEditor = blank;
        // The day's own set-up (sign-in, the workspace's first reads) meets no fault, so it is not
        // held to the short deadline: on a loaded machine it would fail before the day began.
        const QString begun = beginDay();
        QVERIFY2(begun.isEmpty(), qPrintable(begun));
        // A reply held past this is past the client's deadline.
        QuenzorService::setDeadlineForTesting(std::chrono::milliseconds(1500));

        const QList<DayClerkStep> day = drawClerkDay(seed, 14);
        for (int i = 0; i < day.size(); ++i) {
            m_schedule.append(describeClerkStep(i, day.at(i)));
            if (m_replay) {
                qInfo("%s", qPrintable(m_schedule.last()));
            }
            const QString failure = clerkStep(i, day.at(i));
            QVERIFY2(failure.isEmpty(), qPrintable(where(i, failure)));
        }
        int step = int(day.size()) - 1;
        const QString ended = clerkEndsDay(&step);
        QVERIFY2(ended.isEmpty(), qPrintable(where(step, ended)));
    }
};

QTEST_MAIN(TestClerkDay)
#include "tst_clerk_day.moc"
