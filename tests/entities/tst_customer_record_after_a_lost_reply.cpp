// The customer record after a lost reply, through the customers module and the workspace host on
// the sample back end: a create another program settled is taken over by the form that sent it,
// never made twice; the clerk's own stored change is not offered as another user's; after
// "Enviar de novo" the form holds the record as stored, so the next save keeps it.
#include "../office/shell/office_write_retries_fixture.h"

#include <QLabel>

class TestCustomerRecordAfterALostReply : public OfficeWriteRetriesFixture
{
    Q_OBJECT

    QString customerPhone() const
    {
        return scalar(QStringLiteral("SELECT phone FROM entities WHERE company = 'x' AND code = 'C0001'"));
    }
    QString customerName() const
    {
        return scalar(QStringLiteral("SELECT name FROM entities WHERE company = 'x' AND code = 'C0001'"));
    }
    // Opens C0001 as a tap on its list row does: read, its kept writes decided, then shown.
    bool openFromTheList()
    {
        host()->close(RetryEditorKind::entity);
        office(WorkspaceModules::entities)->activate(Row{{QStringLiteral("Entidade"), QStringLiteral("C0001")}});
        return KivoTest::waitFor([this] { return (ws()->state()->openOf(QStringLiteral("Entity")) != nullptr); }, 10000);
    }
    void dropFirstUpdate()
    {
        SampleBackend *sample = &m_fx->backend.useSampleBackend();
        auto updates = std::make_shared<int>(0);
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("Entity.Update"), [sample, updates](const FakeBackend::Request &request) {
            if (++*updates == 1) {
                FakeBackend::Reply reply;
                reply.drop = true;
                return reply;
            }
            return sample->handle(request);
        });
    }

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    void init() { setUpFixture(); }
    void cleanup() { tearDownFixture(); }

    // Two programs on one data folder: the first's create got no answer; the second sent it
    // again under its id and settled it. The first's still-open form, pressed again, takes the
    // customer made and changes it with what was typed since; nothing is created twice.
    void aCreateSettledByAnotherProgramIsTakenOver_data()
    {
        QTest::addColumn<bool>("editedSince");
        QTest::newRow("pressed again as it was") << false;
        QTest::newRow("an e-mail typed since") << true;
    }
    void aCreateSettledByAnotherProgramIsTakenOver()
    {
        QFETCH(bool, editedSince);
        ws()->select(WorkspaceModules::entities);
        QTRY_VERIFY(!ws()->state()->loading);
        OfficeModule *customers = office(WorkspaceModules::entities);
        customers->create();
        const Row typed{{QStringLiteral("Tipo_Entidade"), QStringLiteral("C")},
                        {QStringLiteral("Nome"), QStringLiteral("Cliente Dois Programas")},
                        {QStringLiteral("Contribuinte"), QStringLiteral("256789010")}};
        m_fx->backend.faultNext(QStringLiteral("Entity.Create"), FakeBackend::Fault::replyLost);
        QVERIFY(!awaitTask(customers->save(typed, true)).ok());
        QCOMPARE(kept().size(), 1);

        // The other program: the kept create sent again as itself, answered, settled.
        const OutboxWrite write = kept().constFirst();
        const std::optional<OutboxWrite::OfficeRequest> request = OutboxWrite::readOfficeRequest(write.request);
        QVERIFY(request);
        QuenzorService other(&m_fx->client, m_fx->backend.url());
        const auto answered = awaitTask(other.saveEntity(m_fx->sampleSession, request->fields, true, write.comId));
        QVERIFY(answered.ok() && !answered.value->isEmpty());
        const QString made = answered.value->constFirst().value(QStringLiteral("Entidade"));
        QVERIFY(!made.isEmpty());
        WriteOutbox(host()->outbox().owner()).settle(write.comId);

        Row again = typed;
        if (editedSince) {
            again.insert(QStringLiteral("Email"), QStringLiteral("contas@exemplo.pt"));
        }
        const int creates = m_fx->sent(QStringLiteral("Entity.Create"));
        const auto pressed = awaitTask(customers->save(again, true));
        QVERIFY2(pressed.ok(), pressed.ok() ? "" : pressed.what().c_str());
        QCOMPARE(m_fx->sent(QStringLiteral("Entity.Create")), creates);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM entities WHERE company = 'x' AND name = 'Cliente Dois Programas'")),
                 QStringLiteral("1"));
        // The form is now that customer's, as stored.
        QTRY_VERIFY(ws()->state()->openOf(QStringLiteral("Entity")) && !ws()->state()->openOf(QStringLiteral("Entity"))->isNew);
        QCOMPARE(ws()->state()->openOf(QStringLiteral("Entity"))->row.value(QStringLiteral("Entidade")), made);
        QCOMPARE(scalar(QStringLiteral("SELECT email FROM entities WHERE company = 'x' AND code = '%1'").arg(made)),
                 editedSince ? QStringLiteral("contas@exemplo.pt") : QString());
        QVERIFY(kept().isEmpty());
    }

    // The next customer created after one whose create another program settled is a customer of
    // its own: the earlier one is neither taken over nor renamed.
    void anotherCustomerAfterASettledCreateIsCreatedApart()
    {
        ws()->select(WorkspaceModules::entities);
        QTRY_VERIFY(!ws()->state()->loading);
        OfficeModule *customers = office(WorkspaceModules::entities);
        const Row first{{QStringLiteral("Tipo_Entidade"), QStringLiteral("C")}, {QStringLiteral("Nome"), QStringLiteral("Cliente Primeiro")}};
        m_fx->backend.faultNext(QStringLiteral("Entity.Create"), FakeBackend::Fault::replyLost);
        QVERIFY(!awaitTask(customers->save(first, true)).ok());
        const OutboxWrite write = kept().constFirst();
        WriteOutbox(host()->outbox().owner()).settle(write.comId);
        const Row second{{QStringLiteral("Tipo_Entidade"), QStringLiteral("C")}, {QStringLiteral("Nome"), QStringLiteral("Cliente Segundo")}};
        QVERIFY(awaitTask(customers->save(second, true)).ok());
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM entities WHERE company = 'x' AND name = 'Cliente Primeiro'")),
                 QStringLiteral("1"));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM entities WHERE company = 'x' AND name = 'Cliente Segundo'")),
                 QStringLiteral("1"));
    }

    // A change whose reply was lost, the customer opened again from the list: stored by this
    // clerk alone, it is settled and said; overtaken by another user, or never stored, it is
    // offered on the record to be sent again under its id (only the answer tells which).
    void aKeptChangeIsDecidedWhenTheCustomerOpens_data()
    {
        QTest::addColumn<bool>("arrived");
        QTest::addColumn<bool>("changedByAnother");
        QTest::addColumn<QString>("offer"); // the panel's words, empty when none shows
        QTest::addColumn<QString>("phone");
        QTest::newRow("stored, nobody else") << true << false << QString() << "211111111";
        QTest::newRow("stored, then changed by another user") << true << true << "pode não ter ficado gravada" << "222222222";
        QTest::newRow("never stored") << false << false << "pode não ter ficado gravada" << "912345678";
    }
    void aKeptChangeIsDecidedWhenTheCustomerOpens()
    {
        QFETCH(bool, arrived);
        QFETCH(bool, changedByAnother);
        QFETCH(QString, offer);
        QFETCH(QString, phone);
        ws()->select(WorkspaceModules::entities);
        QTRY_VERIFY(!ws()->state()->loading);
        QVERIFY(openFromTheList());
        if (arrived) {
            m_fx->backend.faultNext(QStringLiteral("Entity.Update"), FakeBackend::Fault::replyLost);
        } else {
            dropFirstUpdate();
        }
        Row mine = ws()->state()->openOf(QStringLiteral("Entity"))->row;
        mine.insert(QStringLiteral("Telefone"), QStringLiteral("211111111"));
        QVERIFY(!awaitTask(office(WorkspaceModules::entities)->save(mine, false)).ok());
        QCOMPARE(kept().size(), 1);
        if (changedByAnother) {
            QuenzorService other(&m_fx->client, m_fx->backend.url());
            Row theirs{{QStringLiteral("Nome"), customerName()}, {QStringLiteral("Telefone"), QStringLiteral("222222222")},
                       {QStringLiteral("Entidade"), QStringLiteral("C0001")}};
            QVERIFY(awaitTask(other.saveEntity(m_fx->sampleSession, theirs, false, QString())).ok());
        }
        QVERIFY(openFromTheList());
        QTRY_VERIFY(ws()->state()->openOf(QStringLiteral("Entity"))->row.value(QStringLiteral("Telefone")) == phone);
        auto *text = ws()->findChild<QLabel *>(QStringLiteral("keptChangeText"));
        if (offer.isEmpty()) {
            QVERIFY2(!text, qPrintable(text ? text->text() : QString()));
            QVERIFY(kept().isEmpty());
        } else {
            QVERIFY(text);
            QVERIFY2(text->text().contains(offer), qPrintable(text->text()));
            QCOMPARE(kept().size(), 1);
        }
        QCOMPARE(customerPhone(), phone);
    }

    // "Enviar de novo": the form then holds the record as stored, with its stamp, so the next
    // save changes the e-mail and keeps the phone that was sent again.
    void afterSendingAgainTheFormHoldsTheStoredRecord()
    {
        ws()->select(WorkspaceModules::entities);
        QTRY_VERIFY(!ws()->state()->loading);
        QVERIFY(openFromTheList());
        dropFirstUpdate();
        Row mine = ws()->state()->openOf(QStringLiteral("Entity"))->row;
        mine.insert(QStringLiteral("Telefone"), QStringLiteral("277777777"));
        QVERIFY(!awaitTask(office(WorkspaceModules::entities)->save(mine, false)).ok());
        QVERIFY(openFromTheList());
        QTRY_VERIFY(ws()->findChild<QPushButton *>(QStringLiteral("keptChangeResend")));
        ws()->findChild<QPushButton *>(QStringLiteral("keptChangeResend"))->click();
        QTRY_VERIFY(kept().isEmpty());
        QCOMPARE(customerPhone(), QStringLiteral("277777777"));
        QTRY_COMPARE(m_editor->row.value(QStringLiteral("Telefone")), QStringLiteral("277777777"));
        QCOMPARE(m_editor->row.value(QStringLiteral("Data_Alteracao")),
                 scalar(QStringLiteral("SELECT changed_at FROM entities WHERE company = 'x' AND code = 'C0001'")));

        Row next = m_editor->row;
        next.insert(QStringLiteral("E_Mail"), QStringLiteral("w5b@exemplo.pt"));
        const auto saved = awaitTask(office(WorkspaceModules::entities)->save(next, false));
        QVERIFY2(saved.ok(), saved.ok() ? "" : saved.what().c_str());
        QCOMPARE(customerPhone(), QStringLiteral("277777777"));
        QCOMPARE(scalar(QStringLiteral("SELECT email FROM entities WHERE company = 'x' AND code = 'C0001'")),
                 QStringLiteral("w5b@exemplo.pt"));
    }
};

QTEST_MAIN(TestCustomerRecordAfterALostReply)
#include "test_wait.h"
#include "tst_customer_record_after_a_lost_reply.moc"
