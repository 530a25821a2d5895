// The card dialog's writes whose reply was lost, against the sample back end in-process: a note
// sent again under its id and kept once, also after the dialog closed or the program started
// anew, an edited note offered rather than added twice, and the card's save or deletion applied
// once.
#include "repair/board/card/kanban_card_dialog.h"

#include "outbox_test_support.h"
#include "platform/ui/unsaved_edits_guard.h"
#include "repair/board/card/kanban_card_dialog_state.h"
#include "repair/board/card/kanban_tab_actions.h"
#include "repair/records/kanban_kept_writes.h"
#include "repair/records/kanban_service.h"

#include "fake_backend.h"
#include "kanban_card_test_base.h"
#include "sample_backend.h"

#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>

class TstKanbanCardLostReplies : public KanbanCardTestBase
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }

    void init() { setUpBackEnd(true); }
    void cleanup()
    {
        tearDownBackEnd();
        clearOutboxForTest();
    }

    void aNoteWhoseReplyWasLostIsAddedOnce()
    {
        KanbanCardDialog *dialog = openOn(KanbanCardDialogState::notes);
        const int rowsBefore = int(dialog->state()->rows(KanbanCardDialogState::notes)->size());
        const auto stored = [this] {
            QSqlQuery query(m_sample->database());
            return query.exec(QStringLiteral("SELECT COUNT(*) FROM kanban_notes WHERE message = 'Peca encomendada'"))
                    && query.next()
                ? query.value(0).toInt()
                : -1;
        };
        auto *text = dialog->findChild<QPlainTextEdit *>(QStringLiteral("kanbanNotesText"));
        QTest::keyClicks(text, QStringLiteral("Peca encomendada"));
        m_backend->loseNextReplies(1);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("kanbanNotesAdd")), Qt::LeftButton);
        QTRY_VERIFY(dialog->state()->errorText().has_value());
        QTRY_VERIFY(!dialog->state()->writing());
        QCOMPARE(text->toPlainText(), QStringLiteral("Peca encomendada"));
        QCOMPARE(stored(), 1); // applied, though its reply never came

        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("kanbanNotesAdd")), Qt::LeftButton);
        QTRY_VERIFY(text->toPlainText().isEmpty());
        QTRY_VERIFY(!dialog->state()->writing());
        QCOMPARE(stored(), 1);
        QCOMPARE(int(dialog->state()->rows(KanbanCardDialogState::notes)->size()), rowsBefore + 1);
        const QList<FakeBackend::Request> adds = m_backend->requestsFor(QStringLiteral("Kanban.Note.Add"));
        QCOMPARE(adds.size(), 2);
        QVERIFY(!adds.first().comId.isEmpty());
        QCOMPARE(adds.last().comId, adds.first().comId);
    }

    // The note's reply is lost and the clerk closes the card, or the program starts anew (only
    // the outbox file left): opening the card again sends the note once more under its id, the
    // card holds it once, and once answered it is not sent again.
    void aNoteWhoseReplyWasLostOutlivesTheDialog_data()
    {
        QTest::addColumn<bool>("restart");
        QTest::newRow("card closed") << false;
        QTest::newRow("restart") << true;
    }

    void aNoteWhoseReplyWasLostOutlivesTheDialog()
    {
        QFETCH(bool, restart);
        const auto stored = [this] {
            QSqlQuery query(m_sample->database());
            return query.exec(QStringLiteral("SELECT COUNT(*) FROM kanban_notes WHERE message = 'Peca reenviada'"))
                    && query.next()
                ? query.value(0).toInt()
                : -1;
        };
        const auto close = [](KanbanCardDialog *dialog) {
            QPointer<KanbanCardDialog> alive(dialog);
            QTest::mouseClick(dialog->findChild<QToolButton *>(QStringLiteral("kanbanCardClose")), Qt::LeftButton);
            if (alive && dialog->guard()->question()) {
                dialog->guard()->question()->findChild<QPushButton *>(QStringLiteral("unsavedEditsDiscard"))->click();
            }
            QTRY_VERIFY(!alive);
        };
        KanbanCardDialog *dialog = openOn(KanbanCardDialogState::notes);
        QTest::keyClicks(dialog->findChild<QPlainTextEdit *>(QStringLiteral("kanbanNotesText")),
                         QStringLiteral("Peca reenviada"));
        m_backend->loseNextReplies(1);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("kanbanNotesAdd")), Qt::LeftButton);
        QTRY_VERIFY(dialog->state()->errorText().has_value());
        QTRY_VERIFY(!dialog->state()->writing());
        QCOMPARE(stored(), 1); // applied, though its reply never came
        close(dialog);
        if (restart) {
            WriteOutbox::closeForTesting();
        }

        dialog = openOn(KanbanCardDialogState::notes);
        QTRY_COMPARE(m_backend->requestsFor(QStringLiteral("Kanban.Note.Add")).size(), 2);
        const QList<FakeBackend::Request> adds = m_backend->requestsFor(QStringLiteral("Kanban.Note.Add"));
        QCOMPARE(adds.last().comId, adds.first().comId);
        QCOMPARE(stored(), 1);
        QTRY_VERIFY(!dialog->state()->loading(KanbanCardDialogState::notes));
        close(dialog);

        dialog = openOn(KanbanCardDialogState::notes);
        QTRY_VERIFY(!dialog->state()->loading(KanbanCardDialogState::notes));
        QCOMPARE(m_backend->requestsFor(QStringLiteral("Kanban.Note.Add")).size(), 2);
    }

    // A deletion of a card's row (a link, a file, a user) whose reply was lost: opening the card
    // again sends it once more under its own id, its answer settles it (nothing of it stays in
    // the outbox), the row stays gone, and the clerk reads it as good news, not as an error.
    void aRowDeletionWhoseReplyWasLostIsSettledByItsAnswer_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("row");
        QTest::newRow("a link") << int(KanbanCardDialogState::links) << "Kanban.Link.Delete" << "Eliminar link" << 0;
        QTest::newRow("a file") << int(KanbanCardDialogState::files) << "Kanban.File.Delete" << "Eliminar ficheiro"
                                << 0;
        // The users' first row is "All", without buttons.
        QTest::newRow("a user") << int(KanbanCardDialogState::users) << "Kanban.User.Delete" << "Remover utilizador"
                                << 1;
    }

    void aRowDeletionWhoseReplyWasLostIsSettledByItsAnswer()
    {
        QFETCH(int, tab);
        QFETCH(QString, action);
        QFETCH(QString, button);
        QFETCH(int, row);
        const QString kept = action.mid(QStringLiteral("Kanban.").size());
        const auto keptRows = [this, &kept] { return int(KanbanKeptWrites::outbox(*m_api).all(kept).size()); };
        KanbanCardDialog *dialog = openOn(tab);
        const int rowsBefore = int(dialog->state()->rows(tab)->size());
        m_backend->loseNextReplies(1);
        QTest::mouseClick(rowButton(dialog, tab, row, button), Qt::LeftButton);
        answer(true);
        QTRY_VERIFY(dialog->state()->errorText().has_value());
        QTRY_VERIFY(!dialog->state()->writing());
        QCOMPARE(keptRows(), 1);
        QPointer<KanbanCardDialog> alive(dialog);
        QTest::mouseClick(dialog->findChild<QToolButton *>(QStringLiteral("kanbanCardClose")), Qt::LeftButton);
        QTRY_VERIFY(!alive);

        dialog = openOn(tab);
        QTRY_VERIFY(!dialog->state()->loading(tab));
        const QList<FakeBackend::Request> sentAgain = m_backend->requestsFor(action);
        QCOMPARE(sentAgain.size(), 2);
        QCOMPARE(sentAgain.last().comId, sentAgain.first().comId);
        QCOMPARE(keptRows(), 0);
        QCOMPARE(int(dialog->state()->rows(tab)->size()), rowsBefore - 1);
        QVERIFY2(!dialog->state()->errorText(), qPrintable(message(dialog)));
        QVERIFY(dialog->state()->noticeText().value_or(QString()).contains(QStringLiteral("ficou feita, uma só vez")));
    }

    // A data save carrying the card's access code (a field of type "password", inside the save's
    // one "Values" text) whose reply was lost is held while the card is open, never written to the
    // outbox file nor its log, and the clerk reads so.
    void aLostSaveWithTheAccessCodeIsNeverOnDisk()
    {
        KanbanCardDialog *dialog = openOn(KanbanCardDialogState::data);
        KanbanCardDialogState *state = dialog->state();
        state->setText(QStringLiteral("access"), QStringLiteral("Acesso7788"));
        m_backend->loseNextReplies(1);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("kanbanCardSave")), Qt::LeftButton);
        QTRY_VERIFY(state->errorText().has_value());
        QTRY_VERIFY(!state->writing());
        QVERIFY2(state->errorText()->contains(QStringLiteral("não ficam guardados no computador")),
                 qPrintable(*state->errorText()));
        QCOMPARE(int(KanbanKeptWrites::outbox(*m_api).all(QStringLiteral("Save")).size()), 0);
        for (const QString &suffix : {QString(), QStringLiteral("-wal")}) {
            QFile file(WriteOutbox::filePath() + suffix);
            QVERIFY(!file.open(QIODevice::ReadOnly) || !file.readAll().contains("Acesso7788"));
        }
    }

    // The note's reply is lost and the clerk changes its text before pressing again. A note cannot
    // be changed once made: the retry is that first note, under its id, so the card holds it
    // once; the changed text stays in its input with a sentence saying it was not sent, and a
    // further press adds it as a note of its own.
    void anEditedNoteAfterALostReplyIsOfferedNotAddedTwice()
    {
        KanbanCardDialog *dialog = openOn(KanbanCardDialogState::notes);
        const auto stored = [this](const QString &message) {
            QSqlQuery query(m_sample->database());
            query.prepare(QStringLiteral("SELECT COUNT(*) FROM kanban_notes WHERE message = ?"));
            query.addBindValue(message);
            return query.exec() && query.next() ? query.value(0).toInt() : -1;
        };
        const QString first = QStringLiteral("Peca pedida");
        const QString edited = QStringLiteral("Peca pedida ao fornecedor");
        auto *text = dialog->findChild<QPlainTextEdit *>(QStringLiteral("kanbanNotesText"));
        auto *add = dialog->findChild<QPushButton *>(QStringLiteral("kanbanNotesAdd"));
        QTest::keyClicks(text, first);
        m_backend->loseNextReplies(1);
        QTest::mouseClick(add, Qt::LeftButton);
        QTRY_VERIFY(dialog->state()->errorText().has_value());
        QTRY_VERIFY(!dialog->state()->writing());
        QCOMPARE(stored(first), 1); // applied, though its reply never came

        text->clear();
        QTest::keyClicks(text, edited);
        QTest::mouseClick(add, Qt::LeftButton);
        QTRY_VERIFY(!dialog->state()->writing());
        QCOMPARE(stored(first), 1);
        QCOMPARE(stored(edited), 0);
        QCOMPARE(text->toPlainText(), edited);
        QCOMPARE(dialog->state()->errorText(), std::optional<QString>(KanbanTabActions::offeredText(QStringLiteral("Note.Add"))));
        QList<FakeBackend::Request> adds = m_backend->requestsFor(QStringLiteral("Kanban.Note.Add"));
        QCOMPARE(adds.size(), 2);
        QCOMPARE(adds.at(1).comId, adds.at(0).comId);
        QCOMPARE(adds.at(1).field(QStringLiteral("Message")), first);
        QVERIFY2(QRegularExpression(QStringLiteral("^[0-9]{13,}-[1-9][0-9]*$")).match(adds.at(0).comId).hasMatch(),
                 qPrintable(adds.at(0).comId));

        QTest::mouseClick(add, Qt::LeftButton);
        QTRY_VERIFY(text->toPlainText().isEmpty());
        QTRY_VERIFY(!dialog->state()->writing());
        QCOMPARE(stored(first), 1);
        QCOMPARE(stored(edited), 1);
        adds = m_backend->requestsFor(QStringLiteral("Kanban.Note.Add"));
        QCOMPARE(adds.size(), 3);
        QVERIFY(adds.at(2).comId != adds.at(0).comId);
    }

    // The card's deletion loses its reply and the clerk closes the card, or the program starts
    // anew (only the outbox file left): the card opened next offers the deletion, "Eliminar"
    // confirms it under the id it went with, and nothing is left to send.
    void aLostDeletionIsOfferedNextTime_data()
    {
        QTest::addColumn<bool>("restart");
        QTest::newRow("card closed") << false;
        QTest::newRow("restart") << true;
    }

    void aLostDeletionIsOfferedNextTime()
    {
        QFETCH(bool, restart);
        const auto cards = [this] {
            QSqlQuery query(m_sample->database());
            query.prepare(QStringLiteral("SELECT COUNT(*) FROM kanban_cards WHERE id = ?"));
            query.addBindValue(laptopId());
            return query.exec() && query.next() ? query.value(0).toInt() : -1;
        };
        KanbanCardDialog *dialog = openOn(KanbanCardDialogState::data);
        QPointer<KanbanCardDialog> alive(dialog);
        m_backend->loseNextReplies(1);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("kanbanCardDelete")), Qt::LeftButton);
        answer(true);
        QTRY_VERIFY(dialog->state()->errorText().has_value());
        QTRY_VERIFY(!dialog->state()->writing());
        QCOMPARE(cards(), 0); // deleted, though its reply never came
        QTest::mouseClick(dialog->findChild<QToolButton *>(QStringLiteral("kanbanCardClose")), Qt::LeftButton);
        QTRY_VERIFY(!alive);
        if (restart) {
            WriteOutbox::closeForTesting();
        }

        dialog = openOn(KanbanCardDialogState::data);
        alive = dialog;
        QTRY_VERIFY(dialog->state()->errorText().has_value());
        QVERIFY2(dialog->state()->errorText()->contains(QStringLiteral("confirma-a sem a repetir")),
                 qPrintable(*dialog->state()->errorText()));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("kanbanCardDelete")), Qt::LeftButton);
        answer(true);
        QTRY_VERIFY(!alive);
        const QList<FakeBackend::Request> deletes = m_backend->requestsFor(QStringLiteral("Kanban.Delete"));
        QCOMPARE(deletes.size(), 2);
        QCOMPARE(deletes.at(1).comId, deletes.at(0).comId);
        QVERIFY2(QRegularExpression(QStringLiteral("^[0-9]{13,}-[1-9][0-9]*$")).match(deletes.at(0).comId).hasMatch(),
                 qPrintable(deletes.at(0).comId));
        QCOMPARE(cards(), 0);
        QVERIFY(WriteOutbox(m_api->outboxOwner()).all().isEmpty());
    }

    void aSaveOrDeleteWhoseReplyWasLostIsAppliedOnce_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("count");
        QTest::addColumn<int>("after");
        // A second save with a fresh id would meet changed stamps ("alterado entretanto"); a
        // second delete would find no card.
        QTest::newRow("data save") << QStringLiteral("Kanban.Save")
                                   << QStringLiteral("SELECT COUNT(*) FROM kanban_history WHERE card = ? "
                                                     "AND description LIKE 'Alterou%'")
                                   << 1;
        QTest::newRow("delete") << QStringLiteral("Kanban.Delete")
                                << QStringLiteral("SELECT COUNT(*) FROM kanban_cards WHERE id = ?") << 0;
    }

    void aSaveOrDeleteWhoseReplyWasLostIsAppliedOnce()
    {
        QFETCH(QString, action);
        QFETCH(QString, count);
        QFETCH(int, after);
        KanbanCardDialog *dialog = openOn(KanbanCardDialogState::data);
        QPointer<KanbanCardDialog> alive(dialog);
        const auto stored = [this, count] {
            QSqlQuery query(m_sample->database());
            query.prepare(count);
            query.addBindValue(laptopId());
            return query.exec() && query.next() ? query.value(0).toInt() : -1;
        };
        QCOMPARE(stored(), 1 - after);
        const bool deleting = action == u"Kanban.Delete";
        const auto press = [this, dialog, deleting] {
            if (deleting) {
                QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("kanbanCardDelete")), Qt::LeftButton);
                answer(true);
            } else {
                QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("kanbanCardSave")), Qt::LeftButton);
            }
        };
        if (!deleting) {
            auto *title = dialog->findChild<QLineEdit *>(QStringLiteral("kanban-field-title"));
            title->selectAll();
            QTest::keyClicks(title, QStringLiteral("Cliente renomeado"));
        }
        m_backend->loseNextReplies(1);
        press();
        QTRY_VERIFY(dialog->state()->errorText().has_value());
        QTRY_VERIFY(!dialog->state()->writing());
        QCOMPARE(stored(), after); // applied, though its reply never came

        press();
        if (deleting) {
            QTRY_VERIFY(!alive);
        } else {
            QTRY_VERIFY(!dialog->state()->errorText().has_value() && !dialog->state()->writing());
            QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("kanban-field-title"))->text(),
                     QStringLiteral("Cliente renomeado"));
        }
        QCOMPARE(stored(), after);
        const QList<FakeBackend::Request> writes = m_backend->requestsFor(action);
        QCOMPARE(writes.size(), 2);
        QVERIFY(!writes.first().comId.isEmpty());
        QCOMPARE(writes.last().comId, writes.first().comId);
    }
};

QTEST_MAIN(TstKanbanCardLostReplies)
#include "tst_kanban_card_lost_replies.moc"
