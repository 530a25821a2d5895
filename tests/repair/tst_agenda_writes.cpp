// The agenda editor's writes against the sample back end: an unconfirmed booking, lost replies,
// edited retries and a save that outlives its editor, each one appointment under one request id.
#include "agenda_screen_fixture.h"

#include "repair/records/repair_outbox.h"

#include "await_task.h"

#include <QTest>

using namespace AgendaScreenTest;

class TstAgendaWrites : public AgendaScreenFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    void init() { setUpFixture(); }
    void cleanup() { tearDownFixture(); }

    void anUnconfirmedWriteKeepsTheEditorOpen()
    {
        m_backend->on(QStringLiteral("JQ"), QStringLiteral("Agenda.Create"), [](const FakeBackend::Request &) {
            return FakeBackend::rows({{{QStringLiteral("Erro"), QStringLiteral("0")}, {QStringLiteral("Confirmado"), QStringLiteral("true")}}});
        });
        AgendaScreen *page = open();
        const int queries = sent(QStringLiteral("Agenda.Query"));
        QTest::mouseClick(part(page, QStringLiteral("agendaNew")), Qt::LeftButton);
        AgendaEditor *editor = waitForEditor();
        QVERIFY(editor);
        QTest::keyClicks(part<QLineEdit>(editor, QStringLiteral("agendaEditorName")), QStringLiteral("Rita Alves"));
        QTest::mouseClick(part(editor, QStringLiteral("agendaEditorSave")), Qt::LeftButton);
        QVERIFY(editor->isSaving());
        QVERIFY(!part(editor, QStringLiteral("agendaEditorSave"))->isEnabled());
        QTRY_VERIFY(!editor->isSaving());
        // Kept under its request id: saving again is safe, so no advice to look at the agenda first.
        QCOMPARE(editor->errorText(), std::optional<QString>(unconfirmed));
        QCOMPARE(part<QLabel>(editor, QStringLiteral("agendaEditorError"))->text(), unconfirmed);
        QVERIFY(part(editor, QStringLiteral("agendaEditorSave"))->isEnabled());
        QCOMPARE(part<QLineEdit>(editor, QStringLiteral("agendaEditorName"))->text(), QStringLiteral("Rita Alves"));
        QCOMPARE(m_window->findChild<AgendaEditor *>(), editor);
        QCOMPARE(sent(QStringLiteral("Agenda.Query")), queries);
    }

    void aRetryAfterALostReplyMakesOneAppointment()
    {
        AgendaScreen *page = open();
        const int queries = sent(QStringLiteral("Agenda.Query"));
        QTest::mouseClick(part(page, QStringLiteral("agendaNew")), Qt::LeftButton);
        AgendaEditor *editor = waitForEditor();
        QVERIFY(editor);
        QTest::keyClicks(part<QLineEdit>(editor, QStringLiteral("agendaEditorName")), QStringLiteral("Rui Perdido"));
        const QString stored = QStringLiteral("SELECT COUNT(*) FROM agenda_appointments WHERE name = ?");

        m_backend->loseNextReplies(1);
        QTest::mouseClick(part(editor, QStringLiteral("agendaEditorSave")), Qt::LeftButton);
        QTRY_VERIFY(!editor->isSaving());
        QVERIFY(editor->errorText().has_value());
        QCOMPARE(m_window->findChild<AgendaEditor *>(), editor);
        QCOMPARE(storedValue(stored, QStringLiteral("Rui Perdido")), QStringLiteral("1")); // applied, reply lost

        QTest::mouseClick(part(editor, QStringLiteral("agendaEditorSave")), Qt::LeftButton);
        QTRY_VERIFY(!m_window->findChild<AgendaEditor *>());
        QCOMPARE(storedValue(stored, QStringLiteral("Rui Perdido")), QStringLiteral("1"));
        const QList<FakeBackend::Request> creates = m_backend->requestsFor(QStringLiteral("Agenda.Create"));
        QCOMPARE(creates.size(), 2);
        QVERIFY(!creates.first().comId.isEmpty());
        QCOMPARE(creates.last().comId, creates.first().comId);

        // The next appointment is another action of the user: another id.
        QTRY_COMPARE(sent(QStringLiteral("Agenda.Query")), queries + 1);
        QTRY_VERIFY(!page->state()->loading());
        QTest::mouseClick(part(page, QStringLiteral("agendaNew")), Qt::LeftButton);
        editor = waitForEditor();
        QVERIFY(editor);
        QTest::keyClicks(part<QLineEdit>(editor, QStringLiteral("agendaEditorName")), QStringLiteral("Rui Perdido"));
        QTest::mouseClick(part(editor, QStringLiteral("agendaEditorSave")), Qt::LeftButton);
        QTRY_VERIFY(!m_window->findChild<AgendaEditor *>());
        QCOMPARE(storedValue(stored, QStringLiteral("Rui Perdido")), QStringLiteral("2"));
        QVERIFY(m_backend->requestsFor(QStringLiteral("Agenda.Create")).last().comId != creates.first().comId);
    }

    void aChangeWhoseReplyWasLostIsAppliedOnce()
    {
        AgendaScreen *page = open();
        QTest::mouseClick(part<QWidget>(page, QStringLiteral("agendaHour15")), Qt::LeftButton, {}, QPoint(200, 10));
        AgendaEditor *editor = waitForEditor();
        QVERIFY(editor);
        QTest::keyClicks(part<QLineEdit>(editor, QStringLiteral("agendaEditorName")), QStringLiteral("Rita Alves"));
        QTest::mouseClick(part(editor, QStringLiteral("agendaEditorSave")), Qt::LeftButton);
        QTRY_VERIFY(!m_window->findChild<AgendaEditor *>());
        QTRY_VERIFY(!page->state()->loading());
        auto *day = part<AgendaDayView>(page, QStringLiteral("agendaDayView"));
        AgendaEventTile *tile = nullptr;
        QTRY_VERIFY((tile = tileNamed(day->hourRow(15), QStringLiteral("Rita Alves"))));
        QTest::mouseClick(tile, Qt::LeftButton);
        editor = waitForEditor();
        QVERIFY(editor);
        setText(part<QLineEdit>(editor, QStringLiteral("agendaEditorName")), QStringLiteral("Rita Alves Lima"));
        const QString named = QStringLiteral("SELECT COUNT(*) FROM agenda_appointments WHERE name = ?");

        m_backend->loseNextReplies(1);
        QTest::mouseClick(part(editor, QStringLiteral("agendaEditorSave")), Qt::LeftButton);
        QTRY_VERIFY(!editor->isSaving());
        QVERIFY(editor->errorText().has_value());
        QCOMPARE(m_window->findChild<AgendaEditor *>(), editor);
        QCOMPARE(storedValue(named, QStringLiteral("Rita Alves Lima")), QStringLiteral("1")); // applied, reply lost

        // The change carries the stamp it was read with: sent as a new action it would be
        // refused as changed by someone else; as the same action it gets its first answer.
        QTest::mouseClick(part(editor, QStringLiteral("agendaEditorSave")), Qt::LeftButton);
        QTRY_VERIFY(!m_window->findChild<AgendaEditor *>());
        QCOMPARE(storedValue(named, QStringLiteral("Rita Alves Lima")), QStringLiteral("1"));
        QCOMPARE(storedValue(named, QStringLiteral("Rita Alves")), QStringLiteral("0"));
        const QList<FakeBackend::Request> updates = m_backend->requestsFor(QStringLiteral("Agenda.Update"));
        QCOMPARE(updates.size(), 2);
        QVERIFY(!updates.first().comId.isEmpty());
        QCOMPARE(updates.last().comId, updates.first().comId);
    }

    // The clerk adds a phone after the lost reply and saves again: the retry goes under the
    // first id, the phone follows as a change of the appointment made (or changed), and one
    // appointment holds it.
    void anEditedRetryAfterALostReplyMakesOneAppointmentHoldingTheEdit_data()
    {
        QTest::addColumn<bool>("change");
        QTest::newRow("new appointment") << false;
        QTest::newRow("changed appointment") << true;
    }
    void anEditedRetryAfterALostReplyMakesOneAppointmentHoldingTheEdit()
    {
        QFETCH(bool, change);
        AgendaScreen *page = open();
        const QString action = change ? QStringLiteral("Agenda.Update") : QStringLiteral("Agenda.Create");
        AgendaEditor *editor = nullptr;
        if (change) {
            QTest::mouseClick(part<QWidget>(page, QStringLiteral("agendaHour15")), Qt::LeftButton, {}, QPoint(200, 10));
            QVERIFY((editor = waitForEditor()));
            QTest::keyClicks(part<QLineEdit>(editor, QStringLiteral("agendaEditorName")), QStringLiteral("Rui Editado"));
            QTest::mouseClick(part(editor, QStringLiteral("agendaEditorSave")), Qt::LeftButton);
            QTRY_VERIFY(!m_window->findChild<AgendaEditor *>());
            QTRY_VERIFY(!page->state()->loading());
            auto *day = part<AgendaDayView>(page, QStringLiteral("agendaDayView"));
            AgendaEventTile *tile = nullptr;
            QTRY_VERIFY((tile = tileNamed(day->hourRow(15), QStringLiteral("Rui Editado"))));
            QTest::mouseClick(tile, Qt::LeftButton);
            QVERIFY((editor = waitForEditor()));
            setText(part<QLineEdit>(editor, QStringLiteral("agendaEditorMobile")), QStringLiteral("912345678"));
        } else {
            QTest::mouseClick(part(page, QStringLiteral("agendaNew")), Qt::LeftButton);
            QVERIFY((editor = waitForEditor()));
            QTest::keyClicks(part<QLineEdit>(editor, QStringLiteral("agendaEditorName")), QStringLiteral("Rui Editado"));
        }
        const QString named = QStringLiteral("SELECT COUNT(*) FROM agenda_appointments WHERE name = ?");
        const QString holding = QStringLiteral("SELECT COUNT(*) FROM agenda_appointments WHERE phone = '219876543' "
                                               "AND name = ?");

        m_backend->loseNextReplies(1);
        QTest::mouseClick(part(editor, QStringLiteral("agendaEditorSave")), Qt::LeftButton);
        QTRY_VERIFY(!editor->isSaving());
        QVERIFY(editor->errorText().has_value());
        QCOMPARE(storedValue(named, QStringLiteral("Rui Editado")), QStringLiteral("1"));

        setText(part<QLineEdit>(editor, QStringLiteral("agendaEditorPhone")), QStringLiteral("219876543"));
        QTest::mouseClick(part(editor, QStringLiteral("agendaEditorSave")), Qt::LeftButton);
        QTRY_VERIFY(!m_window->findChild<AgendaEditor *>());
        qInfo("%s: %s appointment(s), %s holding the edit", QTest::currentDataTag(),
              qPrintable(storedValue(named, QStringLiteral("Rui Editado"))),
              qPrintable(storedValue(holding, QStringLiteral("Rui Editado"))));
        QCOMPARE(storedValue(named, QStringLiteral("Rui Editado")), QStringLiteral("1"));
        QCOMPARE(storedValue(holding, QStringLiteral("Rui Editado")), QStringLiteral("1"));
        const QList<FakeBackend::Request> sent = m_backend->requestsFor(action);
        QVERIFY(sent.size() >= 2);
        const FakeBackend::Request &retry = sent.at(sent.size() - (change ? 2 : 1));
        const FakeBackend::Request &lost = sent.at(sent.size() - (change ? 3 : 2));
        QCOMPARE(retry.comId, lost.comId);
        const QRegularExpression form(QStringLiteral("^[0-9]{13,}-[1-9][0-9]*$"));
        QVERIFY2(form.match(lost.comId).hasMatch(), qPrintable(lost.comId));
    }

    // The save's reply is lost and the clerk closes the editor, or the program starts anew (the
    // run's memory gone, only the outbox file left). The next editor of that appointment, or the
    // next new one, opens with what was sent and says so; saved with an edit, it goes under its id
    // and one appointment holds the edit.
    void aLostSaveOutlivesItsEditor_data()
    {
        QTest::addColumn<bool>("change");
        QTest::addColumn<bool>("restart");
        QTest::newRow("new appointment, editor closed") << false << false;
        QTest::newRow("new appointment, restart") << false << true;
        QTest::newRow("changed appointment, editor closed") << true << false;
        QTest::newRow("changed appointment, restart") << true << true;
    }
    void aLostSaveOutlivesItsEditor()
    {
        QFETCH(bool, change);
        QFETCH(bool, restart);
        FakePlugins plugins;
        plugins.install();
        AgendaScreen *page = open();
        const QString name = QStringLiteral("Rui Guardado");
        const QString action = change ? QStringLiteral("Agenda.Update") : QStringLiteral("Agenda.Create");
        const auto reopen = [&]() -> AgendaEditor * {
            if (!change) {
                QTest::mouseClick(part(page, QStringLiteral("agendaNew")), Qt::LeftButton);
                return waitForEditor();
            }
            AgendaEventTile *tile = nullptr;
            auto *day = part<AgendaDayView>(page, QStringLiteral("agendaDayView"));
            [&] { QTRY_VERIFY((tile = tileNamed(day->hourRow(15), name))); }();
            QTest::mouseClick(tile, Qt::LeftButton);
            return waitForEditor();
        };
        AgendaEditor *editor = nullptr;
        if (change) {
            QTest::mouseClick(part<QWidget>(page, QStringLiteral("agendaHour15")), Qt::LeftButton, {}, QPoint(200, 10));
            QVERIFY((editor = waitForEditor()));
            QTest::keyClicks(part<QLineEdit>(editor, QStringLiteral("agendaEditorName")), name);
            QTest::mouseClick(part(editor, QStringLiteral("agendaEditorSave")), Qt::LeftButton);
            QTRY_VERIFY(!m_window->findChild<AgendaEditor *>());
            QTRY_VERIFY(!page->state()->loading());
            QVERIFY((editor = reopen()));
            setText(part<QLineEdit>(editor, QStringLiteral("agendaEditorMobile")), QStringLiteral("912345678"));
        } else {
            QVERIFY((editor = reopen()));
            QTest::keyClicks(part<QLineEdit>(editor, QStringLiteral("agendaEditorName")), name);
        }
        const QString named = QStringLiteral("SELECT COUNT(*) FROM agenda_appointments WHERE name = ?");
        const QString holding = QStringLiteral("SELECT COUNT(*) FROM agenda_appointments WHERE phone = '219876543' "
                                               "AND mobile = '%1' AND name = ?")
                                    .arg(change ? QStringLiteral("912345678") : QString());

        m_backend->loseNextReplies(1);
        QTest::mouseClick(part(editor, QStringLiteral("agendaEditorSave")), Qt::LeftButton);
        QTRY_VERIFY(!editor->isSaving());
        QVERIFY(editor->errorText().has_value());
        QCOMPARE(storedValue(named, name), QStringLiteral("1"));
        // Kept on disk, it comes back with the form: leaving asks nothing.
        QTest::mouseClick(part(editor, QStringLiteral("agendaEditorClose")), Qt::LeftButton);
        QTRY_VERIFY(!m_window->findChild<AgendaEditor *>());
        if (restart) {
            WriteOutbox::closeForTesting();
        }

        QVERIFY((editor = reopen()));
        const QRegularExpression form(QStringLiteral("^[0-9]{13,}-[1-9][0-9]*$"));
        if (!change) {
            // A new appointment's editor opens blank: the earlier booking is not turned into this
            // one (it may be another customer's), it is confirmed as sent before this one is made.
            QCOMPARE(editor->errorText(),
                     std::optional<QString>(QStringLiteral("A marcação de Rui Guardado ficou sem resposta e pode já "
                                                           "estar feita. Gravar esta confirma-a também, sem a repetir.")));
            QVERIFY(part<QLineEdit>(editor, QStringLiteral("agendaEditorName"))->text().isEmpty());
            const QString other = QStringLiteral("Ana Seguinte");
            QTest::keyClicks(part<QLineEdit>(editor, QStringLiteral("agendaEditorName")), other);
            setText(part<QLineEdit>(editor, QStringLiteral("agendaEditorPhone")), QStringLiteral("219876543"));
            QTest::mouseClick(part(editor, QStringLiteral("agendaEditorSave")), Qt::LeftButton);
            QTRY_VERIFY(!m_window->findChild<AgendaEditor *>());
            QCOMPARE(storedValue(named, name), QStringLiteral("1"));
            QCOMPARE(storedValue(named, other), QStringLiteral("1"));
            QCOMPARE(storedValue(holding, other), QStringLiteral("1"));
            const QList<FakeBackend::Request> sent = m_backend->requestsFor(action);
            // The lost one, its resend under its id, then this editor's own under a new one.
            QCOMPARE(sent.size(), 3);
            QCOMPARE(sent.at(1).comId, sent.at(0).comId);
            QVERIFY(sent.at(2).comId != sent.at(0).comId);
            QVERIFY2(form.match(sent.at(0).comId).hasMatch(), qPrintable(sent.at(0).comId));
        } else {
            // Sent again under its id before anything else: its answer settles it.
            QTRY_VERIFY(!editor->isDeciding());
            QVERIFY2(editor->errorText().value_or(QString()).contains(QStringLiteral("ficou feita, uma só vez")),
                     qPrintable(editor->errorText().value_or(QString())));
            QCOMPARE(part<QLineEdit>(editor, QStringLiteral("agendaEditorName"))->text(), name);
            QCOMPARE(part<QLineEdit>(editor, QStringLiteral("agendaEditorMobile"))->text(), QStringLiteral("912345678"));
            setText(part<QLineEdit>(editor, QStringLiteral("agendaEditorPhone")), QStringLiteral("219876543"));
            QTest::mouseClick(part(editor, QStringLiteral("agendaEditorSave")), Qt::LeftButton);
            QTRY_VERIFY(!m_window->findChild<AgendaEditor *>());
            qInfo("%s: %s appointment(s), %s holding the edit", QTest::currentDataTag(),
                  qPrintable(storedValue(named, name)), qPrintable(storedValue(holding, name)));
            QCOMPARE(storedValue(named, name), QStringLiteral("1"));
            QCOMPARE(storedValue(holding, name), QStringLiteral("1"));
            const QList<FakeBackend::Request> sent = m_backend->requestsFor(action);
            // The lost one, its resend under its id, then the edit as a change of its own.
            QCOMPARE(sent.size(), 3);
            QCOMPARE(sent.at(1).comId, sent.at(0).comId);
            QVERIFY(sent.at(2).comId != sent.at(0).comId);
            QVERIFY2(form.match(sent.at(0).comId).hasMatch(), qPrintable(sent.at(0).comId));
        }

        // Confirmed, it is no longer kept: the next new appointment opens blank.
        QTRY_VERIFY(!page->state()->loading());
        QTest::mouseClick(part(page, QStringLiteral("agendaNew")), Qt::LeftButton);
        QVERIFY((editor = waitForEditor()));
        QVERIFY(!editor->errorText().has_value());
        QVERIFY(part<QLineEdit>(editor, QStringLiteral("agendaEditorName"))->text().isEmpty());
    }

    // A change of an appointment whose reply was lost, and the editor opened again on it: the
    // appointment is read again first (the form waits), then the change is settled and the record
    // shown, offered as itself, let go beside another user's later change, or kept when the read
    // fails; each said. Saving then never sends it twice nor lays it over that later change.
    void aKeptChangeIsDecidedOnTheAppointmentReadAgain_data()
    {
        QTest::addColumn<QString>("backEnd");
        QTest::addColumn<QString>("shown");     // the name the reopened form shows
        QTest::addColumn<QString>("said");      // part of what it says
        QTest::addColumn<bool>("kept");         // still in the outbox after the decision
        QTest::addColumn<int>("updates");       // Agenda.Update requests in all
        QTest::addColumn<QString>("stored");    // the name stored after "Gravar"
        // Each time the kept change goes again under its own id when the form opens, and its
        // answer settles it; "Gravar" is then a change of its own.
        QTest::newRow("applied") << "applied" << "Rui Depois" << "ficou feita, uma só vez" << false << 3
                                 << "Rui Depois";
        QTest::newRow("never reached") << "never reached" << "Rui Depois" << "ficou feita, uma só vez" << false << 2
                                       << "Rui Depois";
        // Applied before another user's change: its id is answered from the back end's store, and
        // the form shows that later change.
        QTest::newRow("changed since") << "changed since" << "Ana Outra" << "ficou feita, uma só vez" << false << 3
                                       << "Ana Outra";
        QTest::newRow("read fails") << "read fails" << "Rui Depois" << "ficou feita, uma só vez" << false << 3
                                    << "Rui Depois";
    }
    void aKeptChangeIsDecidedOnTheAppointmentReadAgain()
    {
        QFETCH(QString, backEnd);
        QFETCH(QString, shown);
        QFETCH(QString, said);
        QFETCH(bool, kept);
        QFETCH(int, updates);
        QFETCH(QString, stored);
        const QString id = addAppointment(QStringLiteral("Rui Antes"), QStringLiteral("2026-03-11 15:00:00"),
                                          QStringLiteral("2026-03-11 15:30:00"));
        const QuenzorSession session = officeSampleSession(m_client.get(), m_backend->url());
        const auto read = awaitTask(m_service->query(session, QStringLiteral("Agenda.Read"), id));
        QVERIFY(read.ok() && read.value->size() == 1);
        const AgendaEditorArgs args{m_service.get(), session, {}, read.value->first(), {}};
        const WriteOutbox outbox = AgendaEditor::outboxOf(args);
        const QString named = QStringLiteral("SELECT name FROM agenda_appointments WHERE id = ?");

        auto editor = std::make_unique<AgendaEditor>(args);
        QVERIFY(!editor->isDeciding());
        if (backEnd == u"never reached") {
            // Kept before it went, and the program ended there: the back end never saw it.
            Row fields = editor->draft().fields();
            fields.insert(QStringLiteral("Nome"), QStringLiteral("Rui Depois"));
            fields.insert(QStringLiteral("Data"), args.record->value(QStringLiteral("Data")));
            QCOMPARE(outbox.keep({QStringLiteral("Appointment/") + id, QStringLiteral("Agenda.Update"),
                                  QStringLiteral("1773230400000000-7"), OutboxWrite::officeRequest(id, fields),
                                  QStringLiteral(""), 0}),
                     WriteOutbox::Kept::kept);
        } else {
            part<QLineEdit>(editor.get(), QStringLiteral("agendaEditorName"))->setText(QStringLiteral("Rui Depois"));
            m_backend->loseNextReplies(1);
            TaskRunner::run(editor.get(), editor->save());
            QTRY_VERIFY(!editor->isSaving());
            QVERIFY(editor->errorText().has_value());
            QCOMPARE(storedValue(named, id), QStringLiteral("Rui Depois")); // applied, reply lost
        }
        editor.reset();
        QCOMPARE(outbox.all().size(), 1);
        const QString keptId = outbox.all().first().comId;

        if (backEnd == u"changed since") {
            // Another user changes it after the lost reply, before it is opened again.
            QSqlQuery change(sample().database());
            change.prepare(QStringLiteral("UPDATE agenda_appointments SET name = 'Ana Outra', "
                                          "stamp = '2026-03-11 12:05:00.000' WHERE id = ?"));
            change.addBindValue(id);
            QVERIFY(change.exec());
        }
        if (backEnd == u"read fails") {
            m_backend->on(QStringLiteral("JQ"), QStringLiteral("Agenda.Read"),
                          [](const FakeBackend::Request &) { return FakeBackend::fault(QStringLiteral("Server busy"), 503); });
        }

        // Opened again as the agenda read it before the lost change.
        editor = std::make_unique<AgendaEditor>(args);
        auto *name = part<QLineEdit>(editor.get(), QStringLiteral("agendaEditorName"));
        QVERIFY(editor->isDeciding());
        QVERIFY(name->isReadOnly());
        QVERIFY(!part(editor.get(), QStringLiteral("agendaEditorSave"))->isEnabled());
        QTRY_VERIFY(!editor->isDeciding());
        QVERIFY(!name->isReadOnly());
        QVERIFY(part(editor.get(), QStringLiteral("agendaEditorSave"))->isEnabled());
        QCOMPARE(name->text(), shown);
        QVERIFY2(editor->errorText().value_or(QString()).contains(said),
                 qPrintable(editor->errorText().value_or(QString())));
        QCOMPARE(outbox.all().size(), kept ? 1 : 0);

        TaskRunner::run(editor.get(), editor->save());
        if (backEnd == u"read fails") {
            // The stamp cannot be read while reading fails: nothing goes, and the clerk is told.
            QTRY_VERIFY(!editor->isSaving());
            QVERIFY(editor->errorText().has_value());
            QCOMPARE(storedValue(named, id), stored);
            return;
        }
        QTRY_COMPARE(editor->result(), int(QDialog::Accepted));
        QCOMPARE(storedValue(named, id), stored);
        const QList<FakeBackend::Request> sent = m_backend->requestsFor(QStringLiteral("Agenda.Update"));
        QCOMPARE(sent.size(), updates);
        QCOMPARE(sent.at(sent.size() - 2).comId, keptId);
        QVERIFY(sent.last().comId != keptId);
        QVERIFY(outbox.all().isEmpty());
    }

    // Two programs on one data folder: the first's booking loses its reply and its form stays
    // open; the second confirms that kept booking before its own. The first form's "Gravar" then
    // gets the answer to its own request, under its id: one booking, not two.
    void aKeptCreateSettledByAnotherProgramIsNotMadeAgain()
    {
        const QuenzorSession session = officeSampleSession(m_client.get(), m_backend->url());
        const auto lookups = awaitTask(m_service->execute(session, QStringLiteral("Agenda.Lookup")));
        QVERIFY(lookups.ok());
        const AgendaEditorArgs args{m_service.get(), session, *lookups.value, std::nullopt,
                                    QDateTime(QDate(2026, 3, 11), QTime(16, 0))};
        const QString named = QStringLiteral("SELECT COUNT(*) FROM agenda_appointments WHERE name = ?");
        auto first = std::make_unique<AgendaEditor>(args);
        part<QLineEdit>(first.get(), QStringLiteral("agendaEditorName"))->setText(QStringLiteral("Rui Primeiro"));
        m_backend->loseNextReplies(1);
        TaskRunner::run(first.get(), first->save());
        QTRY_VERIFY(!first->isSaving());
        QVERIFY2(storedValue(named, QStringLiteral("Rui Primeiro")) == u"1",
                 qPrintable(first->errorText().value_or(QString())));

        auto second = std::make_unique<AgendaEditor>(args);
        QVERIFY(second->errorText().value_or(QString()).contains(QStringLiteral("Rui Primeiro")));
        part<QLineEdit>(second.get(), QStringLiteral("agendaEditorName"))->setText(QStringLiteral("Ana Segunda"));
        TaskRunner::run(second.get(), second->save());
        QTRY_COMPARE(second->result(), int(QDialog::Accepted));
        QVERIFY(AgendaEditor::outboxOf(args).all().isEmpty());

        TaskRunner::run(first.get(), first->save());
        QTRY_COMPARE(first->result(), int(QDialog::Accepted));
        QCOMPARE(storedValue(named, QStringLiteral("Rui Primeiro")), QStringLiteral("1"));
        QCOMPARE(storedValue(named, QStringLiteral("Ana Segunda")), QStringLiteral("1"));
        QVERIFY(AgendaEditor::outboxOf(args).all().isEmpty());
    }

    // An earlier new appointment kept unanswered that the back end refuses for good (its state is
    // no state) is dropped and said; it does not hold back the clerk's next bookings.
    void aRefusedEarlierBookingNoLongerBlocks()
    {
        FakePlugins plugins;
        plugins.install();
        AgendaScreen *page = open();
        const QuenzorSession session = officeSampleSession(m_client.get(), m_backend->url());
        const WriteOutbox agenda(RepairOutbox::owner(QStringLiteral("agenda"), m_service->endpoint().toString(), session));
        AgendaEditorDraft refused;
        refused.date = QStringLiteral("2026-03-11");
        refused.time = QStringLiteral("15:00");
        refused.state = QStringLiteral("ZZZ");
        refused.name = QStringLiteral("Marcação Recusada");
        refused.phone = QStringLiteral("219876543");
        QCOMPARE(agenda.keep({QStringLiteral("Appointment/new/1-1"), QStringLiteral("Agenda.Create"),
                              QStringLiteral("1773230400000000-1"),
                              OutboxWrite::officeRequest(QString(), refused.fields()), QStringLiteral(""), 0}),
                 WriteOutbox::Kept::kept);

        QTest::mouseClick(part(page, QStringLiteral("agendaNew")), Qt::LeftButton);
        AgendaEditor *editor = waitForEditor();
        QVERIFY(editor);
        const QString other = QStringLiteral("Ana Depois");
        QTest::keyClicks(part<QLineEdit>(editor, QStringLiteral("agendaEditorName")), other);
        setText(part<QLineEdit>(editor, QStringLiteral("agendaEditorPhone")), QStringLiteral("219876543"));
        QTest::mouseClick(part(editor, QStringLiteral("agendaEditorSave")), Qt::LeftButton);
        QTRY_VERIFY(!editor->isSaving());
        QVERIFY2(editor->errorText().value_or(QString()).contains(QStringLiteral("foi recusada")),
                 qPrintable(editor->errorText().value_or(QString())));
        QVERIFY(agenda.all().isEmpty());

        QTest::mouseClick(part(editor, QStringLiteral("agendaEditorSave")), Qt::LeftButton);
        QTRY_VERIFY(!m_window->findChild<AgendaEditor *>());
        const QString named = QStringLiteral("SELECT COUNT(*) FROM agenda_appointments WHERE name = ?");
        QCOMPARE(storedValue(named, other), QStringLiteral("1"));
        QCOMPARE(storedValue(named, refused.name), QStringLiteral("0"));
        QVERIFY(agenda.all().isEmpty());
    }
};

QTEST_MAIN(TstAgendaWrites)
#include "tst_agenda_writes.moc"
