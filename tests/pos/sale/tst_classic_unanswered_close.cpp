// A whole close cut off by a restart before its answer (the document may be issued and paid)
// is offered when its table next opens, to whoever is signed in: sent again under its id it is
// issued once, its document shown; left, it stays kept and is offered at the next open.
#include "pos/models/pos_numbers.h"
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

    // The question the opening table asks, answered.
    static QString answerOffer(ClassicWorkspace &workspace, bool resend)
    {
        QPointer<QMessageBox> box;
        if (!QTest::qWaitFor([&] { return (box = workspace.findChild<QMessageBox *>(QStringLiteral("unanswered-close-question"))); },
                             10000)) {
            return QString();
        }
        const QString asked = box->informativeText();
        QTest::mouseClick(box->findChild<QPushButton *>(resend ? QStringLiteral("unanswered-close-confirm")
                                                                : QStringLiteral("unanswered-close-cancel")),
                          Qt::LeftButton);
        return asked;
    }

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    void init() { resetSaleTestEnvironment(m_fakes, std::chrono::milliseconds(5)); }
    void cleanup() { ClassicCloseTimings::setForTesting(std::nullopt); }

    void offeredWhenTheTableOpens_data()
    {
        QTest::addColumn<QString>("cashier"); // who signs in after the restart; "" for the same one
        QTest::addColumn<bool>("keyring");
        QTest::newRow("same cashier") << "" << true;
        QTest::newRow("another cashier, no keyring") << "marta" << false;
    }

    void offeredWhenTheTableOpens()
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
        const QString comId = sale.requests(QStringLiteral("POS.Close")).first().comId;
        QCOMPARE(sale.unansweredCloseId(ticket), comId);

        sale.session = cashier.isEmpty() ? sale.backend.sampleSession(sale.company) : signInAs(sale, cashier);
        workspace = makeCloseWorkspace(sale, pages);
        const QString asked = answerOffer(*workspace, true);
        QVERIFY2(asked.startsWith(QStringLiteral("O fecho do talão %1 desta mesa (%2, ")
                                      .arg(ticket, PosNumbers::formatCents(total))),
                 qPrintable(asked));
        QTRY_VERIFY_WITH_TIMEOUT(!workspace->isBusy(), 10000);

        QVERIFY2(!workspace->message(), qPrintable(workspace->message().value_or(QString())));
        QCOMPARE(sale.issuedDocuments(), issuedBefore + 1);
        const QList<FakeBackend::Request> sent = sale.requests(QStringLiteral("POS.Close"));
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.last().comId, comId);
        QCOMPARE(sent.last().session, sale.session);
        for (const QString &field : {QStringLiteral("Query"), QStringLiteral("Doc_Type"), QStringLiteral("Payment_Type"),
                                     QStringLiteral("Amount"), QStringLiteral("Serie")}) {
            QCOMPARE(sent.last().field(field), sent.first().field(field));
        }
        // Its document, once, ready to print.
        QCOMPARE(pages.calls().previews.size(), 1);
        const PosInvoiceInput document = pages.calls().invoices.last();
        QCOMPARE(document.internalId, ticket);
        QCOMPARE(document.lines.size(), lines.size());
        QCOMPARE(document.total, PosNumbers::pointCents(total));
        QVERIFY(!sale.unansweredCloseId(ticket));
        QVERIFY(workspace->ticket().talao() != ticket);

        // Answered: the next open of the table asks nothing.
        workspace = makeCloseWorkspace(sale, pages);
        QTRY_VERIFY_WITH_TIMEOUT(!workspace->isBusy(), 10000);
        QVERIFY(!workspace->findChild<QMessageBox *>(QStringLiteral("unanswered-close-question")));
        QCOMPARE(sale.requests(QStringLiteral("POS.Close")).size(), 2);
    }

    // Not sent again, the close stays kept and the next open offers it again.
    void keptWhenNotSentAgain()
    {
        CloseSaleBackend sale;
        ScriptedClosePages pages;
        std::unique_ptr<ClassicWorkspace> workspace = startedCloseWorkspace(sale, pages);
        QVERIFY(workspace);
        const QString ticket = workspace->ticket().talao();
        closeCutOffByARestart(sale, workspace);
        const std::optional<QString> comId = sale.unansweredCloseId(ticket);
        QVERIFY(comId);

        workspace = makeCloseWorkspace(sale, pages);
        QVERIFY(!answerOffer(*workspace, false).isEmpty());
        QTRY_VERIFY(!workspace->isBusy());
        QCOMPARE(sale.requests(QStringLiteral("POS.Close")).size(), 1);
        QCOMPARE(sale.unansweredCloseId(ticket), comId);
        QVERIFY(pages.calls().previews.isEmpty());

        workspace.reset();
        workspace = makeCloseWorkspace(sale, pages);
        QVERIFY(!answerOffer(*workspace, false).isEmpty());
        QTRY_VERIFY(!workspace->isBusy());

        QCOMPARE(sale.requests(QStringLiteral("POS.Close")).size(), 1);
        QCOMPARE(sale.unansweredCloseId(ticket), comId);
    }
};

QTEST_MAIN(TestClassicUnansweredClose)
#include "test_wait.h"
#include "tst_classic_unanswered_close.moc"
