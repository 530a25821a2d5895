// A whole close cut off by a restart before its answer (the document may be issued and paid)
// is decided when its table next opens and again before the table is closed, whoever is signed
// in: the back end is read again; issued, the cashier is told its document and offered the
// print; not issued, it is offered as itself; sent again under its id it is issued once.
#include "pos/models/pos_numbers.h"
#include "pos/protocol/pos_service.h"
#include "pos/sale/classic_workspace.h"
#include "pos/sale/close/classic_sale_close.h"

#include "await_task.h"
#include "close_sale_backend.h"
#include "close_sale_workspace.h"
#include "fake_plugins.h"
#include "pos_test_environment.h"
#include "scripted_close_pages.h"

#include "core/client/write_outbox.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>

class TestClassicUnansweredClose : public QObject
{
    Q_OBJECT

private:
    FakePlugins m_fakes;

    // A session of `user` in the sale's company, as after a shift change at the till.
    static QString signInAs(CloseSaleBackend &sale, const QString &user)
    {
        const QString id = QStringLiteral("session-of-") + user;
        QSqlQuery insert(sale.sample->database());
        insert.prepare(QStringLiteral("INSERT INTO sessions (id, user_name, company, language) VALUES (?, ?, ?, 'PT')"));
        insert.addBindValue(id);
        insert.addBindValue(user);
        insert.addBindValue(sale.company);
        return insert.exec() ? id : QString();
    }

    // "Quick" on the counter; its answer is lost and the program stops before anything else.
    static void closeCutOffByARestart(CloseSaleBackend &sale, std::unique_ptr<ClassicWorkspace> &workspace)
    {
        sale.loseCloseReply = true;
        QCoro::Task<void> close = workspace->newClose()->run(QStringLiteral("0"), true);
        // The close was sent and its answer never came: the program ends there.
        QTRY_VERIFY(workspace->findChild<QMessageBox *>(QStringLiteral("issued-document-question")));
        workspace.reset();
        QVERIFY(awaitTask(std::move(close)).ok());
        WriteOutbox::closeForTesting();
    }

    // The question `name` the till asks, answered; its text, or nothing when it never came.
    static QString answer(ClassicWorkspace &workspace, const QString &name, bool confirm)
    {
        QPointer<QMessageBox> box;
        if (!QTest::qWaitFor([&] { return (box = workspace.findChild<QMessageBox *>(name + QStringLiteral("-question"))); },
                             10000)) {
            return QString();
        }
        const QString asked = box->informativeText();
        QTest::mouseClick(box->findChild<QPushButton *>(name + (confirm ? QStringLiteral("-confirm") : QStringLiteral("-cancel"))),
                          Qt::LeftButton);
        return asked;
    }

    // What the till says of a close found issued: its document, amount and time.
    static QRegularExpression toldIssued(const QString &ticket, qint64 totalCents)
    {
        return QRegularExpression(QStringLiteral("^O fecho do talão %1 desta mesa já foi feito: FS \\S+, %2, emitido às "
                                                 "\\d{1,2}:\\d{2}\\. Esta venda está paga: não a registe de novo\\.")
                                      .arg(QRegularExpression::escape(ticket),
                                           QRegularExpression::escape(PosNumbers::formatCents(totalCents))));
    }

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    void init() { resetSaleTestEnvironment(m_fakes, std::chrono::milliseconds(5)); }
    void cleanup() { ClassicCloseTimings::setForTesting(std::nullopt); }

    // Issued and paid while its answer was lost: the table's next open, whoever signs in, reads
    // the back end again and says so, with the document offered to print; nothing is sent again.
    void toldWhenTheTableOpens_data()
    {
        QTest::addColumn<QString>("cashier"); // who signs in after the restart; "" for the same one
        QTest::addColumn<bool>("keyring");
        QTest::newRow("same cashier") << "" << true;
        QTest::newRow("another cashier, no keyring") << "marta" << false;
    }

    void toldWhenTheTableOpens()
    {
        QFETCH(QString, cashier);
        QFETCH(bool, keyring);
        m_fakes.secureStorage->missing = !keyring;
        CloseSaleBackend sale;
        ScriptedClosePages pages;
        std::unique_ptr<ClassicWorkspace> workspace = startedCloseWorkspace(sale, pages);
        QVERIFY(workspace);
        const QString ticket = workspace->ticket().talao();
        const QList<LinhaPos> lines = workspace->ticket().lines();
        const qint64 total = workspace->ticket().totalCents().value_or(0);
        const int issuedBefore = sale.issuedDocuments();
        closeCutOffByARestart(sale, workspace);
        QCOMPARE(sale.issuedDocuments(), issuedBefore + 1); // issued and paid, never seen
        QVERIFY(sale.unansweredCloseId(ticket));

        sale.session = cashier.isEmpty() ? sale.backend.sampleSession(sale.company) : signInAs(sale, cashier);
        workspace = makeCloseWorkspace(sale, pages);
        const QString told = answer(*workspace, QStringLiteral("issued-document"), true);
        QVERIFY2(toldIssued(ticket, total).match(told).hasMatch(), qPrintable(told));
        QTRY_VERIFY_WITH_TIMEOUT(!workspace->isBusy(), 10000);

        QVERIFY2(!workspace->message(), qPrintable(workspace->message().value_or(QString())));
        QCOMPARE(sale.issuedDocuments(), issuedBefore + 1);
        QCOMPARE(sale.requests(QStringLiteral("POS.Close")).size(), 1);
        // Its document, once, ready to print.
        QCOMPARE(pages.calls().previews.size(), 1);
        const PosInvoiceInput document = pages.calls().invoices.last();
        QCOMPARE(document.internalId, ticket);
        QCOMPARE(document.lines.size(), lines.size());
        QCOMPARE(document.total, PosNumbers::pointCents(total));
        QVERIFY(!sale.unansweredCloseId(ticket));

        // Decided: the next open of the table asks nothing.
        workspace = makeCloseWorkspace(sale, pages);
        QTRY_VERIFY_WITH_TIMEOUT(!workspace->isBusy(), 10000);
        QVERIFY(!workspace->findChild<QMessageBox *>(QStringLiteral("issued-document-question")));
        QVERIFY(!workspace->findChild<QMessageBox *>(QStringLiteral("unanswered-close-question")));
    }

    // The close never reached the back end (its ticket still open): offered as itself when the
    // table opens; left, it stays kept and is offered again; sent again, it is issued once
    // under its own id.
    void offeredWhenNotIssued()
    {
        CloseSaleBackend sale;
        ScriptedClosePages pages;
        std::unique_ptr<ClassicWorkspace> workspace = startedCloseWorkspace(sale, pages);
        QVERIFY(workspace);
        const QString ticket = workspace->ticket().talao();
        const qint64 total = workspace->ticket().totalCents().value_or(0);
        const int issuedBefore = sale.issuedDocuments();
        sale.closeReply = QByteArray(); // an empty answer: nothing applied, nothing known
        QVERIFY(awaitTask(workspace->newClose()->run(QStringLiteral("0"), true)).ok());
        QTRY_VERIFY(!workspace->isBusy());
        workspace.reset();
        WriteOutbox::closeForTesting();
        sale.closeReply.reset();
        const std::optional<QString> comId = sale.unansweredCloseId(ticket);
        QVERIFY(comId);

        for (int open = 0; open < 2; ++open) {
            workspace = makeCloseWorkspace(sale, pages);
            const QString asked = answer(*workspace, QStringLiteral("unanswered-close"), false);
            QVERIFY2(asked.startsWith(QStringLiteral("O fecho do talão %1 desta mesa (%2, ")
                                          .arg(ticket, PosNumbers::formatCents(total))),
                     qPrintable(asked));
            QTRY_VERIFY(!workspace->isBusy());
            QCOMPARE(sale.unansweredCloseId(ticket), comId);
            workspace.reset();
        }
        QCOMPARE(sale.requests(QStringLiteral("POS.Close")).size(), 1);

        workspace = makeCloseWorkspace(sale, pages);
        QVERIFY(!answer(*workspace, QStringLiteral("unanswered-close"), true).isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!workspace->isBusy(), 10000);
        QVERIFY2(!workspace->message(), qPrintable(workspace->message().value_or(QString())));
        QCOMPARE(sale.issuedDocuments(), issuedBefore + 1);
        const QList<FakeBackend::Request> sent = sale.requests(QStringLiteral("POS.Close"));
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.last().comId, *comId);
        QCOMPARE(pages.calls().previews.size(), 1);
        QVERIFY(!sale.unansweredCloseId(ticket));
    }

    // Another till had the table open when the close was cut off; its cashier rings the same
    // sale again and closes: the kept close is decided first, the cashier told the document
    // was issued; closing the same sale again asks once more, and only "Emitir outro" issues a
    // second document.
    void theSameSaleRungAgainIsToldBeforeASecondDocument_data()
    {
        QTest::addColumn<bool>("issueAnother");
        QTest::newRow("Cancelar: one document") << false;
        QTest::newRow("Emitir outro: the cashier's own second") << true;
    }

    void theSameSaleRungAgainIsToldBeforeASecondDocument()
    {
        QFETCH(bool, issueAnother);
        CloseSaleBackend sale;
        ScriptedClosePages pages;
        std::unique_ptr<ClassicWorkspace> other = startedCloseWorkspace(sale, pages);
        QVERIFY(other);
        std::unique_ptr<ClassicWorkspace> workspace = startedCloseWorkspace(sale, pages);
        QVERIFY(workspace);
        const QString ticket = workspace->ticket().talao();
        const QList<LinhaPos> lines = workspace->ticket().lines();
        const qint64 total = workspace->ticket().totalCents().value_or(0);
        const int issuedBefore = sale.issuedDocuments();
        closeCutOffByARestart(sale, workspace);
        QCOMPARE(sale.issuedDocuments(), issuedBefore + 1);

        for (const LinhaPos &line : lines) {
            QVERIFY(awaitTask(PosService::insertPOS(QStringLiteral("I"), sale.data(), QStringLiteral("0"),
                                                    QStringLiteral("00"), qMax(1, int(PosNumbers::parseMoney(line.quantidade))),
                                                    line.referencia, QStringLiteral("1.0")))
                        .ok());
        }
        QVERIFY(awaitTask(other->ticket().read()).ok());
        QVERIFY(other->ticket().talao() != ticket);
        QCOMPARE(other->ticket().lines().size(), lines.size());

        QCoro::Task<void> close = other->newClose()->run(QStringLiteral("0"), true);
        const QString told = answer(*other, QStringLiteral("issued-document"), false);
        QVERIFY(awaitTask(std::move(close)).ok());
        QVERIFY2(toldIssued(ticket, total).match(told).hasMatch(), qPrintable(told));
        QTRY_VERIFY(!other->isBusy());
        QCOMPARE(sale.issuedDocuments(), issuedBefore + 1);
        QCOMPARE(sale.requests(QStringLiteral("POS.Close")).size(), 1);
        QVERIFY(!sale.unansweredCloseId(ticket));

        // Told, the cashier closes the same sale again: asked once more, naming the document.
        QCoro::Task<void> again = other->newClose()->run(QStringLiteral("0"), true);
        const QString asked = answer(*other, QStringLiteral("issued-again"), issueAnother);
        QVERIFY(awaitTask(std::move(again)).ok());
        QVERIFY2(QRegularExpression(QStringLiteral("^Esta venda já foi emitida nesta mesa: FS \\S+, %1, às \\d{1,2}:\\d{2}\\.")
                                        .arg(QRegularExpression::escape(PosNumbers::formatCents(total))))
                     .match(asked)
                     .hasMatch(),
                 qPrintable(asked));
        QTRY_VERIFY(!other->isBusy());
        QCOMPARE(sale.issuedDocuments(), issuedBefore + (issueAnother ? 2 : 1));
        QCOMPARE(sale.requests(QStringLiteral("POS.Close")).size(), issueAnother ? 2 : 1);
    }
};

QTEST_MAIN(TestClassicUnansweredClose)
#include "test_wait.h"
#include "tst_classic_unanswered_close.moc"
