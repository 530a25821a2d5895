// The office's side of a trading day, drawn from one seed with faults from the same seed: the
// clerk's writes (customers, invoices, lines, payments, closes, cancels, credit notes) through
// the office modules and the editor host, and the service desk's (card moves on the board,
// appointments in the agenda's editor), against the sample back end. At the end of the day,
// every write the clerk saw succeed is stored once, none the clerk saw fail is stored unless the
// clerk was told it may have been (and it is then still offered until confirmed), no write was
// applied under two request ids, and each customer's current account moved by their documents
// less their payments, to the cent.
// KIVO_DAY_SEED=N replays one day and prints its schedule.
#include "core/client/office_pending_writes.h"
#include "core/client/quenzor_service.h"
#include "core/errors/quenzor_error_text.h"
#include "core/numbers/office_number.h"
#include "core/texts/pos_text.h"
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

#include "await_task.h"
#include "clerk_day_plan.h"
#include "day_seeds.h"
#include "fake_plugins.h"
#include "office_backend_fixture.h"
#include "workspace_fixture.h"

#include <QDate>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSet>
#include <QSqlQuery>
#include <QTest>

#include <chrono>
#include <memory>

namespace {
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

// Whether `text` tells the clerk, in the day's language, that the write got no answer and may be
// recorded all the same.
bool clerkToldUnanswered(const QString &text)
{
    return text.contains(PosText::fromCode(QStringLiteral("pt")).ui(QStringLiteral("writeUnconfirmed")));
}

QCoro::Task<void> clerkTry(QCoro::Task<void> write, std::shared_ptr<ClerkOutcome> outcome)
{
    try {
        co_await std::move(write);
        outcome->ok = true;
    } catch (const ClerkShown &shown) {
        outcome->told = QString::fromStdString(shown.what());
        outcome->mayHaveBeen = clerkToldUnanswered(outcome->told);
    } catch (...) {
        outcome->told = QuenzorErrorText::forDisplay(std::current_exception());
        outcome->mayHaveBeen = clerkToldUnanswered(outcome->told);
    }
    outcome->done = true;
}

// The records one step is about: the documents it closes, cancels, pays or adds lines to.
struct ClerkTargets
{
    QString draft;   // open, for lines
    QString paid;    // closed, for payments
    QString closing; // a draft with a line, closed by a close step
    QString customer;
    // The service desk's screens of the step: the board with the card to move and where to,
    // and the agenda's editor of a new appointment.
    KanbanScreenState *board = nullptr;
    QString card;
    QString column;
    AgendaEditor *agenda = nullptr;
};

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
    co_await board->move(*moving, *to);
    if (board && board->error()) {
        throw ClerkShown(*board->error());
    }
}

QCoro::Task<void> clerkBooks(QPointer<AgendaEditor> agenda)
{
    co_await agenda->save();
    if (agenda && agenda->result() != QDialog::Accepted) {
        throw ClerkShown(agenda->errorText().value_or(QStringLiteral("not saved")));
    }
}

// What the day saw of one step, for the checks at its end.
struct ClerkSeen
{
    int step = 0;
    QString action;
    QSet<QString> ids; // the request ids it was sent under
};
} // namespace

class TestClerkDay : public QObject
{
    Q_OBJECT

private:
    FakePlugins m_fakes;
    quint32 m_seed = 0;
    QStringList m_schedule;

    // The sentence every failure carries: the seed, the step, and the day up to it.
    QString where(int step, const QString &what) const
    {
        return QStringLiteral("seed %1, step %2: %3\nschedule up to the fault:\n  %4")
            .arg(m_seed)
            .arg(step + 1)
            .arg(what, m_schedule.mid(0, step + 1).join(QStringLiteral("\n  ")));
    }

    // The office write of `step`, through the path its editor takes.
    static QCoro::Task<void> clerkWrites(WorkspaceScreen *screen, ClerkWrite write, ClerkTargets targets, int step)
    {
        using Kind = OfficeRecordRows::EditorKind;
        if (write == ClerkWrite::customer) {
            Row fields{{QStringLiteral("Tipo_Entidade"), QStringLiteral("C")},
                       {QStringLiteral("Nome"), QStringLiteral("Cliente do dia %1").arg(step)}};
            co_await screen->module(WorkspaceModules::entities)->save(std::move(fields), true);
        } else if (write == ClerkWrite::document || write == ClerkWrite::creditNote) {
            const bool credit = write == ClerkWrite::creditNote;
            Row header{{QStringLiteral("Tipo_Documento"), credit ? QStringLiteral("NC") : QStringLiteral("FT")},
                       {QStringLiteral("Serie"), QStringLiteral("A")},
                       {QStringLiteral("Entidade"), targets.customer}};
            co_await screen->module(WorkspaceModules::documents)->save(std::move(header), true);
        } else if (write == ClerkWrite::line) {
            Row line = clerkLine(targets.draft, step % 3 + 1);
            co_await screen->editorHost()->execute(Kind::document, QStringLiteral("Document.Line.Create"),
                                                   targets.draft, std::move(line));
        } else if (write == ClerkWrite::payment) {
            Row payment{{QStringLiteral("Pagamento_Data"), QDate::currentDate().toString(Qt::ISODate)},
                        {QStringLiteral("Pagamento_Forma"), QStringLiteral("NU")},
                        {QStringLiteral("Pagamento_Valor"), QStringLiteral("1.%1").arg(step % 90 + 10)}};
            co_await screen->editorHost()->execute(Kind::document, QStringLiteral("Document.Payment.Save"),
                                                   targets.paid, std::move(payment));
        } else if (write == ClerkWrite::cardMove) {
            co_await clerkMovesCard(targets.board, targets.card, targets.column);
        } else if (write == ClerkWrite::appointment) {
            co_await clerkBooks(targets.agenda);
        } else if (write == ClerkWrite::close) {
            Row close{{QStringLiteral("Documento"), targets.closing}};
            co_await screen->editorHost()->execute(Kind::document, QStringLiteral("Document.Close"), targets.closing,
                                                   std::move(close));
        } else {
            Row cancel{{QStringLiteral("Documento"), targets.closing},
                       {QStringLiteral("Motivo"), QStringLiteral("Emitida por engano")}};
            co_await screen->editorHost()->execute(Kind::document, QStringLiteral("Document.Cancel"), targets.closing,
                                                   std::move(cancel));
        }
    }

    static Row clerkLine(const QString &document, int quantity)
    {
        return Row{{QStringLiteral("Documento"), document},
                   {QStringLiteral("Referencia"), QStringLiteral("CAF001")},
                   {QStringLiteral("Quantidade"), QString::number(quantity)},
                   {QStringLiteral("Preco"), QStringLiteral("0.80")},
                   {QStringLiteral("IVA"), QStringLiteral("INT")}};
    }

    static QString clerkScalar(WorkspaceFixture &office, const QString &sql)
    {
        QSqlQuery query(office.backend.useSampleBackend().database());
        return query.exec(sql) && query.next() ? query.value(0).toString() : QStringLiteral("<none>");
    }

    // What one write of `write` adds: its records counted.
    static QString clerkRecords(ClerkWrite write, const ClerkTargets &targets)
    {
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
            return QStringLiteral("SELECT closed FROM office_documents WHERE id = %1").arg(targets.closing);
        case ClerkWrite::cancel:
            return QStringLiteral("SELECT annulled FROM office_documents WHERE id = %1").arg(targets.closing);
        case ClerkWrite::cardMove:
            return QStringLiteral("SELECT COUNT(*) FROM kanban_history WHERE card = '%1' AND description LIKE "
                                  "'Moveu %'")
                .arg(targets.card);
        case ClerkWrite::appointment:
            return QStringLiteral("SELECT COUNT(*) FROM agenda_appointments WHERE company = 'x' AND name LIKE 'Cliente "
                                  "do dia %'");
        }
        return {};
    }

    static QString clerkAction(ClerkWrite write)
    {
        static const char *actions[] = {"Entity.Create",        "Document.Create", "Document.Line.Create",
                                        "Document.Payment.Save", "Document.Close",  "Document.Cancel",
                                        "Document.Create",       "Kanban.Move",     "Agenda.Create"};
        return QString::fromLatin1(actions[int(write)]);
    }

    static OfficeRecordRows::EditorKind clerkEditor(ClerkWrite write)
    {
        using Kind = OfficeRecordRows::EditorKind;
        return write == ClerkWrite::customer ? Kind::entity : Kind::document;
    }

    // A document of `customer` made outside the editors, with one line; closed when asked.
    static QString clerkDocument(WorkspaceFixture &office, const QString &customer, int quantity, bool closed)
    {
        QuenzorService service(&office.client, office.backend.url());
        const Row header{{QStringLiteral("Tipo_Documento"), QStringLiteral("FT")},
                         {QStringLiteral("Serie"), QStringLiteral("A")},
                         {QStringLiteral("Entidade"), customer}};
        const auto created =
            awaitTask(service.execute(office.sampleSession, QStringLiteral("Document.Create"), QString(), 0, header));
        if (!created.ok() || created.value->isEmpty()) {
            return QString();
        }
        const QString number = created.value->constFirst().value(QStringLiteral("Documento"));
        const auto line = awaitTask(service.execute(office.sampleSession, QStringLiteral("Document.Line.Create"),
                                                    number, 0, clerkLine(number, quantity)));
        if (!line.ok()) {
            return QString();
        }
        if (closed) {
            const auto close = awaitTask(service.execute(office.sampleSession, QStringLiteral("Document.Close"),
                                                         number, 0, Row{{QStringLiteral("Documento"), number}}, true));
            if (!close.ok()) {
                return QString();
            }
        }
        return number;
    }

    // The customer's current account as the client reads and sums it, in cents.
    static std::optional<qint64> clerkAccount(WorkspaceFixture &office, const QString &customer)
    {
        QuenzorService service(&office.client, office.backend.url());
        const auto rows = awaitTask(service.execute(
            office.sampleSession, QStringLiteral("CurrentAccount.Query"), QString(), 0,
            Row{{QStringLiteral("Entidade"), customer},
                {QStringLiteral("Data_Inicio"), QStringLiteral("2000-01-01")},
                {QStringLiteral("Data_Fim"), QDate::currentDate().addDays(1).toString(Qt::ISODate)},
                {QStringLiteral("Moeda"), QStringLiteral("%")},
                {QStringLiteral("Morada"), QStringLiteral("%")}}));
        if (!rows.ok()) {
            return std::nullopt;
        }
        mpz_class balance = 0;
        for (const Row &row : *rows.value) {
            balance += OfficeNumber::accountTenThousandths(row.value(QStringLiteral("Valor_Debito")));
            balance -= OfficeNumber::accountTenThousandths(row.value(QStringLiteral("Valor_Credito")));
        }
        return qint64(mpz_class(balance / 100).get_si());
    }

    // What the customer's documents made after `document` and their payments made after
    // `payment` should add to the account: each live closed document's total less its payments.
    static qint64 clerkOwed(WorkspaceFixture &office, const QString &customer, qint64 document, qint64 payment)
    {
        const QString owed = clerkScalar(
            office, QStringLiteral("SELECT COALESCE(SUM(debit_cents - credit_cents), 0) FROM office_documents WHERE "
                                   "company = 'x' AND side = 'C' AND internal = 0 AND closed = 1 AND annulled = 0 AND "
                                   "entity = '%1' AND id > %2")
                        .arg(customer)
                        .arg(document));
        const QString paid = clerkScalar(
            office, QStringLiteral("SELECT COALESCE(SUM(p.amount_cents), 0) FROM office_document_payments p JOIN "
                                   "office_documents d ON d.id = p.document WHERE d.company = 'x' AND d.entity = '%1' "
                                   "AND p.id > %2")
                        .arg(customer)
                        .arg(payment));
        return owed.toLongLong() - paid.toLongLong();
    }

    // Signs in again after the session ended: the frame goes and a new one opens.
    static bool clerkSignsInAgain(WorkspaceFixture &office)
    {
        office.navigator->popRoute(office.frame);
        if (!QTest::qWaitFor([&office] { return !office.frame; }, 5000)) {
            return false;
        }
        office.openSample(QStringLiteral("x"));
        return QTest::qWaitFor(
            [&office] { return office.workspace() && !office.workspace()->state()->loading; }, 15000);
    }

    // Opens a new record in the editor of `write`'s kind: a write its earlier editor left
    // unanswered goes again, under its id, and the screen says how it ended.
    static bool clerkReopens(WorkspaceFixture &office, ClerkWrite write, const QString &customer)
    {
        const bool entity = write == ClerkWrite::customer;
        office.workspace()->select(entity ? WorkspaceModules::entities : WorkspaceModules::documents);
        if (!QTest::qWaitFor([&office] { return !office.workspace()->state()->loading; }, 15000)) {
            return false;
        }
        office.workspace()->editorHost()->show(clerkEditor(write),
                                               entity ? Row() : Row{{QStringLiteral("Entidade"), customer}}, true);
        return true;
    }

    // A card of the clerk's that may move on to a column of the board with room, and that column.
    static QString clerkMovableCard(const KanbanScreenState &board, QString *column)
    {
        for (const KanbanBoard &each : board.boards()) {
            for (const KanbanCard &card : each.cards()) {
                if (!board.mayMove(card) || card.text("user").trimmed().isEmpty()) {
                    continue;
                }
                for (const QString &next : each.destinations()) {
                    const std::optional<KanbanBoard> to = board.board(next);
                    if (to && !KanbanScreenState::fullColumnText(*to)) {
                        *column = next;
                        return card.id();
                    }
                }
            }
        }
        return QString();
    }

    // How many of `ids` the back end applied.
    static int clerkApplied(WorkspaceFixture &office, const QSet<QString> &ids)
    {
        QStringList quoted;
        for (const QString &id : ids) {
            quoted.append(u'\'' + QString(id).replace(u'\'', QStringLiteral("''")) + u'\'');
        }
        if (quoted.isEmpty()) {
            return 0;
        }
        return clerkScalar(office, QStringLiteral("SELECT COUNT(*) FROM applied_requests WHERE com_id IN (%1)")
                                       .arg(quoted.join(u',')))
            .toInt();
    }

    static QList<OfficePendingWrites::Write> clerkPending(WorkspaceFixture &office)
    {
        OfficePendingWrites pending(office.backend.url().toString() + QLatin1Char('|') + office.sampleSession.company
                                    + QLatin1Char('|') + office.sampleSession.user);
        return pending.all();
    }

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    void init()
    {
        m_fakes.install();
        OfficePendingWrites::forgetRunForTesting();
    }
    void cleanup() { QuenzorService::setDeadlineForTesting(std::nullopt); }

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
        const bool replay = qEnvironmentVariableIsSet("KIVO_DAY_SEED");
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
        // A reply held this long is past the client's deadline.
        QuenzorService::setDeadlineForTesting(std::chrono::milliseconds(1500));
        const int pastDeadlineMs = 2000;
        WorkspaceFixture office;
        office.openSample(QStringLiteral("x"));
        QuenzorService deskService(&office.client, office.backend.url());
        QTRY_VERIFY(office.workspace() && !office.workspace()->state()->loading);
        const QStringList customers{QStringLiteral("C0001"), QStringLiteral("C0002")};
        const qint64 lastDocument =
            clerkScalar(office, QStringLiteral("SELECT MAX(id) FROM office_documents")).toLongLong();
        const QString paymentsSoFar = QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM office_document_payments");
        const qint64 lastPayment = clerkScalar(office, paymentsSoFar).toLongLong();
        QHash<QString, qint64> accountBefore;
        for (const QString &customer : customers) {
            const std::optional<qint64> account = clerkAccount(office, customer);
            QVERIFY2(account, "the current account could not be read");
            accountBefore.insert(customer, *account);
        }
        // The day's open invoice, which the lines are about, and its closed one, which the
        // payments are about: enough owed on it for every payment of the day.
        ClerkTargets targets;
        targets.draft = clerkDocument(office, customers.at(0), 1, false);
        targets.paid = clerkDocument(office, customers.at(0), 40, true);
        QVERIFY2(!targets.draft.isEmpty() && !targets.paid.isEmpty(), "the day's invoices could not be made");

        const QList<DayClerkStep> day = drawClerkDay(seed, 14);
        QList<ClerkSeen> seen;
        for (int i = 0; i < day.size(); ++i) {
            const DayClerkStep &step = day.at(i);
            m_schedule.append(describeClerkStep(i, step));
            if (replay) {
                qInfo("%s", qPrintable(m_schedule.last()));
            }
            targets.customer = customers.at(i % 2);
            if (step.write == ClerkWrite::close || step.write == ClerkWrite::cancel) {
                targets.closing = clerkDocument(office, targets.customer, i % 4 + 1, step.write == ClerkWrite::cancel);
                QVERIFY2(!targets.closing.isEmpty(),
                         qPrintable(where(i, QStringLiteral("its document could not be made"))));
            }
            const bool desk = step.write == ClerkWrite::cardMove || step.write == ClerkWrite::appointment;
            std::unique_ptr<KanbanScreenState> board;
            std::unique_ptr<AgendaEditor> agenda;
            // The board or the editor as the clerk opens it, signed in as now.
            auto openDesk = [&] {
                if (step.write == ClerkWrite::cardMove) {
                    board = std::make_unique<KanbanScreenState>(&deskService, office.sampleSession);
                    targets.board = board.get();
                    return awaitTask(board->prepare()).ok() && !board->error();
                }
                const auto lookups =
                    awaitTask(deskService.execute(office.sampleSession, QStringLiteral("Agenda.Lookup")));
                if (!lookups.ok()) {
                    return false;
                }
                const QDateTime slot(QDate::currentDate().addDays(1 + i), QTime(9 + i % 8, 0));
                agenda = std::make_unique<AgendaEditor>(
                    AgendaEditorArgs{&deskService, office.sampleSession, *lookups.value, std::nullopt, slot});
                targets.agenda = agenda.get();
                auto *name = agenda->findChild<QLineEdit *>(QStringLiteral("agendaEditorName"));
                if (name) {
                    name->setText(QStringLiteral("Cliente do dia %1").arg(i));
                }
                return name != nullptr;
            };
            if (desk) {
                QVERIFY2(openDesk(), qPrintable(where(i, QStringLiteral("the board or the agenda could not be read"))));
            }
            if (step.write == ClerkWrite::cardMove) {
                targets.card = clerkMovableCard(*board, &targets.column);
                if (targets.card.isEmpty()) {
                    // Every card of the clerk's has reached its last column.
                    seen.append({i, QString(), {}});
                    continue;
                }
            }
            const QString action = clerkAction(step.write);
            const QString records = clerkRecords(step.write, targets);
            const int before = clerkScalar(office, records).toInt();
            const qsizetype sentBefore = office.backend.requestsFor(action).size();
            switch (step.fault) {
            case ClerkFault::replyLost:
                office.backend.faultNext(action, FakeBackend::Fault::replyLost);
                break;
            case ClerkFault::refused:
                office.backend.faultNext(action, FakeBackend::Fault::refused);
                break;
            case ClerkFault::delayed:
            case ClerkFault::editorClosed:
                office.backend.faultNext(action, FakeBackend::Fault::delayed, pastDeadlineMs);
                break;
            case ClerkFault::sessionExpired:
                office.backend.expireSampleSessions();
                break;
            case ClerkFault::restart:
                office.backend.restartSampleBackend();
                break;
            default:
                break;
            }
            ClerkOutcome last;
            bool confirmedLater = false;
            for (int attempt = 0; attempt < 3 && !last.ok; ++attempt) {
                auto first = std::make_shared<ClerkOutcome>();
                auto second = std::make_shared<ClerkOutcome>();
                QCoro::Task<void> running = clerkTry(clerkWrites(office.workspace(), step.write, targets, i), first);
                std::optional<QCoro::Task<void>> twice;
                if (step.fault == ClerkFault::doubleClick && attempt == 0) {
                    twice = clerkTry(clerkWrites(office.workspace(), step.write, targets, i), second);
                }
                if (step.fault == ClerkFault::editorClosed && attempt == 0 && !desk) {
                    office.workspace()->editorHost()->close(clerkEditor(step.write));
                }
                QVERIFY2(QTest::qWaitFor([&] { return first->done && (!twice || second->done); }, 30000),
                         qPrintable(where(i, QStringLiteral("the write never ended"))));
                // A screen's second press does nothing while the first runs: the screen shows the first's end.
                last = first->ok || !twice || desk ? *first : *second;
                if (last.ok) {
                    break;
                }
                if (last.mayHaveBeen && !desk && (step.givesUp || step.fault == ClerkFault::editorClosed)) {
                    // The clerk leaves it: the write is still offered, and goes again under its
                    // id when an editor of its kind opens.
                    office.workspace()->editorHost()->close(clerkEditor(step.write));
                    const QSet<QString> sent = [&] {
                        QSet<QString> ids;
                        for (const FakeBackend::Request &request : office.backend.requestsFor(action).mid(sentBefore)) {
                            ids.insert(OfficeBackendFixture::comId(request));
                        }
                        return ids;
                    }();
                    auto offered = [&] {
                        for (const OfficePendingWrites::Write &write : clerkPending(office)) {
                            if (sent.contains(write.comId)) {
                                return true;
                            }
                        }
                        return false;
                    };
                    QVERIFY2(offered(), qPrintable(where(i, QStringLiteral("the write the clerk was told may have been "
                                                                           "recorded is no longer offered"))));
                    QVERIFY2(clerkReopens(office, step.write, targets.customer),
                             qPrintable(where(i, QStringLiteral("the list never loaded"))));
                    QVERIFY2(QTest::qWaitFor([&] { return !offered(); }, 15000),
                             qPrintable(where(i, QStringLiteral("the write left unanswered was never confirmed"))));
                    confirmedLater = true;
                    break;
                }
                if (step.fault == ClerkFault::sessionExpired && attempt == 0) {
                    QVERIFY2(clerkSignsInAgain(office),
                             qPrintable(where(i, QStringLiteral("signing in again failed"))));
                    QVERIFY2(!desk || openDesk(),
                             qPrintable(where(i, QStringLiteral("the board or the agenda could not be read again"))));
                }
                if (step.givesUp) {
                    break;
                }
            }
            office.backend.clearFaults();
            // One write, one request id applied, by the back end's own table of applied writes.
            // An earlier write confirmed on the way (an appointment's editor confirms the one left
            // unanswered before it saves its own) is that write's, not this step's.
            QSet<QString> earlierIds;
            for (const ClerkSeen &earlier : std::as_const(seen)) {
                earlierIds.unite(earlier.ids);
            }
            QList<FakeBackend::Request> sent;
            for (const FakeBackend::Request &request : office.backend.requestsFor(action).mid(sentBefore)) {
                if (!earlierIds.contains(OfficeBackendFixture::comId(request))) {
                    sent.append(request);
                }
            }
            ClerkSeen record{i, action, {}};
            for (const FakeBackend::Request &request : sent) {
                record.ids.insert(OfficeBackendFixture::comId(request));
            }
            seen.append(record);
            const int applied = clerkApplied(office, record.ids);
            QVERIFY2(applied <= 1, qPrintable(where(i, QStringLiteral("the write was applied under %1 request ids")
                                                           .arg(applied))));
            const int stored = clerkScalar(office, records).toInt() - before;
            if (last.ok || confirmedLater) {
                QVERIFY2(stored == 1, qPrintable(where(i, QStringLiteral("the write the clerk saw succeed is stored %1 "
                                                                         "times")
                                                              .arg(stored))));
            } else if (last.mayHaveBeen) {
                QVERIFY2(stored <= 1,
                         qPrintable(where(i, QStringLiteral("the write the clerk was told may have been recorded is "
                                                            "stored %1 times")
                                                 .arg(stored))));
            } else {
                QVERIFY2(stored == 0,
                         qPrintable(where(i, QStringLiteral("the write the clerk saw fail (\"%1\") is stored %2 times")
                                                 .arg(last.told)
                                                 .arg(stored))));
            }
            // A lost reply is answered by sending the same request id again, never a new one.
            // (The lost reply may have been an earlier write's confirmation, sent first: then this
            // step's own write went once.)
            if (step.fault == ClerkFault::replyLost && !step.givesUp) {
                const bool sameId = sent.size() < 2 && record.ids.size() == 1
                    ? office.backend.requestsFor(action).mid(sentBefore).size() > sent.size()
                    : sent.size() >= 2
                        && OfficeBackendFixture::comId(sent.at(1)) == OfficeBackendFixture::comId(sent.at(0));
                QVERIFY2(sameId, qPrintable(where(i, QStringLiteral("a write whose reply was lost was sent again under "
                                                                    "a new request id"))));
            }
        }

        // Nothing confirmed later applied a write of the day under a second request id.
        const int lastStep = int(day.size()) - 1;
        for (const ClerkSeen &step : std::as_const(seen)) {
            const int applied = clerkApplied(office, step.ids);
            const QString twice = QStringLiteral("the write was applied under %1 request ids").arg(applied);
            QVERIFY2(applied <= 1, qPrintable(where(step.step, twice)));
        }
        // Each customer's current account moved by their day's documents less their payments.
        for (const QString &customer : customers) {
            const std::optional<qint64> account = clerkAccount(office, customer);
            QVERIFY2(account, qPrintable(where(lastStep, QStringLiteral("the current account could not be read"))));
            const qint64 moved = *account - accountBefore.value(customer);
            const qint64 owed = clerkOwed(office, customer, lastDocument, lastPayment);
            if (replay) {
                qInfo("current account of %s: moved %lld cents, documents less payments %lld", qPrintable(customer),
                      moved, owed);
            }
            QVERIFY2(moved == owed,
                     qPrintable(where(lastStep, QStringLiteral("the current account of %1 moved %2 cents, its "
                                                               "documents less its payments %3")
                                                    .arg(customer)
                                                    .arg(moved)
                                                    .arg(owed))));
        }
    }
};

QTEST_MAIN(TestClerkDay)
#include "tst_clerk_day.moc"
