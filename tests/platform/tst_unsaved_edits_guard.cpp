/*
 * Drives the guard that stands between unsaved edits and leaving, with real widgets, key presses
 * and button clicks. A test marks an editor as edited, tries to leave, checks that a question box
 * opened and the leaving is on hold, then answers through answerGuard, which finds the button by
 * object name. The last test covers the sentence shown beneath a form field: where it is placed,
 * that it is reused, and that typing clears it.
 */
#include "platform/ui/field_sentence.h"
#include "platform/ui/unsaved_edits_guard.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {
// Answers the open question of `guard` with the button named `name`.
bool answerGuard(UnsavedEditsGuard *guard, const char *name)
{
    // A null question means none is open, so a false result tells a test that nothing was there to
    // answer.
    QMessageBox *box = guard->question();
    if (!box) {
        return false;
    }
    auto *button = box->findChild<QPushButton *>(QLatin1String(name));
    if (!button) {
        return false;
    }
    button->click();
    return true;
}
} // namespace

class TestUnsavedEditsGuard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void backAsksOnlyWhenEdited()
    {
        QWidget window;
        auto *editor = new QWidget(&window);
        bool edited = false;
        int left = 0;
        // The guard gets a function rather than a value, so flipping edited later is enough to
        // change what the next leave() does.
        auto *guard = new UnsavedEditsGuard(editor, [&edited] { return edited; });
        guard->setLeave([&left] { ++left; });
        window.show();

        guard->leave();
        QCOMPARE(left, 1);
        QVERIFY(!guard->question());

        edited = true;
        guard->leave();
        QCOMPARE(left, 1);
        QVERIFY(guard->question());
        QCOMPARE(guard->question()->text(), UnsavedEditsGuard::questionText);
        guard->leave(); // a second press while asking opens no second question
        QCOMPARE(window.findChildren<QMessageBox *>().size(), 1);
        // The spy must be in place before the click, since it records only signals emitted after
        // it was made.
        QSignalSpy kept(guard, &UnsavedEditsGuard::kept);
        QVERIFY(answerGuard(guard, "unsavedEditsKeep"));
        QCOMPARE(left, 1);
        QCOMPARE(kept.size(), 1);

        guard->leave();
        QVERIFY(answerGuard(guard, "unsavedEditsDiscard"));
        QCOMPARE(left, 2);
    }

    void escAndCloseOfAnEditedDialogAskFirst()
    {
        QDialog dialog;
        auto *field = new QLineEdit(&dialog);
        auto *layout = new QVBoxLayout(&dialog);
        layout->addWidget(field);
        auto *guard = new UnsavedEditsGuard(&dialog, [field] { return !field->text().isEmpty(); });
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));

        // Nothing typed: Esc leaves at once.
        QTest::keyClick(field, Qt::Key_Escape);
        // Esc hides the dialog without destroying it, so the same dialog and guard serve the next
        // round.
        QVERIFY(!dialog.isVisible());

        dialog.show();
        QTest::keyClicks(field, QStringLiteral("12"));
        QTest::keyClick(field, Qt::Key_Escape);
        QVERIFY(dialog.isVisible());
        QVERIFY(answerGuard(guard, "unsavedEditsKeep"));
        QVERIFY(dialog.isVisible());
        QCOMPARE(field->text(), QStringLiteral("12"));

        // close() returns false because the guard holds the closing back. The Discard answer then
        // hides the dialog with no second close() from the test.
        QVERIFY(!dialog.close());
        QVERIFY(dialog.isVisible());
        QVERIFY(answerGuard(guard, "unsavedEditsDiscard"));
        QVERIFY(!dialog.isVisible());

        // Shown again with its edits, it asks again.
        dialog.show();
        QVERIFY(!dialog.close());
        QVERIFY(guard->question());
    }

    void aHostAsksOnceForEveryEditedEditor()
    {
        QWidget area;
        bool firstEdited = true;
        bool secondEdited = true;
        // Two of the three sibling editors report edits and the third none; one box must still
        // stand for both edited ones.
        auto *first = new UnsavedEditsGuard(new QWidget(&area), [&firstEdited] { return firstEdited; });
        auto *second = new UnsavedEditsGuard(new QWidget(&area), [&secondEdited] { return secondEdited; });
        new UnsavedEditsGuard(new QWidget(&area), [] { return false; });
        area.show();
        int switched = 0;
        // leaveAll returns false when it has to ask and holds the action until the answer; with
        // nothing edited it runs the action at once and returns true.
        QVERIFY(!UnsavedEditsGuard::leaveAll(&area, [&switched] { ++switched; }));
        QCOMPARE(area.findChildren<QMessageBox *>().size(), 1);
        QCOMPARE(first->question(), second->question());
        QVERIFY(answerGuard(first, "unsavedEditsDiscard"));
        QCOMPARE(switched, 1);

        // Discarding did not touch these flags, so they are lowered by hand; otherwise the next
        // leaveAll would ask again.
        firstEdited = false;
        secondEdited = false;
        QVERIFY(UnsavedEditsGuard::leaveAll(&area, [&switched] { ++switched; }));
        QCOMPARE(switched, 2);
    }

    void aSentenceShowsUnderItsFieldAndGoesOnEdit()
    {
        QWidget form;
        auto *layout = new QVBoxLayout(&form);
        auto *price = new QLineEdit(&form);
        price->setObjectName(QStringLiteral("price"));
        auto *next = new QLineEdit(&form);
        layout->addWidget(price);
        layout->addWidget(next);
        FieldSentence::clearOnEdit(price);
        form.show();

        FieldSentence::show(price, QStringLiteral("Escreva um número."));
        QLabel *label = FieldSentence::label(price);
        QVERIFY(label);
        // The label goes in straight after its field: price stays at 0, the label takes 1 and next
        // moves from 1 to 2.
        QCOMPARE(layout->indexOf(label), layout->indexOf(price) + 1);
        // A child counts as visible only while its window is shown, which is why form.show() comes
        // first.
        QVERIFY(label->isVisible());
        QCOMPARE(FieldSentence::of(price), QStringLiteral("Escreva um número."));
        QVERIFY(price->property("kivoInvalid").toBool());
        QCOMPARE(price->accessibleDescription(), QStringLiteral("Escreva um número."));

        // A second sentence reuses the line; typing clears it.
        FieldSentence::show(price, QStringLiteral("O valor não pode ser negativo."));
        QCOMPARE(form.findChildren<QLabel *>().size(), 1);
        QTest::keyClicks(price, QStringLiteral("3"));
        QVERIFY(FieldSentence::of(price).isEmpty());
        // The label pointer from before is still used here, so clearing has to hide the label, not
        // delete it.
        QVERIFY(!label->isVisible());
        QVERIFY(!price->property("kivoInvalid").toBool());
    }
};

QTEST_MAIN(TestUnsavedEditsGuard)
#include "tst_unsaved_edits_guard.moc"
