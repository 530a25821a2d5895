// The office's side of a trading day, continued: one step of the day, the screens it opens (the
// service form, the debts, the service desk's board and agenda), its tries until the clerk sees
// it succeed or gives up, and the checks at its end.
#include "clerk_day_test.h"

// A line whose reply was lost, then another, different line on the same invoice: it goes as
// its own write, and the first, unless confirmed on the way, is offered again when the invoice
// opens and goes once under its id. Both lines are there once.
QString TestClerkDay::clerkAddsSecondLine(int i, const DayClerkStep &step, const QString &action,
                                          qsizetype sentBefore, ClerkStepEnd *end)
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
QSet<QString> TestClerkDay::clerkSentIds(const QString &action, qsizetype sentBefore) const
{
    QSet<QString> ids;
    for (const FakeBackend::Request &request : clerkRequests(action).mid(sentBefore)) {
        if (const QString id = clerkComId(request); !id.isEmpty()) {
            ids.insert(id);
        }
    }
    return ids;
}

// The service form of step `i` as the clerk opens it, once its look-up lists are in; it
// takes the write an earlier form of its kind left unanswered.
bool TestClerkDay::clerkOpensForm(int i, ClerkWrite write)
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
bool TestClerkDay::clerkOpensDebts()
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
bool TestClerkDay::clerkOpensDesk(int i, ClerkWrite write)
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
QString TestClerkDay::clerkLeavesUnanswered(int i, const DayClerkStep &step, const QString &action,
                                            qsizetype sentBefore)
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
QString TestClerkDay::clerkMoveAfterOtherChange(int i, const DayClerkStep &step, ClerkStepEnd *end)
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
    // Applied is said as good news, refused as the board's own refusal; either is said.
    if (m_board->error() ? m_board->errorMayPassOnRetry() : !m_board->notice()) {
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
QString TestClerkDay::clerkTries(int i, const DayClerkStep &step, const QString &action, qsizetype sentBefore,
                                 ClerkStepEnd *end)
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
QString TestClerkDay::clerkChecksStep(int i, const DayClerkStep &step, const QString &action, int stored,
                                      qsizetype sentBefore, const ClerkStepEnd &end)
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
QString TestClerkDay::clerkStep(int i, const DayClerkStep &step)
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
