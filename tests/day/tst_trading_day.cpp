// A trading day drawn from one seed, with faults from the same seed: sales at the counter, at
// tables and on order cards, tapped on the real sale workspace and closed through its close path
// (CashierDay), and the office's writes through its modules and editor host, against the sample
// back end. Every document the cashier saw issued must be stored once with the lines, taxes and
// total the screen showed and what was paid, and every office write the clerk saw succeed once.
// KIVO_DAY_SEED=N replays one day and prints its schedule; KIVO_DAY_SALES sets its sales.
#include "core/client/quenzor_service.h"
#include "office/shell/office_module.h"
#include "office/shell/workspace_editor_host.h"
#include "office/shell/workspace_extensions.h"
#include "office/shell/workspace_modules.h"
#include "office/shell/workspace_screen.h"
#include "office/shell/workspace_screen_state.h"
#include "platform/seams.h"
#include "pos/protocol/pos_service.h"
#include "pos/reports/pos_report_reader.h"
#include "pos/sale/classic_article_button.h"
#include "pos/sale/classic_workspace.h"
#include "pos/sale/close/classic_sale_close.h"

#include "await_task.h"
#include "cashier_day.h"
#include "cashier_day_checks.h"
#include "close_sale_backend.h"
#include "close_sale_workspace.h"
#include "fake_plugins.h"
#include "office_backend_fixture.h"
#include "pos_test_environment.h"
#include "scripted_close_pages.h"
#include "workspace_fixture.h"

#include <QDate>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTest>

#include <chrono>
#include <random>

namespace {
// The day's seeds: KIVO_DAY_SEED alone when set, else a fixed few.
QList<quint32> daySeeds()
{
    bool ok = false;
    const quint32 one = qEnvironmentVariable("KIVO_DAY_SEED").toUInt(&ok);
    if (ok) {
        return {one};
    }
    return {1, 2, 3};
}

enum class ClerkWrite { customer, document, line, payment };
enum class ClerkFault { none, replyLost, refused, restart };

struct DayClerkStep
{
    ClerkWrite write = ClerkWrite::customer;
    ClerkFault fault = ClerkFault::none;
};

QList<DayClerkStep> drawClerkDay(quint32 seed, int steps)
{
    // Another stream of the same seed: the clerk's day does not move when the till's changes.
    std::mt19937 draw(seed ^ 0x9e3779b9u);
    QList<DayClerkStep> day;
    for (int i = 0; i < steps; ++i) {
        const quint32 fault = draw() % 8;
        const ClerkFault drawn = fault < 4 ? ClerkFault::none
            : fault < 6                    ? ClerkFault::replyLost
            : fault < 7                    ? ClerkFault::refused
                                           : ClerkFault::restart;
        day.append({ClerkWrite(draw() % 4), drawn});
    }
    return day;
}

QString describeClerkStep(int index, const DayClerkStep &step)
{
    static const char *writes[] = {"customer created", "invoice created", "invoice line added", "payment recorded"};
    static const char *faults[] = {"no fault", "its reply lost after it was applied", "refused before it was applied",
                                   "the back end restarted before it"};
    return QStringLiteral("office write %1: %2; %3")
        .arg(index + 1)
        .arg(QString::fromLatin1(writes[int(step.write)]), QString::fromLatin1(faults[int(step.fault)]));
}

} // namespace

class TestTradingDay : public QObject
{
    Q_OBJECT

private:
    FakePlugins m_fakes;
    quint32 m_seed = 0;
    QStringList m_schedule;

    // The sentence every failure carries: the seed, the step, and the day up to it.
    QString where(int sale, const QString &what) const
    {
        return QStringLiteral("seed %1, step %2: %3\nschedule up to the fault:\n  %4")
            .arg(m_seed)
            .arg(sale + 1)
            .arg(what, m_schedule.mid(0, sale + 1).join(QStringLiteral("\n  ")));
    }

    // The office write of `step`, through the path its editor takes; `document` is the day's invoice.
    static QCoro::Task<void> clerkWrites(WorkspaceScreen *screen, ClerkWrite write, QString document, int step)
    {
        if (write == ClerkWrite::customer) {
            Row fields{{QStringLiteral("Tipo_Entidade"), QStringLiteral("C")},
                       {QStringLiteral("Nome"), QStringLiteral("Cliente do dia %1").arg(step)}};
            co_await screen->module(WorkspaceModules::entities)->save(std::move(fields), true);
        } else if (write == ClerkWrite::document) {
            Row header{{QStringLiteral("Tipo_Documento"), QStringLiteral("FT")},
                       {QStringLiteral("Serie"), QStringLiteral("A")},
                       {QStringLiteral("Entidade"), QStringLiteral("C0001")}};
            co_await screen->module(WorkspaceModules::documents)->save(std::move(header), true);
        } else if (write == ClerkWrite::line) {
            Row line{{QStringLiteral("Documento"), document},
                     {QStringLiteral("Referencia"), QStringLiteral("CAF001")},
                     {QStringLiteral("Quantidade"), QString::number(step % 3 + 1)},
                     {QStringLiteral("Preco"), QStringLiteral("0.80")},
                     {QStringLiteral("IVA"), QStringLiteral("INT")}};
            co_await screen->editorHost()->execute(OfficeRecordRows::EditorKind::document,
                                                   QStringLiteral("Document.Line.Create"), document, std::move(line));
        } else {
            Row payment{{QStringLiteral("Pagamento_Data"), QDate::currentDate().toString(Qt::ISODate)},
                        {QStringLiteral("Pagamento_Forma"), QStringLiteral("NU")},
                        {QStringLiteral("Pagamento_Valor"), QStringLiteral("1.00")}};
            co_await screen->editorHost()->execute(OfficeRecordRows::EditorKind::document,
                                                   QStringLiteral("Document.Payment.Save"), document,
                                                   std::move(payment));
        }
    }

    static QString clerkScalar(WorkspaceFixture &office, const QString &sql)
    {
        QSqlQuery query(office.backend.useSampleBackend().database());
        return query.exec(sql) && query.next() ? query.value(0).toString() : QStringLiteral("<none>");
    }

    // What one write of `write` adds: its records counted.
    static QString clerkRecords(ClerkWrite write, const QString &document)
    {
        switch (write) {
        case ClerkWrite::customer:
            return QStringLiteral("SELECT COUNT(*) FROM entities WHERE company = 'x' AND name LIKE 'Cliente do dia %'");
        case ClerkWrite::document:
            return QStringLiteral("SELECT COUNT(*) FROM office_documents WHERE company = 'x'");
        case ClerkWrite::line:
            return QStringLiteral("SELECT COUNT(*) FROM office_document_lines WHERE document = %1").arg(document);
        case ClerkWrite::payment:
            return QStringLiteral("SELECT COUNT(*) FROM office_document_payments WHERE document = %1").arg(document);
        }
        return {};
    }

    static QString clerkAction(ClerkWrite write)
    {
        static const char *actions[] = {"Entity.Create", "Document.Create", "Document.Line.Create",
                                        "Document.Payment.Save"};
        return QString::fromLatin1(actions[int(write)]);
    }

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    void init() { resetSaleTestEnvironment(m_fakes, std::chrono::milliseconds(20)); }
    void cleanup() { ClassicCloseTimings::setForTesting(std::nullopt); }

    void day_data()
    {
        QTest::addColumn<quint32>("seed");
        for (const quint32 seed : daySeeds()) {
            QTest::addRow("seed %u", seed) << seed;
        }
    }

    void day()
    {
        QFETCH(quint32, seed);
        m_seed = seed;
        m_schedule.clear();
        const bool replay = qEnvironmentVariableIsSet("KIVO_DAY_SEED");
        const int askedSales = qEnvironmentVariableIntValue("KIVO_DAY_SALES");
        // A reply held past this is past the client's deadline.
        SharedFunctions::setDefaultTimeoutForTesting(std::chrono::milliseconds(1500));

        CloseSaleBackend backend;
        CashierDay cashier(backend, CashierDay::Options{});
        const QString started = cashier.start();
        QVERIFY2(started.isEmpty(), qPrintable(where(0, started)));
        CashierDayChecks checks(backend);
        const QString begun = checks.begin();
        QVERIFY2(begun.isEmpty(), qPrintable(begun));

        const QList<CashierSale> day = CashierDayPlan::draw(seed, cashier.articles(), askedSales > 0 ? askedSales : 6);
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < day.size(); ++i) {
            m_schedule.append(CashierDayPlan::describe(i, day.at(i)));
            if (replay) {
                qInfo("%s (at %lld ms)", qPrintable(m_schedule.last()), clock.elapsed());
            }
            const QString failure = cashier.runSale(i, day.at(i));
            // A request id carried by two writes explains what the sale then found wrong.
            const std::optional<CashierDayChecks::Finding> repeated = checks.requestIds(i);
            QVERIFY2(!repeated, qPrintable(repeated ? where(i, repeated->what) : QString()));
            QVERIFY2(failure.isEmpty(), qPrintable(where(i, failure)));
        }
        const std::optional<CashierDayChecks::Finding> finding = checks.end(day, cashier.closes());
        QVERIFY2(!finding, qPrintable(finding ? where(finding->step, finding->what) : QString()));
    }

    void clerkDay_data() { day_data(); }

    // The office's side of the day: each write tried again until the clerk sees it succeed.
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
        WorkspaceFixture office;
        office.openSample(QStringLiteral("x"));
        QTRY_VERIFY(office.workspace() && !office.workspace()->state()->loading);
        // The day's invoice, which the lines and payments are about.
        QuenzorService service(&office.client, office.backend.url());
        const auto created = awaitTask(service.execute(office.sampleSession, QStringLiteral("Document.Create"),
                                                       QString(), 0,
                                                       Row{{QStringLiteral("Tipo_Documento"), QStringLiteral("FT")},
                                                           {QStringLiteral("Serie"), QStringLiteral("A")},
                                                           {QStringLiteral("Entidade"), QStringLiteral("C0001")}}));
        QVERIFY2(created.ok() && !created.value->isEmpty(), created.what().c_str());
        const QString document = created.value->constFirst().value(QStringLiteral("Documento"));
        // Enough owed on it for every payment of the day.
        const auto owed = awaitTask(service.execute(office.sampleSession, QStringLiteral("Document.Line.Create"),
                                                    document, 0,
                                                    Row{{QStringLiteral("Documento"), document},
                                                        {QStringLiteral("Referencia"), QStringLiteral("CAF001")},
                                                        {QStringLiteral("Quantidade"), QStringLiteral("40")},
                                                        {QStringLiteral("Preco"), QStringLiteral("0.80")},
                                                        {QStringLiteral("IVA"), QStringLiteral("INT")}}));
        QVERIFY2(owed.ok(), owed.what().c_str());

        const QList<DayClerkStep> day = drawClerkDay(seed, 12);
        for (int i = 0; i < day.size(); ++i) {
            const DayClerkStep &step = day.at(i);
            m_schedule.append(describeClerkStep(i, step));
            if (replay) {
                qInfo("%s", qPrintable(m_schedule.last()));
            }
            const QString action = clerkAction(step.write);
            const QString records = clerkRecords(step.write, document);
            const int before = clerkScalar(office, records).toInt();
            const qsizetype sentBefore = office.backend.requestsFor(action).size();
            if (step.fault == ClerkFault::replyLost) {
                office.backend.faultNext(action, FakeBackend::Fault::replyLost);
            } else if (step.fault == ClerkFault::refused) {
                office.backend.faultNext(action, FakeBackend::Fault::refused);
            } else if (step.fault == ClerkFault::restart) {
                office.backend.restartSampleBackend();
            }
            bool succeeded = false;
            QString told;
            for (int attempt = 0; attempt < 3 && !succeeded; ++attempt) {
                const auto outcome = awaitTask(clerkWrites(office.workspace(), step.write, document, i));
                succeeded = outcome.ok();
                told = QString::fromStdString(outcome.what());
            }
            office.backend.clearFaults();
            QVERIFY2(succeeded, qPrintable(where(i, QStringLiteral("the write never succeeded: %1").arg(told))));
            const int stored = clerkScalar(office, records).toInt() - before;
            QVERIFY2(stored == 1,
                     qPrintable(where(i, QStringLiteral("the write the clerk saw succeed is stored %1 times").arg(stored))));
            // A lost reply is answered by sending the same request id again, never a new one.
            const QList<FakeBackend::Request> sent = office.backend.requestsFor(action).mid(sentBefore);
            if (step.fault == ClerkFault::replyLost) {
                const bool sameId =
                    sent.size() >= 2 && OfficeBackendFixture::comId(sent.at(1)) == OfficeBackendFixture::comId(sent.at(0));
                QVERIFY2(sameId,
                         qPrintable(where(i, QStringLiteral("a write whose reply was lost was sent again under a new "
                                                            "request id"))));
            }
        }
    }
};

QTEST_MAIN(TestTradingDay)
#include "tst_trading_day.moc"
