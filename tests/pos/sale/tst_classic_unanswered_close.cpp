// A whole close whose answer did not come (the document may be issued and paid) is settled by
// the answer to its own request id: sent again exactly as first sent, right after the loss and
// again when its table next opens or closes, whoever is signed in. The back end answers a
// repeated id from its store, so the sale is issued once; the close stays kept until the cashier
// has answered what the till said, and the same sale rung again on that table asks before a
// second document, after a restart too.
#include "pos/models/pos_numbers.h"
#include "pos/protocol/close/pos_close_attempt_store.h"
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
#include <QSet>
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

    // "Quick" on the counter; its answer is lost, the till is told by the answer to the same id
    // sent again, and the program stops with that question up.
    static void closeCutOffByARestart(CloseSaleBackend &sale, std::unique_ptr<ClassicWorkspace> &workspace)
    {
        sale.loseCloseReply = true;
        QCoro::Task<void> close = workspace->newClose()->run(QStringLiteral("0"), true);
        QTRY_VERIFY(workspace->findChild<QMessageBox *>(QStringLiteral("issued-document-question")));
        workspace.reset();
        QVERIFY(awaitTask(std::move(close)).ok());
        WriteOutbox::closeForTesting();
    }

    // The question `name` the till asks, answered; its text, or nothing when it never came.
    static QString answer(ClassicWorkspace &workspace, const QString &name, bool confirm, int waitMs = 10000)
    {
        // Only the box on the screen: one answered before may wait to be deleted.
        QPointer<QMessageBox> box;
        const auto shown = [&] {
            for (QMessageBox *candidate : workspace.findChildren<QMessageBox *>(name + QStringLiteral("-question"))) {
                if (candidate->isVisible()) {
                    box = candidate;
                }
            }
            return !box.isNull();
        };
        if (!QTest::qWaitFor(shown, waitMs)) {
            return QString();
        }
        const QString asked = box->informativeText();
        QTest::mouseClick(box->findChild<QPushButton *>(name + (confirm ? QStringLiteral("-confirm") : QStringLiteral("-cancel"))),
                          Qt::LeftButton);
        return asked;
    }

    // What the till says of a close found issued: its document, amount and time.
    static QRegularExpression toldIssued(const QString &ticket, qint64 totalCents, const QString &type = QStringLiteral("FS"))
    {
        return QRegularExpression(QStringLiteral("^O fecho do talão %1 desta mesa já foi feito: %3 \\S+, %2, emitido às "
                                                 "\\d{1,2}:\\d{2}\\. Esta venda está paga: não a registe de novo\\.")
                                      .arg(QRegularExpression::escape(ticket),
                                           QRegularExpression::escape(PosNumbers::formatCents(totalCents)), type));
    }

    static QRegularExpression askedAgain(qint64 totalCents)
    {
        return QRegularExpression(QStringLiteral("^Esta venda já foi emitida nesta mesa: FS \\S+, %1, às \\d{1,2}:\\d{2}\\.")
                                      .arg(QRegularExpression::escape(PosNumbers::formatCents(totalCents))));
    }

    // The ids every POS.Close went under.
    static QSet<QString> closeIds(const CloseSaleBackend &sale)
    {
        QSet<QString> ids;
        for (const FakeBackend::Request &request : sale.requests(QStringLiteral("POS.Close"))) {
            ids.insert(request.comId);
        }
        return ids;
    }

    static QString scalar(CloseSaleBackend &sale, const QString &sql)
    {
        QSqlQuery query(sale.sample->database());
        return query.exec(sql) && query.next() ? query.value(0).toString() : QStringLiteral("<none>");
    }

    // The lines of `lines` rung again on the counter, as a new sale.
    static bool ringAgain(CloseSaleBackend &sale, const QList<LinhaPos> &lines)
    {
        for (const LinhaPos &line : lines) {
            if (!awaitTask(PosService::insertPOS(QStringLiteral("I"), sale.data(), QStringLiteral("0"), QStringLiteral("00"),
                                                 qMax(1, int(PosNumbers::parseMoney(line.quantidade))), line.referencia,
                                                 QStringLiteral("1.0")))
                     .ok()) {
                return false;
            }
        }
        return true;
    }

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    void init() { resetSaleTestEnvironment(m_fakes, std::chrono::milliseconds(5)); }
    void cleanup() { ClassicCloseTimings::setForTesting(std::nullopt); }

    // Issued and paid while its answer was lost, the program stopped with the question up: the
    // close is still kept; the table's next open, whoever signs in, sends it again under its id
    // and says what its answer and the document read tell, with the print offered.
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
        QVERIFY(sale.unansweredCloseId(ticket));            // told, not answered by the cashier

        sale.session = cashier.isEmpty() ? sale.backend.sampleSession(sale.company) : signInAs(sale, cashier);
        workspace = makeCloseWorkspace(sale, pages);
        const QString told = answer(*workspace, QStringLiteral("issued-document"), true);
        QVERIFY2(toldIssued(ticket, total).match(told).hasMatch(), qPrintable(told));
        QTRY_VERIFY_WITH_TIMEOUT(!workspace->isBusy(), 10000);

        QVERIFY2(!workspace->message(), qPrintable(workspace->message().value_or(QString())));
        QCOMPARE(sale.issuedDocuments(), issuedBefore + 1);
        QCOMPARE(closeIds(sale).size(), 1); // every try the same request
        // Its document, once, ready to print.
        QCOMPARE(pages.calls().previews.size(), 1);
        const PosInvoiceInput document = pages.calls().invoices.last();
        QCOMPARE(document.internalId, ticket);
        QCOMPARE(document.lines.size(), lines.size());
        QCOMPARE(document.total, PosNumbers::pointCents(total));
        QVERIFY(!sale.unansweredCloseId(ticket));

        // Answered: the next open of the table asks nothing and sends nothing.
        const qsizetype sent = sale.requests(QStringLiteral("POS.Close")).size();
        workspace = makeCloseWorkspace(sale, pages);
        QTRY_VERIFY_WITH_TIMEOUT(!workspace->isBusy(), 10000);
        QVERIFY(!workspace->findChild<QMessageBox *>(QStringLiteral("issued-document-question")));
        QCOMPARE(sale.requests(QStringLiteral("POS.Close")).size(), sent);
    }

    // The close never reached the back end and the back end cannot answer yet: each open of the
    // table sends it again under its id and says, where the cashier looks, that it may be issued
    // and stays kept; once answered it is issued once, under that id.
    void keptWhileUnansweredThenIssuedOnce()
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
        const QString maybe = QStringLiteral("O fecho do talão %1 desta mesa (%2, FS) foi enviado e a resposta não chegou: "
                                             "pode já ter sido emitido.")
                                  .arg(ticket, PosNumbers::formatCents(total));
        QVERIFY2(workspace->message().value_or(QString()).startsWith(maybe), qPrintable(workspace->message().value_or(QString())));
        QVERIFY(!pages.notices().isEmpty());
        QVERIFY2(pages.notices().last().startsWith(maybe), qPrintable(pages.notices().last()));
        workspace.reset();
        WriteOutbox::closeForTesting();
        const std::optional<QString> comId = sale.unansweredCloseId(ticket);
        QVERIFY(comId);

        workspace = makeCloseWorkspace(sale, pages);
        QTRY_VERIFY_WITH_TIMEOUT(!workspace->isBusy(), 10000);
        QVERIFY2(workspace->message().value_or(QString()).startsWith(maybe), qPrintable(workspace->message().value_or(QString())));
        QCOMPARE(sale.unansweredCloseId(ticket), comId);
        QCOMPARE(sale.issuedDocuments(), issuedBefore);
        workspace.reset();

        sale.closeReply.reset();
        workspace = makeCloseWorkspace(sale, pages);
        QVERIFY2(toldIssued(ticket, total).match(answer(*workspace, QStringLiteral("issued-document"), true)).hasMatch(),
                 "not told issued");
        QTRY_VERIFY_WITH_TIMEOUT(!workspace->isBusy(), 10000);
        QCOMPARE(sale.issuedDocuments(), issuedBefore + 1);
        QCOMPARE(closeIds(sale), QSet<QString>{*comId});
        QCOMPARE(pages.calls().previews.size(), 1);
        QVERIFY(!sale.unansweredCloseId(ticket));
    }

    // Another till had the table open when the close was cut off; its cashier rings the same
    // sale again and closes: the kept close is answered first, the cashier told the document;
    // then every close of the same sale there asks, Cancelar issuing nothing however often it is
    // pressed, and only "Emitir outro" issues a second document.
    void theSameSaleRungAgainIsToldBeforeASecondDocument_data()
    {
        QTest::addColumn<bool>("issueAnother");
        QTest::newRow("Cancelar, Fechar twice: one document") << false;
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

        QVERIFY(ringAgain(sale, lines));
        QVERIFY(awaitTask(other->ticket().read()).ok());
        QVERIFY(other->ticket().talao() != ticket);
        QCOMPARE(other->ticket().lines().size(), lines.size());

        QCoro::Task<void> close = other->newClose()->run(QStringLiteral("0"), true);
        const QString told = answer(*other, QStringLiteral("issued-document"), false);
        QVERIFY(awaitTask(std::move(close)).ok());
        QVERIFY2(toldIssued(ticket, total).match(told).hasMatch(), qPrintable(told));
        QTRY_VERIFY(!other->isBusy());
        QCOMPARE(sale.issuedDocuments(), issuedBefore + 1);
        QVERIFY(!sale.unansweredCloseId(ticket));

        // Told, the cashier closes the same sale again: asked at every close, naming the document.
        for (int press = 0; press < (issueAnother ? 1 : 3); ++press) {
            QCoro::Task<void> again = other->newClose()->run(QStringLiteral("0"), true);
            const QString asked = answer(*other, QStringLiteral("issued-again"), issueAnother);
            QVERIFY(awaitTask(std::move(again)).ok());
            QVERIFY2(askedAgain(total).match(asked).hasMatch(), qPrintable(asked));
            QTRY_VERIFY(!other->isBusy());
        }
        QCOMPARE(sale.issuedDocuments(), issuedBefore + (issueAnother ? 2 : 1));
    }

    // The program stopped while "…já foi feito…" was up: started again, the table asks again
    // (the close is still kept); answered, the till keeps what it said across a further restart,
    // so the same sale rung there asks before a second document, and Cancelar then Fechar twice
    // issue nothing.
    void whatWasToldOutlivesARestart()
    {
        CloseSaleBackend sale;
        ScriptedClosePages pages;
        std::unique_ptr<ClassicWorkspace> workspace = startedCloseWorkspace(sale, pages);
        QVERIFY(workspace);
        const QString ticket = workspace->ticket().talao();
        const QList<LinhaPos> lines = workspace->ticket().lines();
        const qint64 total = workspace->ticket().totalCents().value_or(0);
        const int issuedBefore = sale.issuedDocuments();
        closeCutOffByARestart(sale, workspace);

        workspace = makeCloseWorkspace(sale, pages);
        QTRY_VERIFY(workspace->findChild<QMessageBox *>(QStringLiteral("issued-document-question")));
        workspace.reset(); // killed with "…já foi feito…" up
        WriteOutbox::closeForTesting();
        QVERIFY(sale.unansweredCloseId(ticket));

        workspace = makeCloseWorkspace(sale, pages);
        QVERIFY2(toldIssued(ticket, total).match(answer(*workspace, QStringLiteral("issued-document"), false)).hasMatch(),
                 "not asked again after the restart");
        QTRY_VERIFY_WITH_TIMEOUT(!workspace->isBusy(), 10000);
        QVERIFY(!sale.unansweredCloseId(ticket));
        workspace.reset();
        WriteOutbox::closeForTesting();

        QVERIFY(ringAgain(sale, lines));
        workspace = makeCloseWorkspace(sale, pages);
        QTRY_VERIFY_WITH_TIMEOUT(!workspace->isBusy(), 10000);
        QCOMPARE(workspace->ticket().lines().size(), lines.size());
        for (int press = 0; press < 3; ++press) {
            QCoro::Task<void> again = workspace->newClose()->run(QStringLiteral("0"), true);
            const QString asked = answer(*workspace, QStringLiteral("issued-again"), false);
            QVERIFY(awaitTask(std::move(again)).ok());
            QVERIFY2(askedAgain(total).match(asked).hasMatch(), qPrintable(asked));
            QTRY_VERIFY(!workspace->isBusy());
        }
        QCOMPARE(sale.issuedDocuments(), issuedBefore + 1);

        // Another sale on that table is no repeat: it closes with no question.
        QVERIFY(awaitTask(PosService::insertPOS(QStringLiteral("I"), sale.data(), QStringLiteral("0"), QStringLiteral("00"),
                                                1, lines.first().referencia, QStringLiteral("1.0")))
                    .ok());
        QVERIFY(awaitTask(workspace->ticket().read()).ok());
        QVERIFY(awaitTask(workspace->newClose()->run(QStringLiteral("0"), true)).ok());
        QTRY_VERIFY_WITH_TIMEOUT(!workspace->isBusy(), 10000);
        QCOMPARE(sale.issuedDocuments(), issuedBefore + 2);
    }

    // What comes back is not the service's answer (a 200 page of a proxy) or the answer to the
    // resend is lost again: no answer either way. The page: the same request goes again and its
    // answer settles it. Lost again: the cashier is told it may be issued, never that the sale
    // is open, and the screen shows the table as the back end holds it.
    void aPageOrALostResendIsNoAnswer_data()
    {
        QTest::addColumn<bool>("page");
        QTest::newRow("a 200 HTML page") << true;
        QTest::newRow("the resend's answer lost again") << false;
    }

    void aPageOrALostResendIsNoAnswer()
    {
        QFETCH(bool, page);
        CloseSaleBackend sale;
        ScriptedClosePages pages;
        std::unique_ptr<ClassicWorkspace> workspace = startedCloseWorkspace(sale, pages);
        QVERIFY(workspace);
        const QString ticket = workspace->ticket().talao();
        const qint64 total = workspace->ticket().totalCents().value_or(0);
        const int issuedBefore = sale.issuedDocuments();
        if (page) {
            sale.nextCloseAnsweredBy = FakeBackend::Reply{200, "<html><body>Service busy</body></html>", "text/html"};
        } else {
            sale.loseCloseReply = true;
            sale.closeRepliesLostAfter = 1;
        }
        QCoro::Task<void> close = workspace->newClose()->run(QStringLiteral("0"), true);
        const QString told = answer(*workspace, QStringLiteral("issued-document"), true, page ? 10000 : 1500);
        QVERIFY(awaitTask(std::move(close)).ok());
        QTRY_VERIFY_WITH_TIMEOUT(!workspace->isBusy(), 10000);
        QCOMPARE(sale.issuedDocuments(), issuedBefore + 1);
        QCOMPARE(closeIds(sale).size(), 1);
        if (page) {
            QVERIFY2(told.startsWith(QStringLiteral("O documento FS ")), qPrintable(told));
            QCOMPARE(pages.calls().previews.size(), 1);
            QVERIFY(!sale.unansweredCloseId(ticket));
            return;
        }
        QVERIFY2(told.isEmpty(), qPrintable(told));
        const QString said = workspace->message().value_or(QString());
        QVERIFY2(said.startsWith(QStringLiteral("O fecho do talão %1 desta mesa (%2, FS) foi enviado e a resposta não chegou: "
                                                "pode já ter sido emitido.")
                                     .arg(ticket, PosNumbers::formatCents(total))),
                 qPrintable(said));
        QVERIFY(workspace->ticket().ticketLines().isEmpty()); // the table as it is: closed
        QVERIFY(sale.unansweredCloseId(ticket));
    }

    // The document of a ticket issued beyond the latest fifty documents of the company: the
    // answer to the kept close's id tells, whatever the history lists; the table closes again.
    void aKeptCloseBeyondTheLatestFiftyDocumentsIsSettled()
    {
        CloseSaleBackend sale;
        ScriptedClosePages pages;
        std::unique_ptr<ClassicWorkspace> workspace = startedCloseWorkspace(sale, pages);
        QVERIFY(workspace);
        const QString ticket = workspace->ticket().talao();
        const QList<LinhaPos> lines = workspace->ticket().lines();
        const qint64 total = workspace->ticket().totalCents().value_or(0);
        closeCutOffByARestart(sale, workspace);
        QVERIFY(sale.unansweredCloseId(ticket));

        // 51 documents issued since by other tills of the company.
        QSqlQuery insert(sale.sample->database());
        for (int i = 0; i < 51; ++i) {
            insert.prepare(QStringLiteral("INSERT INTO documents (company, ticket, document_type, series, number, issued_at, "
                                          "atcud, hash, qr, customer_name, customer_tax_id, email, net_cents, tax_cents, "
                                          "total_cents, payment_type, source_reference, reason, discount_cents) "
                                          "VALUES ('x', 901, 'FS', 'B', ?, '2026-12-18 12:00:00', 'X-1', 'h', '', '', '', '', "
                                          "100, 23, 123, 'N', '', '', 0)"));
            insert.addBindValue(1000 + i);
            QVERIFY(insert.exec());
        }

        workspace = makeCloseWorkspace(sale, pages);
        const QString told = answer(*workspace, QStringLiteral("issued-document"), false);
        QVERIFY2(toldIssued(ticket, total).match(told).hasMatch(), qPrintable(told));
        QTRY_VERIFY_WITH_TIMEOUT(!workspace->isBusy(), 10000);
        QVERIFY(!sale.unansweredCloseId(ticket));

        // A new sale on the table closes: asked as the same sale, issued on "Emitir outro".
        QVERIFY(ringAgain(sale, lines));
        QVERIFY(awaitTask(workspace->ticket().read()).ok());
        const int issuedBefore = sale.issuedDocuments();
        QCoro::Task<void> next = workspace->newClose()->run(QStringLiteral("0"), true);
        QVERIFY(!answer(*workspace, QStringLiteral("issued-again"), true).isEmpty());
        QVERIFY(awaitTask(std::move(next)).ok());
        QTRY_VERIFY_WITH_TIMEOUT(!workspace->isBusy(), 10000);
        QVERIFY2(!workspace->message(), qPrintable(workspace->message().value_or(QString())));
        QCOMPARE(sale.issuedDocuments() - issuedBefore, 1);
    }

    // A table preview (VM) issued for the ticket, then its close lost on its way: the preview is
    // not the close. The kept close goes again under its id and the document told is the close's.
    void aTablePreviewIsNotTheClose()
    {
        CloseSaleBackend sale;
        sale.useDocumentType(QStringLiteral("VB"));
        ScriptedClosePages pages;
        std::unique_ptr<ClassicWorkspace> workspace = startedCloseWorkspace(sale, pages);
        QVERIFY(workspace);
        const QString ticket = workspace->ticket().talao();
        const qint64 total = workspace->ticket().totalCents().value_or(0);
        QVERIFY(awaitTask(PosService::closePOS(QStringLiteral("0"), QString(), sale.data(), QStringLiteral("VM"), QString(),
                                               QString(), QString(), QString(), QStringLiteral("CC"), QString(), QString(),
                                               QStringLiteral("A"), ticket))
                    .ok());
        sale.closeReply = QByteArray(); // the close lost on its way
        QVERIFY(awaitTask(workspace->newClose()->run(QStringLiteral("0"), true)).ok());
        QTRY_VERIFY(!workspace->isBusy());
        workspace.reset();
        WriteOutbox::closeForTesting();
        sale.closeReply.reset();
        QVERIFY(sale.unansweredCloseId(ticket));
        QCOMPARE(scalar(sale, QStringLiteral("SELECT COUNT(*) FROM documents WHERE ticket = %1 AND document_type = 'VB'").arg(ticket)),
                 QStringLiteral("0"));

        workspace = makeCloseWorkspace(sale, pages);
        const QString told = answer(*workspace, QStringLiteral("issued-document"), false);
        QVERIFY2(toldIssued(ticket, total, QStringLiteral("VB")).match(told).hasMatch(), qPrintable(told));
        QTRY_VERIFY_WITH_TIMEOUT(!workspace->isBusy(), 10000);
        QCOMPARE(scalar(sale, QStringLiteral("SELECT COUNT(*) FROM documents WHERE ticket = %1 AND document_type = 'VB'").arg(ticket)),
                 QStringLiteral("1"));
        QVERIFY(!sale.unansweredCloseId(ticket));
    }
};

QTEST_MAIN(TestClassicUnansweredClose)
#include "test_wait.h"
#include "tst_classic_unanswered_close.moc"
