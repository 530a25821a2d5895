// A trading day drawn from one seed, with faults from the same seed: sales tapped on the real
// sale workspace and closed through its close path, and the office's writes through its modules
// and editor host, against the sample back end. Every sale the cashier saw closed must be one
// document of the total the screen showed, nothing may be left on an open ticket from a closed
// sale, and every office write the clerk saw succeed must be stored once.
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
enum class DayFault {
    none,
    insertReplyLost,
    closeReplyLost,
    closeRefused,
    closeDelayed,
    restartBeforeClose,
    doubleClose
};

const char *dayFaultName(DayFault fault)
{
    switch (fault) {
    case DayFault::none:
        return "no fault";
    case DayFault::insertReplyLost:
        return "the last tap's reply lost after it was applied";
    case DayFault::closeReplyLost:
        return "the close's reply lost after it was applied";
    case DayFault::closeRefused:
        return "the close refused before it was applied";
    case DayFault::closeDelayed:
        return "the close's reply delayed past the deadline";
    case DayFault::restartBeforeClose:
        return "the back end restarted before the close";
    case DayFault::doubleClose:
        return "the close tapped twice";
    }
    return "";
}

struct DaySale
{
    QStringList taps; // article codes, in tap order
    DayFault fault = DayFault::none;
    QString paidWith; // empty: the quick close in cash; else the payment page's method
};

QCoro::Task<std::optional<ClassicPaymentRequest>> dayPaymentAnswer(ClassicPaymentRequest request)
{
    co_return request;
}

// The day's sales from `seed`: the same seed always draws the same day.
QList<DaySale> drawDay(quint32 seed, const QStringList &articles, int sales)
{
    std::mt19937 draw(seed);
    QList<DaySale> day;
    for (int i = 0; i < sales; ++i) {
        DaySale sale;
        const int taps = 1 + int(draw() % 4);
        for (int t = 0; t < taps; ++t) {
            sale.taps.append(articles.at(int(draw() % quint32(articles.size()))));
        }
        const quint32 fault = draw() % 12;
        sale.fault = fault < 5 ? DayFault::none : DayFault(fault - 5);
        static const char *methods[] = {"", "N", "M", "V"};
        sale.paidWith = QString::fromLatin1(methods[draw() % 4]);
        day.append(sale);
    }
    return day;
}

QString describeSale(int index, const DaySale &sale)
{
    return QStringLiteral("sale %1: taps %2; %3; %4")
        .arg(index + 1)
        .arg(sale.taps.join(u' '), sale.paidWith.isEmpty() ? QStringLiteral("quick close") : QStringLiteral("paid ") + sale.paidWith,
             QString::fromLatin1(dayFaultName(sale.fault)));
}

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

struct SeenClose
{
    int sale = 0;
    qint64 totalCents = 0; // as the screen showed it
};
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

    static bool idle(ClassicWorkspace &workspace, int ms = 15000)
    {
        return QTest::qWaitFor(
            [&workspace] {
                return !workspace.isBusy() && !workspace.isClosing() && workspace.ticket().pendingRequests() == 0;
            },
            ms);
    }

    static ClassicArticleButton *tile(ClassicWorkspace &workspace, const QString &code)
    {
        for (auto *button : workspace.findChildren<ClassicArticleButton *>()) {
            if (button->objectName().endsWith(u'-' + code) && button->isVisible()) {
                return button;
            }
        }
        return nullptr;
    }

    // Runs one close to its end, confirming every question it asks on the way.
    static bool closeAnswering(ClassicWorkspace &workspace, bool quick, bool twice)
    {
        QCoro::Task<void> close = workspace.newClose()->run(QStringLiteral("0"), quick);
        std::optional<QCoro::Task<void>> second;
        if (twice) {
            second = workspace.newClose()->run(QStringLiteral("0"), quick);
        }
        return QTest::qWaitFor(
            [&] {
                for (auto *box : workspace.findChildren<QMessageBox *>()) {
                    if (box->isVisible()) {
                        if (auto *confirm = box->findChild<QPushButton *>(box->objectName().section(u'-', 0, -2)
                                                                          + QStringLiteral("-confirm"))) {
                            confirm->click();
                        }
                    }
                }
                return close.isReady() && (!second || second->isReady());
            },
            30000);
    }

    static qint64 documentCount(CloseSaleBackend &sale)
    {
        QSqlQuery query(sale.sample->database());
        query.exec(QStringLiteral("SELECT COUNT(*) FROM documents WHERE company = 'x'"));
        return query.next() ? query.value(0).toLongLong() : -1;
    }

    static qint64 openLineCount(CloseSaleBackend &sale)
    {
        QSqlQuery query(sale.sample->database());
        query.exec(QStringLiteral("SELECT COUNT(*) FROM ticket_lines l JOIN tickets t ON t.id = l.ticket "
                                  "WHERE t.company = 'x' AND t.status = 'A'"));
        return query.next() ? query.value(0).toLongLong() : -1;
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

    // The day report's totals by payment method, in cents, as the client reads them; nothing
    // when it could not be read.
    static std::optional<QHash<QString, qint64>> reportByPayment(CloseSaleBackend &backend)
    {
        const auto reply = awaitTask(PosService::getPosReport(backend.data(), QStringLiteral("2")));
        if (!reply.ok() || !*reply.value) {
            return std::nullopt;
        }
        QHash<QString, qint64> totals;
        for (const PosReportRow &row : PosReportReader::parseRows(**reply.value)) {
            const QString total = row.fields.value(QStringLiteral("Total"));
            bool ok = false;
            const double value = QString(total).remove(u' ').replace(u',', u'.').toDouble(&ok);
            if (!ok) {
                return std::nullopt;
            }
            totals[row.fields.value(QStringLiteral("Descricao_Tipo_Pagamento"))] += qRound64(value * 100);
        }
        return totals;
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
        const int sales = askedSales > 0 ? askedSales : 6;
        // A reply held this long is past the client's deadline.
        SharedFunctions::setDefaultTimeoutForTesting(std::chrono::milliseconds(1500));
        const int pastDeadlineMs = 2000;

        CloseSaleBackend backend;
        ScriptedClosePages pages;
        std::unique_ptr<ClassicWorkspace> workspace = startedCloseWorkspace(backend, pages);
        QVERIFY(workspace);
        QVERIFY(idle(*workspace));
        // The counter's ticket is the day's first sale: start it empty.
        QVERIFY(awaitTask(workspace->ticket().removeAllLines()).ok());
        QVERIFY(idle(*workspace));
        QStringList articles;
        for (auto *button : workspace->findChildren<ClassicArticleButton *>()) {
            if (button->isVisible() && button->objectName().startsWith(QStringLiteral("article-"))) {
                articles.append(button->objectName().section(u'-', 4));
            }
        }
        QVERIFY2(!articles.isEmpty(), "no article on the sale screen");
        const qint64 documentsBefore = documentCount(backend);
        const qint64 openLinesBefore = openLineCount(backend);
        const std::optional<QHash<QString, qint64>> reportBefore = reportByPayment(backend);
        QVERIFY2(reportBefore, "the day report could not be read");

        const QList<DaySale> day = drawDay(seed, articles, sales);
        QElapsedTimer clock;
        clock.start();
        QList<SeenClose> seen;
        const auto payment = std::make_shared<ClassicPaymentRequest>();
        qsizetype paymentAnswers = 0;
        for (int i = 0; i < day.size(); ++i) {
            const DaySale &sale = day.at(i);
            m_schedule.append(describeSale(i, sale));
            if (replay) {
                qInfo("%s (at %lld ms)", qPrintable(m_schedule.last()), clock.elapsed());
            }
            for (int t = 0; t < sale.taps.size(); ++t) {
                if (sale.fault == DayFault::insertReplyLost && t == sale.taps.size() - 1) {
                    backend.backend.faultNext(QStringLiteral("POS.Insert"), FakeBackend::Fault::replyLost);
                }
                ClassicArticleButton *button = tile(*workspace, sale.taps.at(t));
                const QString missing = QStringLiteral("the tile of %1 is not on the screen").arg(sale.taps.at(t));
                QVERIFY2(button, qPrintable(where(i, missing)));
                QTest::mouseClick(button, Qt::LeftButton);
            }
            QVERIFY2(idle(*workspace), qPrintable(where(i, QStringLiteral("the taps never settled"))));
            if (workspace->ticket().ticketLines().size() != sale.taps.size()) {
                // A tap whose reply was lost is read back before the close: give the screen its turn.
                QVERIFY(awaitTask(workspace->ticket().read()).ok());
            }
            QVERIFY2(workspace->ticket().ticketLines().size() == sale.taps.size(),
                     qPrintable(where(i, QStringLiteral("the ticket shows %1 lines for %2 taps: a tap was lost or "
                                                        "applied twice")
                                             .arg(workspace->ticket().ticketLines().size())
                                             .arg(sale.taps.size()))));
            const qint64 shownCents = qRound64(workspace->ticket().total().value_or(-1) * 100);

            switch (sale.fault) {
            case DayFault::closeReplyLost:
                backend.backend.faultNext(QStringLiteral("POS.Close"), FakeBackend::Fault::replyLost);
                break;
            case DayFault::closeRefused:
                backend.backend.faultNext(QStringLiteral("POS.Close"), FakeBackend::Fault::refused);
                break;
            case DayFault::closeDelayed:
                backend.backend.faultNext(QStringLiteral("POS.Close"), FakeBackend::Fault::delayed, pastDeadlineMs);
                break;
            case DayFault::restartBeforeClose:
                backend.backend.restartSampleBackend();
                break;
            default:
                break;
            }
            // The cashier closes until the screen says the sale is done, three times at most.
            const qint64 before = documentCount(backend);
            if (!sale.paidWith.isEmpty()) {
                *payment = cashRequest(QStringLiteral("FS"), QString::number(shownCents / 100.0, 'f', 2));
                payment->paymentType = sale.paidWith;
            }
            for (int attempt = 0; attempt < 3 && !workspace->ticket().talao().isEmpty(); ++attempt) {
                // The payment page answers with this sale's payment, however many times it opens.
                while (!sale.paidWith.isEmpty() && paymentAnswers <= pages.calls().payments.size() + 1) {
                    pages.scriptPayment([payment](ClassicPaymentScreenArgs) { return dayPaymentAnswer(*payment); });
                    ++paymentAnswers;
                }
                QVERIFY2(closeAnswering(*workspace, sale.paidWith.isEmpty(),
                                        sale.fault == DayFault::doubleClose && attempt == 0),
                         qPrintable(where(i, QStringLiteral("the close never ended"))));
                QVERIFY2(idle(*workspace), qPrintable(where(i, QStringLiteral("the close never settled"))));
            }
            backend.backend.clearFaults();
            const bool seenClosed =
                workspace->ticket().talao().isEmpty() && workspace->ticket().ticketLines().isEmpty();
            QVERIFY2(seenClosed, qPrintable(where(i, QStringLiteral("the sale never closed; the screen says: %1")
                                                        .arg(workspace->message().value_or(QString())))));
            seen.append({i, shownCents});
            // Each close seen is one document more, never two.
            QVERIFY2(documentCount(backend) == before + 1,
                     qPrintable(where(i, QStringLiteral("the sale the cashier saw closed made %1 documents")
                                             .arg(documentCount(backend) - before))));
        }

        // The day's documents, in issue order, against what the screen showed for each sale.
        QSqlQuery documents(backend.sample->database());
        documents.exec(QStringLiteral("SELECT d.total_cents, t.status, (SELECT COUNT(*) FROM documents o "
                                      "WHERE o.ticket = d.ticket) FROM documents d JOIN tickets t ON t.id = d.ticket "
                                      "WHERE d.company = 'x' ORDER BY d.id"));
        const int lastStep = int(day.size()) - 1;
        qint64 index = 0;
        while (documents.next()) {
            if (index++ < documentsBefore) {
                continue;
            }
            const qint64 number = index - documentsBefore - 1;
            QVERIFY2(number < seen.size(),
                     qPrintable(where(lastStep, QStringLiteral("a document was issued for no sale seen closed"))));
            const SeenClose &close = seen.at(number);
            QVERIFY2(documents.value(0).toLongLong() == close.totalCents,
                     qPrintable(where(close.sale, QStringLiteral("the document's total is %1 cents, the screen showed %2")
                                                      .arg(documents.value(0).toLongLong())
                                                      .arg(close.totalCents))));
            QVERIFY2(documents.value(2).toInt() == 1,
                     qPrintable(where(close.sale, QStringLiteral("the sale's close was applied twice: its ticket "
                                                                 "has %1 documents")
                                                      .arg(documents.value(2).toInt()))));
            QVERIFY2(documents.value(1).toString() != u"A",
                     qPrintable(where(close.sale, QStringLiteral("the ticket of a closed sale is still open"))));
        }
        QVERIFY2(index - documentsBefore == seen.size(),
                 qPrintable(where(lastStep, QStringLiteral("%1 sales were seen closed but %2 documents issued")
                                                           .arg(seen.size())
                                                           .arg(index - documentsBefore))));
        // What the day report added by payment method is what the day's documents say was paid.
        const std::optional<QHash<QString, qint64>> reportAfter = reportByPayment(backend);
        QVERIFY2(reportAfter, qPrintable(where(lastStep, QStringLiteral("the day report could not be read"))));
        QHash<QString, qint64> reported;
        for (auto it = reportAfter->cbegin(); it != reportAfter->cend(); ++it) {
            if (it.value() != reportBefore->value(it.key())) {
                reported.insert(it.key(), it.value() - reportBefore->value(it.key()));
            }
        }
        QSqlQuery paid(backend.sample->database());
        paid.prepare(QStringLiteral("SELECT payment_type, SUM(total_cents) FROM (SELECT * FROM documents WHERE "
                                    "company = 'x' ORDER BY id LIMIT -1 OFFSET ?) GROUP BY payment_type"));
        paid.addBindValue(documentsBefore);
        paid.exec();
        qint64 paidCents = 0;
        int methods = 0;
        while (paid.next()) {
            paidCents += paid.value(1).toLongLong();
            ++methods;
        }
        qint64 reportedCents = 0;
        for (const qint64 cents : std::as_const(reported)) {
            reportedCents += cents;
        }
        if (replay) {
            for (auto it = reported.cbegin(); it != reported.cend(); ++it) {
                qInfo("day report: %s %lld cents", qPrintable(it.key()), it.value());
            }
        }
        QVERIFY2(reportedCents == paidCents && reported.size() == methods,
                 qPrintable(where(lastStep, QStringLiteral("the day report adds %1 cents in %2 payment methods, the "
                                                           "documents %3 cents in %4")
                                                .arg(reportedCents)
                                                .arg(reported.size())
                                                .arg(paidCents)
                                                .arg(methods))));

        // The other tables' tickets are as they were; every line of the day went with its sale.
        const qint64 openLines = openLineCount(backend);
        QVERIFY2(openLines == openLinesBefore,
                 qPrintable(where(lastStep, QStringLiteral("%1 lines of closed sales are on an open ticket")
                                                           .arg(openLines - openLinesBefore))));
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
