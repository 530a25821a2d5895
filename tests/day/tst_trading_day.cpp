// A trading day drawn from one seed, with faults from the same seed: sales tapped on the real
// sale workspace and closed through its close path, against the sample back end. Every sale the
// cashier saw closed must be one document of the total the screen showed, and nothing may be
// left on an open ticket from a closed sale. The office's side of the day is tst_clerk_day.
// KIVO_DAY_SEED=N replays one day and prints its schedule; KIVO_DAY_SALES sets its sales.
#include "core/client/quenzor_service.h"
#include "platform/seams.h"
#include "pos/protocol/pos_service.h"
#include "pos/reports/pos_report_reader.h"
#include "pos/sale/classic_article_button.h"
#include "pos/sale/classic_workspace.h"
#include "pos/sale/close/classic_sale_close.h"

#include "await_task.h"
#include "close_sale_backend.h"
#include "close_sale_workspace.h"
#include "day_seeds.h"
#include "fake_plugins.h"
#include "pos_test_environment.h"
#include "scripted_close_pages.h"

#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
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
};

QTEST_MAIN(TestTradingDay)
#include "tst_trading_day.moc"
