// The classic sale workspace's request queue and busy state: taps reach the back end one by
// one and are followed by one re-read, the status line holds until a request goes through, a
// re-read keeps only the ticket open now, the close waits for the queue to drain, a busy
// workspace drops operations, only a long one is covered by the loading animation, and
// deleting the workspace with requests queued sends none of them.

#include "platform/async/delay.h"
#include "platform/ui/snack_bar.h"
#include "pos/controls/classic/classic_keypad.h"
#include "pos/sale/classic_pos_screen.h"
#include "pos/sale/classic_pos_screen_ticket_panel.h"
#include "pos/sale/classic_ticket_line_model.h"
#include "pos/sale/classic_workspace.h"

#include "classic_workspace_harness.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using PosBackendFixture::mobReply;
using PosBackendFixture::requestFields;

namespace {

// Lasts `wait`, then notes whether the loading animation covers the sale screen.
QCoro::Task<void> waitThenLookAtLoading(std::chrono::milliseconds wait, QPointer<QWidget> loading,
                                        std::shared_ptr<bool> covered)
{
    co_await Async::delay(wait);
    *covered = loading && loading->isVisible();
}

} // namespace

class TestClassicWorkspaceQueue : public QObject, private ClassicWorkspaceFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    void init() { reset(); }

    // What the status line says stays while the next request is on its way and goes once one
    // tapped after it went through.
    void statusLineStaysUntilARequestGoesThrough()
    {
        SaleBackend sale;
        auto workspace = make(sale, PosTerminal::restaurante);
        QTRY_VERIFY(!workspace->isBusy() && !workspace->ticket().talao().isEmpty());
        ClassicKeypad keypad;
        workspace->ticket().insert(article(QStringLiteral("NOPE")), &keypad, QString());
        QTRY_COMPARE(workspace->ticket().pendingRequests(), 0);
        const QString refused = QStringLiteral("O artigo NOPE não existe.");
        QCOMPARE(workspace->message().value_or(QString()), refused);

        sale.insertDelayMs = 200;
        workspace->ticket().insert(article(QStringLiteral("BEB001")), &keypad, QString());
        QCOMPARE(workspace->ticket().pendingRequests(), 1);
        QCOMPARE(workspace->screen()->inputs().statusMessage, std::optional(refused));
        QTRY_COMPARE(workspace->ticket().pendingRequests(), 0);
        QTRY_VERIFY(!workspace->message());
        QVERIFY(!workspace->screen()->inputs().statusMessage);
    }

    void quickTapsReachTheBackEndOneByOneThenOneReRead()
    {
        SaleBackend sale;
        auto workspace = make(sale, PosTerminal::restaurante);
        QTRY_VERIFY(!workspace->isBusy() && !workspace->ticket().talao().isEmpty());
        sale.insertDelayMs = 80;
        const int readsBefore = int(sale.ticketReads.size());
        ClassicKeypad keypad;
        // The second is an article the back end does not know: it refuses it.
        for (const char *code : {"BEB001", "NOPE", "BEB002"}) {
            workspace->ticket().insert(article(QString::fromLatin1(code)), &keypad, QString());
        }
        QCOMPARE(workspace->ticket().pendingRequests(), 3);
        QTRY_COMPARE(sale.insertArrivals.size(), 3);
        QTRY_COMPARE(workspace->ticket().pendingRequests(), 0);
        // Each request left only after the previous reply came back.
        QVERIFY(sale.insertArrivals.at(1) - sale.insertArrivals.at(0) >= sale.insertDelayMs);
        QVERIFY(sale.insertArrivals.at(2) - sale.insertArrivals.at(1) >= sale.insertDelayMs);
        QCOMPARE(sale.inserted, (QStringList{QStringLiteral("BEB001"), QStringLiteral("BEB002")}));
        // The refused second request shows the back end's own reason.
        QCOMPARE(workspace->message().value_or(QString()), QStringLiteral("O artigo NOPE não existe."));
        QCOMPARE(SnackBar::currentText(workspace.get()), workspace->message().value_or(QString()));
        QTRY_COMPARE_WITH_TIMEOUT(sale.ticketReads.size(), readsBefore + 1, 3000);
        const qint64 afterLastReply = sale.ticketReads.last() - (sale.insertArrivals.at(2) + sale.insertDelayMs);
        QVERIFY2(afterLastReply >= ClassicTicket::refreshDelayMs - 30, qPrintable(QString::number(afterLastReply)));
        QTRY_COMPARE(workspace->screen()->ticketPanel()->model()->rowCount(), 4); // two seeded, two new
    }

    // count only while the position still has that ticket open.
    void reReadTakesTheLinesOfTheTicketOpenNow_data()
    {
        QTest::addColumn<bool>("sameTicket");
        QTest::newRow("the ticket held") << true;
        QTest::newRow("another ticket opened elsewhere") << false;
    }

    void reReadTakesTheLinesOfTheTicketOpenNow()
    {
        QFETCH(bool, sameTicket);
        SaleBackend sale;
        auto workspace = make(sale, PosTerminal::restaurante);
        QTRY_VERIFY(!workspace->isBusy() && !workspace->ticket().talao().isEmpty());
        const QString held = workspace->ticket().talao();
        const QString open = sameTicket ? held : held + QStringLiteral("1");
        auto wholeReads = std::make_shared<QStringList>();
        sale.backend.on(QStringLiteral("Mob"), QStringLiteral("POS.Get"), [open, wholeReads](const FakeBackend::Request &request) {
            const QString query = requestFields(request).value(QStringLiteral("Query"));
            if (query.startsWith(u'-')) {
                return mobReply("<Table>" + element(QStringLiteral("Mesa"), query.mid(1))
                                + element(QStringLiteral("Talao"), open)
                                + element(QStringLiteral("Tipo_Documento"), QStringLiteral("FS")) + "</Table>");
            }
            wholeReads->append(query);
            return mobReply("<Table>" + element(QStringLiteral("Numero_Linha"), QStringLiteral("1"))
                            + element(QStringLiteral("Referencia"), QStringLiteral("REF") + query)
                            + element(QStringLiteral("Quantidade"), QStringLiteral("1"))
                            + element(QStringLiteral("Valor_Linha_Total"), QStringLiteral("0,80"))
                            + element(QStringLiteral("Talao"), query) + "</Table>");
        });
        ClassicKeypad keypad;
        workspace->ticket().insert(article(QStringLiteral("CAF001")), &keypad, QString());
        QTRY_COMPARE_WITH_TIMEOUT(workspace->ticket().ticketLines().value(0).reference, QStringLiteral("REF") + open,
                                  3000);
        QCOMPARE(workspace->ticket().talao(), open);
        QCOMPARE(workspace->ticket().ticketLines().size(), 1);
        // The open ticket's lines were asked for once; the held one's, when another is open,
        // only alongside the position's read.
        QTRY_COMPARE(wholeReads->size(), sameTicket ? 1 : 2);
        QCOMPARE(wholeReads->count(open), 1);
    }

    void drainWaitsForTheQueue()
    {
        SaleBackend sale;
        auto workspace = make(sale, PosTerminal::restaurante);
        QTRY_VERIFY(!workspace->isBusy() && !workspace->ticket().talao().isEmpty());
        sale.insertDelayMs = 150;
        ClassicKeypad keypad;
        workspace->ticket().insert(article(QStringLiteral("CAF001")), &keypad, QString());
        auto drained = std::make_shared<std::optional<bool>>();
        auto drain = [](ClassicWorkspace *ws, std::shared_ptr<std::optional<bool>> out) -> QCoro::Task<void> {
            *out = co_await ws->drainServerQueueForClose();
        };
        QCoro::Task<void> first = drain(workspace.get(), drained);
        QVERIFY(workspace->isBusy());
        QCOMPARE(workspace->message(), std::optional(QStringLiteral("A terminar pedidos pendentes…")));
        // A tap during the wait: the drain says the caller may not go on.
        workspace->ticket().insert(article(QStringLiteral("CAF011")), &keypad, QString());
        QTRY_VERIFY(drained->has_value());
        QCOMPARE(**drained, false);
        QVERIFY(!workspace->isBusy());

        auto second = std::make_shared<std::optional<bool>>();
        QCoro::Task<void> again = drain(workspace.get(), second);
        QTRY_VERIFY(second->has_value());
        QCOMPARE(**second, true);
        QCOMPARE(workspace->ticket().pendingRequests(), 0);
        QVERIFY(!workspace->message());
    }

    // A quick operation draws nothing over the sale screen while its requests leave; a long
    // one is covered by the loading animation until it ends.
    void loadingAnimationCoversOnlyALongOperation_data()
    {
        QTest::addColumn<int>("operationMs");
        QTest::addColumn<bool>("covered");
        QTest::newRow("quick") << 20 << false;
        QTest::newRow("long") << ClassicWorkspace::loadingDelayMs + 250 << true;
    }
    void loadingAnimationCoversOnlyALongOperation()
    {
        QFETCH(int, operationMs);
        QFETCH(bool, covered);
        SaleBackend sale;
        auto workspace = make(sale, PosTerminal::restaurante);
        QTRY_VERIFY(!workspace->isBusy() && !workspace->ticket().talao().isEmpty());
        const QPointer<QWidget> loading = workspace->findChild<QWidget *>(QStringLiteral("posLoading"));
        QVERIFY(loading);
        QVERIFY(!loading->isVisible());
        auto seen = std::make_shared<bool>(false);
        const std::chrono::milliseconds wait(operationMs);
        workspace->run([wait, loading, seen] { return waitThenLookAtLoading(wait, loading, seen); });
        QVERIFY(workspace->isBusy());
        QVERIFY(!loading->isVisible());
        QTRY_VERIFY(!workspace->isBusy());
        QCOMPARE(*seen, covered);
        QVERIFY(!loading->isVisible());
    }

    void busyWorkspaceDropsOperations()
    {
        SaleBackend sale;
        auto workspace = make(sale, PosTerminal::restaurante);
        QVERIFY(workspace->isBusy()); // start-up runs
        int runs = 0;
        workspace->run([&runs]() -> QCoro::Task<void> {
            ++runs;
            co_return;
        });
        QTRY_VERIFY(!workspace->isBusy());
        QCOMPARE(runs, 0); // dropped, not deferred: it never runs later either
        workspace->run([&runs]() -> QCoro::Task<void> {
            ++runs;
            co_return;
        });
        QTRY_COMPARE(runs, 1);
    }

    void deletingWithRequestsQueuedEndsQuietly()
    {
        SaleBackend sale;
        auto workspace = make(sale, PosTerminal::restaurante);
        QTRY_VERIFY(!workspace->isBusy() && !workspace->ticket().talao().isEmpty());
        sale.insertDelayMs = 100;
        ClassicKeypad keypad;
        for (int i = 0; i < 3; ++i) {
            workspace->ticket().insert(article(QStringLiteral("CAF001")), &keypad, QString());
        }
        workspace.reset();
        QTRY_COMPARE(sale.insertArrivals.size(), 1);
        // The remaining requests never leave (the tiles' pictures may still arrive meanwhile).
        QSignalSpy later(&sale.backend, &FakeBackend::requestReceived);
        QElapsedTimer watched;
        watched.start();
        while (watched.elapsed() < 3 * sale.insertDelayMs) {
            later.wait(int(3 * sale.insertDelayMs - watched.elapsed()) + 1);
        }
        QCOMPARE(sale.insertArrivals.size(), 1);
    }
};

QTEST_MAIN(TestClassicWorkspaceQueue)
#include "tst_classic_workspace_queue.moc"
