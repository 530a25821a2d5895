// A write sent under one held id: after a lost reply its retry goes under that id exactly as
// first sent, also after a restart (from the outbox); an answer settles it, silence keeps it.
#include "core/client/quenzor_action_id.h"
#include "core/client/quenzor_service.h"
#include "core/client/quenzor_write_once.h"
#include "core/client/write_outbox.h"
#include "core/errors/quenzor_error_text.h"
#include "platform/seams.h"

#include "await_task.h"
#include "fake_backend.h"
#include "office_backend_fixture.h"
#include "workspace_fixture.h"

#include <QMap>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QTest>

#include <memory>
#include <optional>

namespace {
QuenzorSession writeOnceSession()
{
    return WorkspaceFixture::session(QStringLiteral("EMP1"), QStringLiteral("5f2b8c1e-0d3a-4b7e-9a61-2c4d8e9f0a1b"),
                                     QStringLiteral("PT"));
}
} // namespace

class TestQuenzorWriteOnce : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    void cleanup() { Clock::setForTesting({}); }

    // The writes sent through one held id (a cancel, a receipt's preparation, a debt's class, an
    // e-mail of documents): the reply of the first try is lost and the user changes the value
    // before trying again. The retry goes under the first id, so the back end applies it once; a
    // write by key then goes once more with the change, under a new id.
    void aWriteKeepsItsIdWhateverIsEditedUntilAnswered_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<QString>("field");
        QTest::newRow("cancel from the current account") << "Document.Cancel" << false << "Motivo";
        QTest::newRow("receipt preparation") << "DebtReceipt.Prepare" << true << "Selections";
        QTest::newRow("class of a debt") << "DebtReceipt.Class.Save" << true << "Classe";
        QTest::newRow("e-mail of documents") << "Fiscal.Email.Select" << false << "Documentos";
    }
    void aWriteKeepsItsIdWhateverIsEditedUntilAnswered()
    {
        QFETCH(QString, action);
        QFETCH(bool, byKey);
        QFETCH(QString, field);
        Clock::setForTesting({});
        // Applied once per id, as the back end does; a repeat gets the first reply.
        auto applied = std::make_shared<QMap<QString, QString>>();
        auto stored = std::make_shared<QString>();
        FakeBackend backend;
        backend.on(QStringLiteral("JQ"), action, [applied, stored, field](const FakeBackend::Request &request) {
            if (!applied->contains(request.comId)) {
                applied->insert(request.comId, request.field(field));
                *stored = request.field(field);
            }
            return OfficeBackendFixture::rowsReply({Row{{QStringLiteral("Erro"), QStringLiteral("0")}}});
        });
        QuenzorService service(&m_client, backend.url());
        auto id = std::make_shared<QuenzorActionId>();
        const auto write = [&](const QString &value) {
            QuenzorWriteOnce::Write one{action, QStringLiteral("C0001"), Row{{field, value}}, byKey,
                                        QStringLiteral("FT A/1")};
            return awaitTask(QuenzorWriteOnce::execute(&service, writeOnceSession(), id, std::move(one)));
        };
        backend.loseNextReplies(1);
        const auto lost = write(QStringLiteral("primeiro"));
        QVERIFY(!lost.ok());
        QVERIFY(id->held());
        // What the user reads: it may be recorded, and saving again will not record it twice.
        const std::optional<QuenzorException> unanswered = lost.errorAs<QuenzorException>();
        QVERIFY(unanswered);
        QCOMPARE(unanswered->rawMessage, QuenzorService::unansweredWriteText());
        QCOMPARE(unanswered->code, QStringLiteral("CONNECTION"));
        QCOMPARE(QuenzorErrorText::localize(QuenzorService::unansweredWriteText(), QStringLiteral("CONNECTION")),
                 QuenzorService::unansweredWriteText());
        const auto retried = write(QStringLiteral("corrigido"));
        QVERIFY2(retried.ok(), retried.what().c_str());
        QVERIFY(!id->held());

        const QList<FakeBackend::Request> sent = backend.requestsFor(action);
        QCOMPARE(sent.size(), byKey ? 3 : 2);
        QCOMPARE(sent.at(1).comId, sent.at(0).comId);
        // The retry under the held id is the first request exactly; a change goes after it.
        QCOMPARE(sent.at(1).field(field), QStringLiteral("primeiro"));
        const QRegularExpression form(QStringLiteral("^[0-9]{13,}-[1-9][0-9]*$"));
        for (const FakeBackend::Request &request : sent) {
            QVERIFY2(form.match(request.comId).hasMatch(), qPrintable(request.comId));
        }
        QCOMPARE(applied->size(), byKey ? 2 : 1);
        QCOMPARE(*stored, byKey ? QStringLiteral("corrigido") : QStringLiteral("primeiro"));
    }

    void aWriteKeptInTheOutboxOutlivesARestart_data() { aWriteKeepsItsIdWhateverIsEditedUntilAnswered_data(); }

    // The same writes after a lost reply and a restart: the held id is found in the outbox and
    // the kept request goes again exactly as first sent, under its id; the user's change goes
    // after it for a write by key. Once answered nothing is left in the outbox.
    void aWriteKeptInTheOutboxOutlivesARestart()
    {
        QFETCH(QString, action);
        QFETCH(bool, byKey);
        QFETCH(QString, field);
        Clock::setForTesting({});
        auto applied = std::make_shared<QMap<QString, QString>>();
        FakeBackend backend;
        backend.on(QStringLiteral("JQ"), action, [applied, field](const FakeBackend::Request &request) {
            applied->insert(request.comId, request.field(field));
            return OfficeBackendFixture::rowsReply({Row{{QStringLiteral("Erro"), QStringLiteral("0")}}});
        });
        QuenzorService service(&m_client, backend.url());
        const WriteOutbox outbox = QuenzorWriteOnce::outboxOf(QStringLiteral("finance"), service, writeOnceSession());
        const QString record = QStringLiteral("Document/FT A/1");
        const auto write = [&](std::shared_ptr<QuenzorActionId> id, const QString &value) {
            QuenzorWriteOnce::Write one{action, QStringLiteral("C0001"), Row{{field, value}}, byKey,
                                        QStringLiteral("FT A/1"), record};
            return awaitTask(QuenzorWriteOnce::execute(&service, writeOnceSession(), id, std::move(one), outbox));
        };
        backend.loseNextReplies(1);
        QVERIFY(!write(std::make_shared<QuenzorActionId>(), QStringLiteral("primeiro")).ok());
        const std::optional<OutboxWrite> kept = outbox.forRecord(action, record);
        QVERIFY(kept);
        const QString keptId = backend.requestsFor(action).constFirst().comId;
        QCOMPARE(kept->comId, keptId);
        // Another area never sees it.
        QVERIFY(QuenzorWriteOnce::outboxOf(QStringLiteral("office"), service, writeOnceSession()).all().isEmpty());

        WriteOutbox::closeForTesting();
        const auto retried = write(std::make_shared<QuenzorActionId>(), QStringLiteral("corrigido"));
        QVERIFY2(retried.ok(), retried.what().c_str());
        const QList<FakeBackend::Request> sent = backend.requestsFor(action);
        QCOMPARE(sent.size(), byKey ? 3 : 2);
        QCOMPARE(sent.at(1).comId, keptId);
        QCOMPARE(sent.at(1).body, sent.at(0).body);
        if (byKey) {
            QVERIFY(sent.at(2).comId != keptId);
            QCOMPARE(sent.at(2).field(field), QStringLiteral("corrigido"));
        }
        QVERIFY(outbox.all().isEmpty());
    }

    void anAnswerSettlesTheOutboxAndSilenceKeeps_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("drop");
        QTest::addColumn<bool>("kept");
        QTest::newRow("413, too large") << 413 << false << false;
        QTest::newRow("400, malformed") << 400 << false << false;
        QTest::newRow("500 without a fault") << 500 << false << true;
        QTest::newRow("connection cut") << 200 << true << true;
    }

    // A 4xx is an answer: the write was not applied, nothing is kept to send again; an answer
    // that may hide an applied write keeps it.
    void anAnswerSettlesTheOutboxAndSilenceKeeps()
    {
        QFETCH(int, status);
        QFETCH(bool, drop);
        QFETCH(bool, kept);
        FakeBackend backend;
        backend.on(QStringLiteral("JQ"), QString(), [=](const FakeBackend::Request &) {
            FakeBackend::Reply reply{status, QByteArray("refused")};
            reply.drop = drop;
            return reply;
        });
        QuenzorService service(&m_client, backend.url());
        const WriteOutbox outbox = QuenzorWriteOnce::outboxOf(QStringLiteral("finance"), service, writeOnceSession());
        auto id = std::make_shared<QuenzorActionId>();
        QuenzorWriteOnce::Write one{QStringLiteral("Document.Cancel"), QStringLiteral("FT A/2"),
                                    Row{{QStringLiteral("Motivo"), QStringLiteral("Erro")}}};
        one.record = QStringLiteral("Document/FT A/2");
        const auto outcome = awaitTask(QuenzorWriteOnce::execute(&service, writeOnceSession(), id, std::move(one), outbox));
        QVERIFY(!outcome.ok());
        QCOMPARE(id->held(), kept);
        QCOMPARE(outbox.all().size(), kept ? 1 : 0);
        const std::optional<QuenzorException> failure = outcome.errorAs<QuenzorException>();
        QVERIFY(failure);
        // A refusal says the write was not made; silence never says so.
        QCOMPARE(failure->message().contains(QStringLiteral("não foi gravado")), !kept);
        for (const OutboxWrite &write : outbox.all()) {
            outbox.settle(write.comId);
        }
    }

private:
    QNetworkAccessManager m_client;
};

QTEST_MAIN(TestQuenzorWriteOnce)
#include "tst_quenzor_write_once.moc"
