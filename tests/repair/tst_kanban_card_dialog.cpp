// A card's dialog against the sample back end in-process (scripted replies only for faults):
// the Data tab by field type, its save and the hold toggle, and the reads of the other tabs.
#include "repair/board/card/kanban_card_dialog.h"

#include "controls/jq_value_list.h"
#include "core/client/quenzor_service.h"
#include "platform/data/ordered_json.h"
#include "platform/ui/navigator.h"
#include "platform/ui/task_runner.h"
#include "platform/ui/unsaved_edits_guard.h"
#include "repair/board/card/kanban_card_dialog_state.h"
#include "repair/board/kanban_card_table.h"
#include "repair/records/kanban_card.h"
#include "repair/records/kanban_service.h"

#include "fake_backend.h"
#include "kanban_card_test_base.h"
#include "sample_backend.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {
// The vacuum cleaner, cancelled.
const QString vacuumId = QStringLiteral("c7a1e0f2-0012-4000-8000-000000000012");
// The warranty claim received (its template has no progress field).
const QString fridgeId = QStringLiteral("c7a1e0f2-0014-4000-8000-000000000014");

// The extra text goes straight after the id, so it must be empty or begin with a comma, such as
// ,"user":"tecnico". Both places are filled in one pass, so a percent sign in the id isn't taken
// for a place to fill.
KanbanCard cardOf(const QString &id, const QString &extra = QString())
{
    return KanbanCard(OrderedJson::parse(QStringLiteral(R"({"id":"%1"%2})").arg(id, extra).toStdString()), QString());
}
} // namespace

// Drives the real dialog with mouse and keys, then compares three things: what the widgets show,
// what the dialog's state says and which requests reached the back end. The window, the service
// and the back end come from the base class.
class TstKanbanCardDialog : public KanbanCardTestBase
{
    Q_OBJECT

    // Opens the card's dialog and waits for its Data read.
    KanbanCardDialog *open(const KanbanCard &card)
    {
        // The coroutine takes its values as parameters because these are copied into its frame.
        // Captures would live in the lambda object, which is gone once this statement ends, while
        // the coroutine may still be suspended.
        TaskRunner::run(m_navigator, [](QWidget *host, std::shared_ptr<KanbanService> api, KanbanCard shown) -> QCoro::Task<void> {
            co_await KanbanCardDialog::show(host, std::move(api), std::move(shown), Rows());
        }(m_navigator->currentPage(), m_api, card));
        KanbanCardDialog *dialog = nullptr;
        // On a timeout QTRY_VERIFY leaves the function it stands in with a plain return, which a
        // function returning a pointer can't compile. The inner lambda returns nothing, so the
        // macros work there.
        [&] {
            QTRY_VERIFY((dialog = m_window->findChild<KanbanCardDialog *>()));
            // Waiting for the end of the Data read as well lets a test look up the inputs at once.
            QTRY_VERIFY(dialog->isVisible() && !dialog->state()->loading(KanbanCardDialogState::data));
        }();
        return dialog;
    }

    // Inputs are found by object name, the prefix plus the field's id. The result is null if no
    // such input exists or if it isn't a T; asking for a QWidget finds an input of whatever type.
    template <typename T>
    static T *input(KanbanCardDialog *dialog, const QString &id)
    {
        return dialog->findChild<T *>(QStringLiteral("kanban-field-") + id);
    }

    // Selecting first makes the keys replace the old text. An empty text sends no key and so
    // clears nothing; a test that needs an empty input presses Delete instead.
    static void type(QLineEdit *edit, const QString &text)
    {
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    // A click on the box's indicator (the box may be wider than what it draws).
    static void tick(QCheckBox *box)
    {
        // The style works out the indicator's place from the box's current state. A real mouse
        // event is used rather than setChecked, so that a disabled box ignores it as it would for
        // a user.
        QStyleOptionButton option;
        option.initFrom(box);
        const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        QTest::mouseClick(box, Qt::LeftButton, {}, indicator.center());
    }

    static QPushButton *button(KanbanCardDialog *dialog, const char *name)
    {
        return dialog->findChild<QPushButton *>(QString::fromLatin1(name));
    }

private Q_SLOTS:
    // Runs once, before the first back end is set up. init and cleanup then run around each test
    // and each data row, and the exact request counts below rely on that fresh start.
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }

    void init() { setUpBackEnd(); }
    void cleanup() { tearDownBackEnd(); }

    // The kind is the widget's class name, and open tells whether it takes input. An empty shown
    // text means that a line edit's text is not compared.
    void theFrameAndTheInputsByType_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("open");
        QTest::newRow("text") << "title" << "QLineEdit" << "Marta Silva" << true;
        QTest::newRow("read-only text") << "serial" << "QLineEdit" << "SN-240137" << false;
        QTest::newRow("textarea") << "description" << "QPlainTextEdit" << "" << true;
        QTest::newRow("money: the office's decimal mark") << "budget" << "QLineEdit" << "47,50" << true;
        QTest::newRow("date") << "end_date" << "QLineEdit" << "" << true;
        QTest::newRow("lov") << "priority" << "JqValueList" << "Alta" << true;
        // The stored colour is outside the list, so the list shows the added entry "Cor atual"
        // instead of a name.
        QTest::newRow("color not among the 13") << "color" << "JqValueList" << "Cor atual" << true;
        QTest::newRow("progress") << "progress" << "QSlider" << "0" << true;
        QTest::newRow("password") << "access" << "QLineEdit" << "" << true;
    }

    // Someone else's card: its values show, but no field takes typing or a choice.
    void aCardTheUserMayNotChangeOpensReadOnly()
    {
        // The extra entry gives the card an owner other than the signed-in user. The other tests
        // leave it out and get a card that can be changed.
        KanbanCardDialog *dialog = open(cardOf(laptopId(), QStringLiteral(R"(,"user":"tecnico")")));
        QVERIFY(!dialog->state()->mayChange());
        QVERIFY(input<QLineEdit>(dialog, QStringLiteral("title"))->isReadOnly());
        QVERIFY(input<QLineEdit>(dialog, QStringLiteral("budget"))->isReadOnly());
        QVERIFY(input<QPlainTextEdit>(dialog, QStringLiteral("description"))->isReadOnly());
        // Text inputs turn read-only, while the value list and the slider are disabled as a whole,
        // so the two kinds need different checks.
        QVERIFY(!input<QWidget>(dialog, QStringLiteral("priority"))->isEnabled());
        QVERIFY(!input<QWidget>(dialog, QStringLiteral("progress"))->isEnabled());
        // Nor a hold, nor the map's address: drawn off, and a click on them sends nothing.
        int holds = 0;
        // The hold box has one of two object names, depending on the template, so it is searched
        // for by its text.
        for (QCheckBox *box : dialog->findChildren<QCheckBox *>()) {
            if (box->text() == u"Aguardar") {
                ++holds;
                QVERIFY(!box->isEnabled());
                tick(box);
                QVERIFY(!box->isChecked());
            }
        }
        // Without this count the loop would also pass if it found no hold box at all.
        QVERIFY(holds > 0);
        auto *tabs = dialog->findChild<QTabBar *>(QStringLiteral("kanbanCardTabs"));
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(KanbanCardDialogState::maps).center());
        // The map's button and address are looked up once its read has brought rows, so the checks
        // don't meet a tab that is still loading.
        QTRY_VERIFY(!dialog->state()->loading(KanbanCardDialogState::maps)
                    && dialog->state()->rows(KanbanCardDialogState::maps).has_value());
        auto *mapSave = button(dialog, "kanbanMapsSave");
        QVERIFY(!mapSave->isEnabled());
        QVERIFY(dialog->findChild<QLineEdit *>(QStringLiteral("kanbanMapsAddress"))->isReadOnly());
        QTest::mouseClick(mapSave, Qt::LeftButton);
        // Lets a request queued by the clicks go out, so that the count of zero below would notice
        // it.
        QCoreApplication::processEvents();
        QCOMPARE(sent(QStringLiteral("Kanban.Wait")) + sent(QStringLiteral("Kanban.Maps.Save")), 0);
        QVERIFY(!dialog->state()->errorText().has_value());
    }

    void theFrameAndTheInputsByType()
    {
        QFETCH(QString, id);
        QFETCH(QString, kind);
        QFETCH(QString, shown);
        QFETCH(bool, open);
        // The fetched bool named open hides the method, hence this->.
        KanbanCardDialog *dialog = this->open(cardOf(laptopId()));
        QCOMPARE(dialog->width(), 760);
        // The dialog leaves 28 pixels of the window's height free: a window 800 high gives a
        // dialog 772 high.
        QCOMPARE(dialog->height(), m_window->height() - 28);
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("kanbanCardUser"))->text(), QStringLiteral("demo"));
        auto *tabs = dialog->findChild<QTabBar *>(QStringLiteral("kanbanCardTabs"));
        QCOMPARE(tabs->count(), 7);
        // Index 4 is the history; the object name kanbanTab4 used further down follows the same
        // numbering.
        QCOMPARE(tabs->tabText(4), QStringLiteral("Histórico"));
        // The object field is neither shown nor saved.
        QVERIFY(!input<QWidget>(dialog, QStringLiteral("contract")));

        // Looked up as a plain QWidget, so that a missing input and one of the wrong class fail at
        // different lines. The class name must match exactly; a subclass would fail.
        QWidget *widget = input<QWidget>(dialog, id);
        QVERIFY(widget);
        QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), kind);
        if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
            if (!shown.isEmpty()) {
                QCOMPARE(edit->text(), shown);
            }
            QCOMPARE(!edit->isReadOnly(), open);
            // Comparing the two conditions checks both directions: the access field hides its
            // text, and the other line edits don't.
            QCOMPARE(edit->echoMode() == QLineEdit::Password, id == QLatin1String("access"));
        } else if (auto *list = qobject_cast<JqValueList *>(widget)) {
            QCOMPARE(list->displayedText(), shown);
            QCOMPARE(list->isEnabled(), open);
        } else if (auto *slider = qobject_cast<QSlider *>(widget)) {
            QCOMPARE(QString::number(slider->value()), shown);
            // With a progress field the hold box sits under a name of its own, which tests that
            // tick it must allow for.
            QVERIFY(dialog->findChild<QCheckBox *>(QStringLiteral("kanbanProgressWait")));
        }
        // A template with a progress field has no separate "Wait" box.
        QVERIFY(!dialog->findChild<QCheckBox *>(QStringLiteral("kanbanWaitBox")));
        if (id == QLatin1String("end_date")) {
            QCOMPARE(dialog->findChild<QToolButton *>(QStringLiteral("kanban-date-end_date"))->toolTip(),
                     QStringLiteral("Escolher data"));
        }
    }

    // One dialog goes through the stages of a save: no change, errors at the inputs, an error in
    // the message line, then a save that is sent and read back. Each stage starts from the texts
    // the one before left.
    void saveChecksThenSendsTheChangedValues()
    {
        KanbanCardDialog *dialog = open(cardOf(laptopId()));
        auto *save = button(dialog, "kanbanCardSave");
        QVERIFY(save->isEnabled());
        auto *title = input<QLineEdit>(dialog, QStringLiteral("title"));
        auto *budget = input<QLineEdit>(dialog, QStringLiteral("budget"));
        auto *message = dialog->findChild<QLabel *>(QStringLiteral("kanbanCardMessage"));

        // Nothing changed: nothing sent, nothing shown.
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(sent(QStringLiteral("Kanban.Save")), 0);
        QVERIFY(message->isHidden());

        // Both inputs are wrong at the same time, and one press must mark both.
        type(title, QStringLiteral(" "));
        type(budget, QStringLiteral("1e3"));
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("kanban-field-error-title"))->text(),
                 QStringLiteral("Obrigatório"));
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("kanban-field-error-budget"))->text(),
                 QStringLiteral("Escreva um número, por exemplo 12,50."));
        QCOMPARE(sent(QStringLiteral("Kanban.Save")), 0);

        // A dot satisfies the input check but not the save's own check, so the error moves from
        // the field to the message line. The budget is valid by now, which leaves the name as the
        // one obstacle.
        type(title, QStringLiteral("."));
        type(budget, QStringLiteral(" 12,5 "));
        QTest::mouseClick(save, Qt::LeftButton);
        QVERIFY(dialog->findChild<QLabel *>(QStringLiteral("kanban-field-error-title"))->isHidden());
        QCOMPARE(message->text(), QStringLiteral("Preencha o campo Cliente."));
        QCOMPARE(sent(QStringLiteral("Kanban.Save")), 0);

        type(title, QStringLiteral("Marta & Filhos"));
        QTest::mouseClick(save, Qt::LeftButton);
        // The reads are counted below without another wait, so writing() has to stay true until
        // the read that follows the save is done.
        QTRY_VERIFY(!dialog->state()->writing());
        const QList<FakeBackend::Request> saves = m_backend->requestsFor(QStringLiteral("Kanban.Save"));
        QCOMPARE(saves.size(), 1);
        const QString values = saves.first().field(QStringLiteral("Values"));
        // The stamps come from the back end and aren't known here, so the text is compared in
        // pieces around them. The middle piece spans the end of title and the start of budget,
        // which also fixes their order.
        QVERIFY2(values.startsWith(QLatin1String("<fields><field id=\"title\" stamp=\"")), qPrintable(values));
        QVERIFY2(values.contains(QLatin1String("\">Marta &amp; Filhos</field><field id=\"budget\" stamp=\"")),
                 qPrintable(values));
        QVERIFY2(values.endsWith(QLatin1String("\">12.5</field></fields>")), qPrintable(values));
        QCOMPARE(saves.first().field(QStringLiteral("Query")), laptopId());
        QVERIFY(message->isHidden());
        // Tells that something on the card was stored; after a failed save the flag stays false.
        QVERIFY(dialog->state()->changed());
        // Read again: the stored values with new stamps.
        QCOMPARE(sent(QStringLiteral("Kanban.Read")), 2);
        QCOMPARE(input<QLineEdit>(dialog, QStringLiteral("title"))->text(), QStringLiteral("Marta & Filhos"));

        // Closed, then opened again: the saved value is there.
        QTest::mouseClick(button(dialog, "kanbanCardCancel"), Qt::LeftButton);
        QTRY_VERIFY(!m_window->findChild<KanbanCardDialog *>());
        KanbanCardDialog *again = open(cardOf(laptopId()));
        // Sent as 12.5 and shown as 12,5: the point belongs to the request and the comma to the
        // input.
        QCOMPARE(input<QLineEdit>(again, QStringLiteral("budget"))->text(), QStringLiteral("12,5"));
    }

    // A save can fail in two ways: the back end answers with a fault, or it answers normally but
    // with a row that doesn't confirm the write.
    void aFailedOrUnconfirmedSaveKeepsTheInputs_data()
    {
        QTest::addColumn<bool>("fault");
        QTest::newRow("a fault") << true;
        QTest::newRow("no confirmation") << false;
    }

    void aFailedOrUnconfirmedSaveKeepsTheInputs()
    {
        QFETCH(bool, fault);
        // Replaces the sample's answer for this one action; the card's read still comes from the
        // sample, so the dialog opens as usual.
        m_backend->on(QStringLiteral("JQ"), QStringLiteral("Kanban.Save"), [fault](const FakeBackend::Request &) {
            return fault ? FakeBackend::fault(QStringLiteral("Servidor indisponível"))
                         : FakeBackend::rows({{{QStringLiteral("Confirmado"), QStringLiteral("0")}}});
        });
        KanbanCardDialog *dialog = open(cardOf(laptopId()));
        auto *tabs = dialog->findChild<QTabBar *>(QStringLiteral("kanbanCardTabs"));
        // Measured before a message exists, to be compared once it shows.
        const QPoint tabsAt = tabs->mapTo(dialog, QPoint());
        auto *title = input<QLineEdit>(dialog, QStringLiteral("title"));
        type(title, QStringLiteral("Outro cliente"));
        type(input<QLineEdit>(dialog, QStringLiteral("budget")), QStringLiteral(" 12,5 "));
        QTest::mouseClick(button(dialog, "kanbanCardSave"), Qt::LeftButton);
        // Trimmed as the save starts, in the office's way of writing it (sent with a point).
        QCOMPARE(input<QLineEdit>(dialog, QStringLiteral("budget"))->text(), QStringLiteral("12,5"));
        // The reply comes later than the click, so the error has to be waited for, unlike the
        // trimmed text above.
        QTRY_VERIFY(dialog->state()->errorText().has_value());
        QVERIFY(!dialog->state()->writing());
        auto *message = dialog->findChild<QLabel *>(QStringLiteral("kanbanCardMessage"));
        QVERIFY(message->isVisible());
        // The sentence has its room: the tabs and the page stay where the pointer expects them.
        QCoreApplication::processEvents();
        QCOMPARE(tabs->mapTo(dialog, QPoint()), tabsAt);
        if (!fault) {
            QCOMPARE(message->text(), QStringLiteral("O servidor não confirmou a operação. Atualize antes de repetir."));
        }
        QCOMPARE(input<QLineEdit>(dialog, QStringLiteral("title"))->text(), QStringLiteral("Outro cliente"));
        QCOMPARE(input<QLineEdit>(dialog, QStringLiteral("budget"))->text(), QStringLiteral("12,5"));
        // Just the read from opening the card. A second one after the failure would put the stored
        // values over what the user typed.
        QCOMPARE(sent(QStringLiteral("Kanban.Read")), 1);
        QVERIFY(!dialog->state()->changed());
    }

    // The way is either the word escape or the object name of the button to click.
    void leavingWithUnsavedEditsAsksFirst_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("Esc") << QStringLiteral("escape");
        QTest::newRow("CANCELAR") << QStringLiteral("kanbanCardCancel");
        QTest::newRow("the data tab's CANCELAR") << QStringLiteral("kanbanDataCancel");
        QTest::newRow("close icon") << QStringLiteral("kanbanCardClose");
    }

    void leavingWithUnsavedEditsAsksFirst()
    {
        QFETCH(QString, way);
        KanbanCardDialog *dialog = open(cardOf(laptopId()));
        // The freshly read values must not count as edits, or leaving an untouched card would ask
        // too.
        QVERIFY(!dialog->hasEdits());
        auto *title = input<QLineEdit>(dialog, QStringLiteral("title"));
        type(title, QStringLiteral("Outro nome"));
        QVERIFY(dialog->hasEdits());
        // Used twice, once for each answer. Esc goes to the input, where the typing happened, and
        // has to take effect from there. QAbstractButton covers both the push buttons and the
        // close icon, which is a tool button.
        const auto leave = [dialog, title, way] {
            if (way == u"escape") {
                QTest::keyClick(title, Qt::Key_Escape);
            } else {
                dialog->findChild<QAbstractButton *>(way)->click();
            }
        };
        leave();
        // question() is null while nothing is being asked, so it serves both to wait for the
        // question and to see it go.
        QTRY_VERIFY(dialog->guard()->question());
        QCOMPARE(dialog->guard()->question()->text(), UnsavedEditsGuard::questionText);
        dialog->guard()->question()->findChild<QPushButton *>(QStringLiteral("unsavedEditsKeep"))->click();
        QTRY_VERIFY(!dialog->guard()->question());
        // Gives a close that might have been queued the chance to run, so the dialog found below
        // has really stayed. The same pointer and the typed text show that it wasn't rebuilt
        // either.
        QCoreApplication::processEvents();
        QCOMPARE(m_window->findChild<KanbanCardDialog *>(), dialog);
        QCOMPARE(title->text(), QStringLiteral("Outro nome"));

        // Choosing to stay must not switch the question off: the second attempt asks again, and
        // discarding then closes the dialog without a save.
        leave();
        QTRY_VERIFY(dialog->guard()->question());
        dialog->guard()->question()->findChild<QPushButton *>(QStringLiteral("unsavedEditsDiscard"))->click();
        QTRY_VERIFY(!m_window->findChild<KanbanCardDialog *>());
        QCOMPARE(sent(QStringLiteral("Kanban.Save")), 0);
    }

    // Stops the reply halfway to look at the dialog while the write runs, then lets it through to
    // see the locked card.
    void theHoldBoxWaitsForTheConfirmationThenLocks()
    {
        SoapReply held;
        bool hold = true;
        // The sample handles the request at once and its full reply is kept in held; the copy
        // marked with hold makes the back end keep it waiting. The flag is captured by reference,
        // so the test can switch the waiting off later.
        m_backend->on(QStringLiteral("JQ"), QStringLiteral("Kanban.Wait"), [this, &held, &hold](const FakeBackend::Request &r) {
            held = m_sample->handle(r);
            SoapReply reply = held;
            reply.hold = hold;
            return reply;
        });
        // This card's template has no progress field, so its hold box is the separate
        // kanbanWaitBox.
        KanbanCardDialog *dialog = open(cardOf(fridgeId));
        auto *wait = dialog->findChild<QCheckBox *>(QStringLiteral("kanbanWaitBox"));
        QVERIFY(wait && !wait->isChecked());
        tick(wait);
        // One held reply means that the request has arrived and the dialog is waiting. The box
        // must still look unticked then, because the hold isn't confirmed.
        QTRY_COMPARE(m_backend->heldCount(), 1);
        QVERIFY(!wait->isChecked());
        QVERIFY(dialog->state()->writing());
        QCOMPARE(m_backend->requestsFor(QStringLiteral("Kanban.Wait")).first().field(QStringLiteral("Wait")),
                 QStringLiteral("1"));
        // Esc, the close button and the window's close do nothing while it runs.
        QTest::keyClick(dialog, Qt::Key_Escape);
        QVERIFY(!dialog->findChild<QToolButton *>(QStringLiteral("kanbanCardClose"))->isEnabled());
        // close() reaches the dialog directly, past the disabled close button, so the refusal has
        // to come from the dialog itself.
        dialog->close();
        QVERIFY(m_window->findChild<KanbanCardDialog *>());
        QVERIFY(dialog->isVisible());

        m_backend->releaseHeld(held);
        QTRY_VERIFY(!dialog->state()->writing());
        QVERIFY(dialog->state()->waiting());
        // Looked up afresh, so the check doesn't depend on the same box outliving the update after
        // the write.
        wait = dialog->findChild<QCheckBox *>(QStringLiteral("kanbanWaitBox"));
        QVERIFY(wait->isChecked());
        // A held card locks its inputs and both save buttons, but not the box, which is needed to
        // release it.
        QVERIFY(input<QLineEdit>(dialog, QStringLiteral("title"))->isReadOnly());
        QVERIFY(!button(dialog, "kanbanCardSave")->isEnabled());
        QVERIFY(!button(dialog, "kanbanDataSave")->isEnabled());

        // Released again: unlocked.
        hold = false;
        tick(wait);
        QTRY_VERIFY(!dialog->state()->waiting());
        QVERIFY(!input<QLineEdit>(dialog, QStringLiteral("title"))->isReadOnly());
    }

    // The hold locks the inputs, so an edit still open has to be stored before it. One tick
    // therefore leads to two writes, and their order is the point of the test.
    void aHoldWithAnUnsavedEditSavesItFirst()
    {
        KanbanCardDialog *dialog = open(cardOf(fridgeId));
        type(input<QLineEdit>(dialog, QStringLiteral("claim")), QStringLiteral("GAR-7777"));
        tick(dialog->findChild<QCheckBox *>(QStringLiteral("kanbanWaitBox")));
        // Waits for the hold first and the end of writing second: writing() alone could be false
        // before the tick has had any effect.
        QTRY_VERIFY(dialog->state()->waiting());
        QTRY_VERIFY(!dialog->state()->writing());
        // Reads and other requests are left out. Comparing the whole list also rules out a save or
        // a hold sent twice.
        QStringList order;
        for (const FakeBackend::Request &request : m_backend->requests()) {
            const QString action = request.field(QStringLiteral("Action"));
            if (action == QLatin1String("Kanban.Save") || action == QLatin1String("Kanban.Wait")) {
                order.append(action);
            }
        }
        QCOMPARE(order, (QStringList{QStringLiteral("Kanban.Save"), QStringLiteral("Kanban.Wait")}));
        QVERIFY(m_backend->requestsFor(QStringLiteral("Kanban.Save")).first().field(QStringLiteral("Values")).contains(
            QLatin1String(">GAR-7777</field>")));
        QCOMPARE(input<QLineEdit>(dialog, QStringLiteral("claim"))->text(), QStringLiteral("GAR-7777"));
    }

    // The first row stops at the input before anything is sent; the second gets as far as the back
    // end and is refused there.
    void aHoldWhoseSaveFailsSendsNoHold_data()
    {
        QTest::addColumn<QString>("claim");
        QTest::addColumn<bool>("saveFails");
        QTest::newRow("a required field emptied") << "" << false;
        QTest::newRow("a save the back end refuses") << "GAR-1" << true;
    }

    void aHoldWhoseSaveFailsSendsNoHold()
    {
        QFETCH(QString, claim);
        QFETCH(bool, saveFails);
        if (saveFails) {
            m_backend->on(QStringLiteral("JQ"), QStringLiteral("Kanban.Save"), [](const FakeBackend::Request &) {
                return FakeBackend::fault(QStringLiteral("Servidor indisponível"));
            });
        }
        KanbanCardDialog *dialog = open(cardOf(fridgeId));
        auto *edit = input<QLineEdit>(dialog, QStringLiteral("claim"));
        // Typing an empty text would press no key, so the required field is emptied with Delete.
        edit->selectAll();
        if (claim.isEmpty()) {
            QTest::keyClick(edit, Qt::Key_Delete);
        } else {
            QTest::keyClicks(edit, claim);
        }
        auto *wait = dialog->findChild<QCheckBox *>(QStringLiteral("kanbanWaitBox"));
        QTRY_VERIFY(wait->isVisible());
        tick(wait);
        // The save stopped: at the input, or with the back end's refusal in the message line.
        if (saveFails) {
            QTRY_VERIFY(dialog->state()->errorText().has_value());
        } else {
            QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("kanban-field-error-claim"))->text(),
                     QStringLiteral("Obrigatório"));
        }
        QVERIFY(!dialog->state()->writing());
        // A hold sent by mistake after the failed save might still be queued; this lets it out
        // before the counts.
        QCoreApplication::processEvents();
        QCOMPARE(sent(QStringLiteral("Kanban.Save")), saveFails ? 1 : 0);
        QCOMPARE(sent(QStringLiteral("Kanban.Wait")), 0);
        QVERIFY(!dialog->state()->waiting());
        QVERIFY(!dialog->findChild<QCheckBox *>(QStringLiteral("kanbanWaitBox"))->isChecked());
        QCOMPARE(input<QLineEdit>(dialog, QStringLiteral("claim"))->text(), claim);
    }

    // The read column picks a scripted answer to Kanban.Read, and an empty one leaves the
    // sample's. The last column tells whether the Data tab has no inputs to show.
    void cardsThatCannotBeSaved_data()
    {
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("cardId");
        QTest::addColumn<bool>("noFields");
        QTest::newRow("no fields") << "none" << laptopId() << true;
        QTest::newRow("all read-only") << "readonly" << laptopId() << false;
        QTest::newRow("cancelled") << "" << vacuumId << false;
    }

    void cardsThatCannotBeSaved()
    {
        QFETCH(QString, read);
        QFETCH(QString, cardId);
        QFETCH(bool, noFields);
        if (read == QLatin1String("none")) {
            m_backend->on(QStringLiteral("JQ"), QStringLiteral("Kanban.Read"),
                          [](const FakeBackend::Request &) { return FakeBackend::rows({}); });
        } else if (read == QLatin1String("readonly")) {
            // Two spellings of the flag, readonly with "1" and ReadOnly with "true", must both
            // lock the field; otherwise the save buttons would be enabled.
            m_backend->on(QStringLiteral("JQ"), QStringLiteral("Kanban.Read"), [](const FakeBackend::Request &) {
                return FakeBackend::rows(
                    {{{QStringLiteral("Payload"), QStringLiteral(R"({"bind":"a","label":"A","readonly":"1","value":"x"})")}},
                     {{QStringLiteral("Payload"), QStringLiteral(R"({"bind":"b","label":"B","ReadOnly":"true"})")}}});
            });
        }
        // The cancelled mark comes from the card itself, not from its fields, so it is added to
        // the card's JSON for the vacuum cleaner alone.
        const QString canceled = cardId == vacuumId ? QStringLiteral(R"(,"Canceled":"yes")") : QString();
        KanbanCardDialog *dialog = open(cardOf(cardId, canceled));
        QVERIFY(!button(dialog, "kanbanCardSave")->isEnabled());
        auto *empty = dialog->findChild<QLabel *>(QStringLiteral("kanbanDataEmpty"));
        QCOMPARE(empty != nullptr, noFields);
        if (noFields) {
            QCOMPARE(empty->text(), QStringLiteral("Não há campos disponíveis para este cartão/estado."));
            // With no fields the tab has neither its own save button nor a hold box. The checks
            // that follow need both, so this row ends here.
            QVERIFY(!button(dialog, "kanbanDataSave"));
            QVERIFY(!dialog->findChild<QCheckBox *>(QStringLiteral("kanbanWaitBox")));
            return;
        }
        QVERIFY(!button(dialog, "kanbanDataSave")->isEnabled());
        for (QLineEdit *edit : dialog->findChildren<QLineEdit *>()) {
            // The prefix picks the card's fields and passes over other line edits in the dialog,
            // such as the map's address.
            if (edit->objectName().startsWith(QLatin1String("kanban-field-"))) {
                QVERIFY2(edit->isReadOnly(), qPrintable(edit->objectName()));
            }
        }
        // The hold still works.
        QCheckBox *hold = dialog->findChild<QCheckBox *>(QStringLiteral("kanbanWaitBox"));
        // The rows use different templates, so the box is tried under both of its names.
        if (!hold) {
            hold = dialog->findChild<QCheckBox *>(QStringLiteral("kanbanProgressWait"));
        }
        QVERIFY(hold && hold->isEnabled());
        tick(hold);
        QTRY_VERIFY(dialog->state()->waiting());
        QCOMPARE(sent(QStringLiteral("Kanban.Wait")), 1);
    }

    // The first click on a tab reads it, and later clicks reuse its rows. The tests of a failed
    // read and of one still running follow in the same dialog, with tabs that haven't been read
    // yet.
    void tabsAreReadOnceUnlessForced()
    {
        KanbanCardDialog *dialog = open(cardOf(laptopId()));
        auto *tabs = dialog->findChild<QTabBar *>(QStringLiteral("kanbanCardTabs"));
        const auto click = [tabs](int tab) { QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center()); };
        click(KanbanCardDialogState::history);
        QTRY_VERIFY(dialog->state()->rows(KanbanCardDialogState::history).has_value());
        QCOMPARE(sent(QStringLiteral("Kanban.History")), 1);
        QCOMPARE(m_backend->requestsFor(QStringLiteral("Kanban.History")).first().field(QStringLiteral("Query")), laptopId());
        // The table is searched within the history's own page, since other tabs may have tables
        // too.
        auto *table = dialog->findChild<QWidget *>(QStringLiteral("kanbanTab4"))->findChild<QTableView *>();
        QVERIFY(table->isVisible());
        QCOMPARE(table->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("O que fez"));
        QVERIFY(table->model()->rowCount() >= 2);
        click(KanbanCardDialogState::data);
        click(KanbanCardDialogState::history);
        // Gives a repeated read time to go out, so that the unchanged counts below mean something.
        QCoreApplication::processEvents();
        QCOMPARE(sent(QStringLiteral("Kanban.History")), 1);
        QCOMPARE(sent(QStringLiteral("Kanban.Read")), 1);

        // A failed read shows its text and a retry; the other tabs keep theirs.
        bool fail = true;
        // std::exchange returns the old value and stores false, so the first read fails and the
        // retry gets the sample's reply.
        m_backend->on(QStringLiteral("JQ"), QStringLiteral("Kanban.Links"), [this, &fail](const FakeBackend::Request &r) {
            return std::exchange(fail, false) ? FakeBackend::fault(QStringLiteral("Ligações indisponíveis"))
                                              : m_sample->handle(r);
        });
        click(KanbanCardDialogState::links);
        QTRY_VERIFY(dialog->state()->tabError(KanbanCardDialogState::links).has_value());
        QVERIFY(dialog->findChild<QWidget *>(QStringLiteral("kanbanTab6-error"))->isVisible());
        QVERIFY(dialog->state()->rows(KanbanCardDialogState::history).has_value());
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("kanbanTab6-retry")), Qt::LeftButton);
        QTRY_VERIFY(dialog->state()->rows(KanbanCardDialogState::links).has_value());
        // Two requests in all: the failed one and the retry.
        QCOMPARE(sent(QStringLiteral("Kanban.Links")), 2);
        QVERIFY(!dialog->state()->tabError(KanbanCardDialogState::links));

        // A click on a tab whose read runs starts no second read.
        SoapReply notes;
        // Held back in the same way as the hold's reply above, which keeps the read running while
        // the tab is clicked again.
        m_backend->on(QStringLiteral("JQ"), QStringLiteral("Kanban.Notes"), [this, &notes](const FakeBackend::Request &r) {
            notes = m_sample->handle(r);
            SoapReply reply = notes;
            reply.hold = true;
            return reply;
        });
        click(KanbanCardDialogState::notes);
        QTRY_COMPARE(m_backend->heldCount(), 1);
        QVERIFY(dialog->findChild<QWidget *>(QStringLiteral("kanbanTab2-progress"))->isVisible());
        // This tab has neither rows nor an error yet, so just the running read can tell the dialog
        // not to start another.
        click(KanbanCardDialogState::notes);
        QCOMPARE(sent(QStringLiteral("Kanban.Notes")), 1);
        m_backend->releaseHeld(notes);
        QTRY_VERIFY(dialog->state()->rows(KanbanCardDialogState::notes).has_value());
    }
};

// The class with Q_OBJECT is declared in this source file, so the moc output has to be included
// here, after it, or the test won't link.
QTEST_MAIN(TstKanbanCardDialog)
#include "tst_kanban_card_dialog.moc"
