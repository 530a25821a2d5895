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
// KIVO_DAY_SEED=N replays one day and prints its schedule. One step of the day is its section
// clerk_day_steps.cpp.
#include "clerk_day_test.h"
#include "record_editor_plug.h"

QList<FakeBackend::Request> TestClerkDay::clerkRequests(const QString &action) const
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
bool TestClerkDay::clerkSignsInAgain()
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
bool TestClerkDay::clerkReopens(ClerkWrite write, const ClerkTargets &targets)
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

// Between a lost write and its resend: the assistant's page opened and left (it takes only
// its own kept ratings), or the program signed in again on a machine with no keyring. The
// clerk's kept writes stay as they were.
QString TestClerkDay::clerkMeanwhile(const DayClerkStep &step)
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

// The day's office signed in, what the checks start from, and the records the steps are
// about: an open invoice for the lines, a closed one with enough owed for every payment,
// and a repair for the repair lines.
QString TestClerkDay::beginDay()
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

// The day's end: no write applied under a second request id by a later confirmation; each
// customer's current account moved by their documents less their payments and receipts,
// and what those documents still owe is the same sum.
QString TestClerkDay::clerkEndsDay(int *step)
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

void TestClerkDay::clerkDay_data()
{
    QTest::addColumn<quint32>("seed");
    for (const quint32 seed : daySeeds()) {
        QTest::addRow("seed %u", seed) << seed;
    }
}

// The office's side of the day: each write tried again until the clerk sees it succeed,
// unless the clerk gives up.
void TestClerkDay::clerkDay()
{
    QFETCH(quint32, seed);
    m_seed = seed;
    m_schedule.clear();
    m_replay = qEnvironmentVariableIsSet("KIVO_DAY_SEED");
    DeviceLocale::setForTesting(QStringLiteral("pt-PT"));
    const WorkspaceExtensions saved = workspaceExtensions();
    const auto restore = qScopeGuard([saved] {
        workspaceExtensions() = saved;
        plugEveryRecordEditor({});
        DeviceLocale::setForTesting(QString());
    });
    // The day's own set-up (sign-in, the workspace's first reads) meets no fault, so it is not
    // held to the short deadline: on a loaded machine it would fail before the day began.
    const QString begun = beginDay();
    QVERIFY2(begun.isEmpty(), qPrintable(begun));
    // The editors are blank pages: the day writes through the host and the modules alone.
    auto blank = [](Row, bool, WorkspaceEditorCallbacks) -> QWidget * { return new QWidget; };
    plugRecordEditor(QStringLiteral("Document"), blank);
    plugRecordEditor(QStringLiteral("Entity"), blank);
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

QTEST_MAIN(TestClerkDay)
