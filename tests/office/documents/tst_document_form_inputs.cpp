// The inputs the document editor's views share: the date and time checks, where the pickers
// start and what they write, and the width an input takes on a narrow screen.
#include "office/documents/editor/document_form_dialog.h"
#include "office/documents/editor/document_form_dialog_state.h"
#include "office/documents/editor/document_form_inputs.h"
#include "office/documents/editor/document_lookup_input.h"
#include "office/documents/editor/document_text_input.h"
#include "office/documents/editor/document_top_tabs.h"
#include "platform/ui/date_pick_dialog.h"
#include "platform/ui/kivo_style.h"
#include "platform/ui/navigator.h"
#include "platform/ui/read_only_field.h"
#include "platform/ui/time_pick_dialog.h"

#include "assistive_text.h"
#include "document_editor_fixture.h"

#include <QCalendarWidget>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <QWindow>
#include <QToolButton>

#include <memory>

namespace {
// Decodes UTF-8 because field labels and messages such as "Obrigatório" have accents.
QString inputsN(const char *text)
{
    return QString::fromUtf8(text);
}

using Message = std::optional<QString>;
} // namespace

// The first tests call the checks and picker helpers directly, with no window. The rest drive a
// real editor, mostly through editableEditor(), and compare what the input shows with what the
// document's state holds.
class TestDocumentFormInputs : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DocumentEditorFixture> m_fx;
    // Owns the navigator and, through it, the dialog, so resetting this pointer takes down the
    // whole editor. It stays empty in tests that need no window.
    std::unique_ptr<QWidget> m_window;

    // An existing document on its complementary view, where the header's inputs are editable,
    // shown as the workspace shows it: a page of the window's navigator.
    DocumentFormDialog *editableEditor()
    {
        // The returned dialog belongs to m_window and must not be deleted by the caller. The
        // navigator is a child of the window and hosts the dialog as its page.
        m_window = std::make_unique<QWidget>();
        auto *navigator = new Navigator(m_window.get());
        auto *dialog = new DocumentFormDialog(m_fx->openedRow(m_fx->openInvoice()), false, m_fx->callbacks());
        navigator->resetTo(dialog);
        m_window->resize(1300, 900);
        m_window->show();
        dialog->state()->sections().setSelectedTab(2);
        // The first read of the document is in before anything is typed.
        const bool read = KivoTest::waitFor(
            [this] { return !m_fx->backend.requestsFor(inputsN("Document.Tax.Query")).isEmpty(); });
        // QVERIFY ends a function with a bare return, which a function returning a pointer cannot
        // do, so a missed read is only warned about here and the test goes on.
        if (!read) {
            qWarning("the document was not read");
        }
        return dialog;
    }

    template <typename T>
    static T *named(QObject *parent, const QString &name)
    {
        return parent->findChild<T *>(name);
    }

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    void init()
    {
        // Fixes "today" for the whole process, before any editor is made, so results do not depend
        // on the day the tests run. cleanup() clears it again so that it does not outlast the
        // test.
        DocumentFormDialogState::setTodayForTesting(QDate(2026, 3, 2));
        m_fx = std::make_unique<DocumentEditorFixture>();
    }
    void cleanup()
    {
        // The window goes first: its dialog still uses callbacks from the fixture, which therefore
        // has to outlive it.
        m_window.reset();
        m_fx.reset();
        DocumentFormDialogState::setTodayForTesting(std::nullopt);
    }

    // An empty Message means the text is accepted. Otherwise there are three different refusals:
    // wrong shape, right shape but no such day, and missing although required.
    void dateCheck_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("required");
        QTest::addColumn<Message>("expected");
        const Message invalid = inputsN("Use uma data válida (aaaa-mm-dd)");
        QTest::newRow("a date") << inputsN("2024-03-05") << true << Message();
        // A day that does not exist is refused, never run on to the next month.
        const Message noSuchDay = inputsN("Esta data não existe.");
        QTest::newRow("30 February") << inputsN("2024-02-30") << true << noSuchDay;
        // The shape yyyy-mm-dd is matched before the calendar is consulted, so month 13 with day
        // 45 is reported as a date that does not exist and not as a badly written one.
        QTest::newRow("month 13") << inputsN("2026-13-45") << true << noSuchDay;
        QTest::newRow("29 February of a leap year") << inputsN("2024-02-29") << true << Message();
        QTest::newRow("a word after the day") << inputsN("2024-03-05 lixo") << true << invalid;
        // Outer spaces are ignored and a time part after "T" is allowed, while a space followed by
        // a word, as in the row above, is refused.
        QTest::newRow("text after the day") << inputsN(" 2024-03-05T10:00 ") << false << Message();
        // Slashes are refused here even though pickerStartDate() can read day-first dates with
        // slashes: a picker may start from text that the check would not accept.
        QTest::newRow("slashes") << inputsN("2024/02/03") << false << invalid;
        QTest::newRow("words") << inputsN("ontem") << true << invalid;
        // Blanks alone count as empty, so a required field answers "Obrigatório" and not the
        // message about a bad date.
        QTest::newRow("empty and required") << inputsN("  ") << true << Message(inputsN("Obrigatório"));
        QTest::newRow("empty, not required") << QString() << false << Message();
    }
    void dateCheck()
    {
        QFETCH(QString, text);
        QFETCH(bool, required);
        QFETCH(Message, expected);
        QCOMPARE(DocumentFormInputs::documentDateError(text, required), expected);
    }

    // Hours run to 23, minutes and seconds to 59, and the seconds may be left out. The hour needs
    // both digits, so "9:30" fails where "09:30" passes.
    void timeCheck_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("09:30") << inputsN("09:30") << true;
        QTest::newRow("23:59:59") << inputsN("23:59:59") << true;
        // The time check has no required flag, so a blank time is accepted everywhere it is used.
        QTest::newRow("empty") << inputsN(" ") << true;
        QTest::newRow("one-digit hour") << inputsN("9:30") << false;
        QTest::newRow("24:00") << inputsN("24:00") << false;
        QTest::newRow("12:60") << inputsN("12:60") << false;
        QTest::newRow("seconds of 60") << inputsN("12:00:60") << false;
    }
    void timeCheck()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(DocumentFormInputs::documentTimeError(text),
                 valid ? Message() : Message(inputsN("Use uma hora válida (hh:mm)")));
    }

    // The pickers read text more loosely than the checks do, and fall back to the given day or
    // time for what they cannot read, so opening one never depends on the field being valid.
    void pickerStarts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QTime>("time");
        const QDate today(2026, 3, 2);
        const QTime now(14, 25);
        QTest::newRow("day first") << inputsN("05/03/2024") << QDate(2024, 3, 5) << now;
        QTest::newRow("spaced day first") << inputsN("05 / 03 / 2024") << QDate(2024, 3, 5) << now;
        QTest::newRow("year first") << inputsN(" 2024-03-05 ") << QDate(2024, 3, 5) << now;
        QTest::newRow("unreadable") << inputsN("amanhã") << today << now;
        QTest::newRow("empty") << QString() << today << now;
        QTest::newRow("no colon") << inputsN("7") << today << now;
        // A single digit after the colon is the number of minutes, so "08:5" is five past eight
        // and not ten to nine.
        QTest::newRow("one-digit minute") << inputsN("08:5") << today << QTime(8, 5);
        // The two halves fall back separately: the hour 8 is kept and only the minute comes from
        // the current time, 14:25, which gives 08:25.
        QTest::newRow("unreadable minute") << inputsN("08:xx") << today << QTime(8, 25);
    }
    // Each text goes through both helpers, so a row about dates also proves that its text yields
    // no time, and the other way round: "05/03/2024" has no colon and leaves the time at 14:25.
    void pickerStarts()
    {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        QFETCH(QTime, time);
        QCOMPARE(DocumentFormInputs::pickerStartDate(text, QDate(2026, 3, 2)), date);
        QCOMPARE(DocumentFormInputs::pickerStartTime(text, QTime(14, 25)), time);
    }

    void datePickerOpensOnTheFieldsDateAndWritesTheChoice()
    {
        DocumentFormDialog *dialog = editableEditor();
        // Set day first on purpose: the picker must open on 5 March, not 3 May, and the choice is
        // then written back year first.
        dialog->state()->setField(inputsN("Data_Vencimento"), inputsN("05/03/2024"));
        QToolButton *pick = named<QToolButton>(dialog, inputsN("pickDate_Data_Vencimento"));
        QVERIFY(pick && pick->isEnabled());
        QCOMPARE(pick->toolTip(), inputsN("Escolher data"));
        pick->click();
        DatePickDialog *picker = nullptr;
        // The search starts at the window because the picker may be a page of the navigator and so
        // not a descendant of the dialog.
        QTRY_VERIFY((picker = dialog->window()->findChild<DatePickDialog *>()));
        QCOMPARE(picker->calendar()->selectedDate(), QDate(2024, 3, 5));
        QCOMPARE(picker->calendar()->minimumDate(), QDate(2000, 1, 1));
        QCOMPARE(picker->calendar()->maximumDate(), QDate(2100, 1, 1));
        picker->calendar()->setSelectedDate(QDate(2024, 3, 9));
        named<QPushButton>(picker, inputsN("datePickOk"))->click();
        QTRY_COMPARE(dialog->state()->field(inputsN("Data_Vencimento")), inputsN("2024-03-09"));
        QLineEdit *edit = named<DocumentTextInput>(dialog, inputsN("input_Data_Vencimento"))->lineEdit();
        QCOMPARE(edit->text(), inputsN("2024-03-09"));
        // The cursor goes back to the start after the write, so a value wider than the input shows
        // its beginning.
        QCOMPARE(edit->cursorPosition(), 0);
        QTRY_VERIFY(dialog->state()->lookups().loaded());
    }

    // The DOCUMENTOS view shows the header's dates and external reference without letting them
    // be edited there: no focus, a click selects nothing, typing changes nothing, no calendar,
    // and the field is drawn as a value. On the complementary view the same fields are inputs.
    void headerFieldsOfTheMainViewAreShownNotEdited_data()
    {
        QTest::addColumn<bool>("pageSheet"); // the window styled by the page sheet, or by the palette alone as the office is
        QTest::newRow("palette alone") << false;
        QTest::newRow("page sheet") << true;
    }
    void headerFieldsOfTheMainViewAreShownNotEdited()
    {
        QFETCH(bool, pageSheet);
        DocumentFormDialog *dialog = editableEditor();
        if (pageSheet) {
            // Applied after the editor is built, so the read-only look has to hold under a style
            // sheet that arrives later as well as under the palette.
            KivoStyle::apply(m_window.get());
        }
        dialog->state()->sections().setSelectedTab(DocumentTopTabs::mainKey);
        QTRY_VERIFY(named<QWidget>(dialog, inputsN("documentMainView")));
        // Taken after the tab change, because changing tabs replaces the view and an earlier
        // pointer would refer to the old one.
        QWidget *mainView = dialog->view();
        for (const QString &field : {inputsN("Data"), inputsN("Data_Vencimento"), inputsN("Referencia")}) {
            auto *input = named<DocumentTextInput>(mainView, inputsN("input_") + field);
            QVERIFY2(input, qPrintable(field));
            QLineEdit *edit = input->lineEdit();
            QVERIFY(edit->isReadOnly());
            QVERIFY(ReadOnlyField::isMarked(edit));
            QCOMPARE(edit->focusPolicy(), Qt::NoFocus);
            const QString before = edit->text();
            // Through the window, as a pointer does: whatever is under it gets the clicks.
            QWindow *window = edit->window()->windowHandle();
            QVERIFY(window);
            // Eight pixels in from the left at half height lands where the text is drawn, in the
            // coordinates of the top-level window that receives the click.
            const QPoint at = edit->mapTo(edit->window(), QPoint(8, edit->height() / 2));
            // A double click normally selects the word under it, even in a read-only QLineEdit, so
            // making the field read-only would not be enough to pass the checks below.
            QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, at);
            QVERIFY(!edit->hasFocus());
            QVERIFY(!edit->hasSelectedText());
            // keyClicks sends the keys to the widget itself even without focus, so this proves
            // that the field refuses typing and does not merely fail to receive it.
            QTest::keyClicks(edit, inputsN("9"));
            QCOMPARE(edit->text(), before);
            QCOMPARE(dialog->state()->field(field), before);
            // Referencia is not a date and has no calendar button. For the two dates the button
            // exists but is hidden, which isVisibleTo() tells without regard to whether the
            // parents are on screen.
            if (field != u"Referencia") {
                auto *pick = named<QToolButton>(input, inputsN("pickDate_") + field);
                QVERIFY(pick && !pick->isVisibleTo(input));
            }
            // Drawn on the quieter surface, where an input is white.
            const QImage drawn = edit->grab().toImage();
            // Samples the background near the right edge at half height, away from a short
            // left-aligned text. Comparing by name() looks at the RGB colour alone.
            QCOMPARE(drawn.pixelColor(drawn.width() - 6, drawn.height() / 2).name(), KivoStyle::surfaceVariant().name());
        }

        dialog->state()->sections().setSelectedTab(DocumentTopTabs::complementKey);
        // The main view is removed and not just hidden, so its inputs are gone and the editable
        // one must be fetched again from the new view.
        QTRY_VERIFY(!named<QWidget>(dialog, inputsN("documentMainView")));
        auto *editable = named<DocumentTextInput>(dialog->view(), inputsN("input_Data_Vencimento"));
        QVERIFY(editable);
        QLineEdit *edit = editable->lineEdit();
        QVERIFY(!edit->isReadOnly() && !ReadOnlyField::isMarked(edit));
        QVERIFY(edit->focusPolicy() != Qt::NoFocus);
        QVERIFY(named<QToolButton>(editable, inputsN("pickDate_Data_Vencimento"))->isVisibleTo(editable));
        const QImage drawn = edit->grab().toImage();
        QCOMPARE(drawn.pixelColor(drawn.width() - 6, drawn.height() / 2).name(), QColor(Qt::white).name());
        QTRY_VERIFY(dialog->state()->lookups().loaded());
    }

    // A screen reader or a voice-input tool sets the text without a key press: the document
    // takes it all the same.
    void textSetWithoutTypingReachesTheDocument()
    {
        DocumentFormDialog *dialog = editableEditor();
        QLineEdit *edit = named<DocumentTextInput>(dialog, inputsN("input_Data_Vencimento"))->lineEdit();
        QVERIFY(edit && !edit->isReadOnly());
        QVERIFY(setTextAsAssistiveTechnology(edit, inputsN("2024-03-09")));
        QCOMPARE(dialog->state()->field(inputsN("Data_Vencimento")), inputsN("2024-03-09"));
        // For setText() QLineEdit emits textChanged but not textEdited, so a document listening
        // only for the user's edits would miss this. The state is read at once, so the write must
        // happen within the call.
        edit->setText(inputsN("2024-04-01"));
        QCOMPARE(dialog->state()->field(inputsN("Data_Vencimento")), inputsN("2024-04-01"));
        QTRY_VERIFY(dialog->state()->lookups().loaded());
    }

    void timePickerStartsAtTheFieldsTimeAndWritesTwoDigits()
    {
        DocumentFormDialog *dialog = editableEditor();
        // The time inputs live on the delivery panel; one made here is the same input.
        auto *input = dialog->inputs()->timeInput(inputsN("Hora_Carga"), inputsN("Hora de saída"), dialog->view());
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        input->show();
        QCOMPARE(input->width(), 120);
        dialog->state()->setField(inputsN("Hora_Carga"), inputsN("08:5"));
        QCOMPARE(input->button()->toolTip(), inputsN("Escolher hora"));
        input->button()->click();
        TimePickDialog *picker = nullptr;
        QTRY_VERIFY((picker = dialog->window()->findChild<TimePickDialog *>()));
        QCOMPARE(picker->editor()->time(), QTime(8, 5));
        picker->editor()->setTime(QTime(7, 3));
        named<QPushButton>(picker, inputsN("timePickOk"))->click();
        // The choice is padded to two digits on both sides, 7:03 becoming "07:03", which is the
        // form documentTimeError() accepts.
        QTRY_COMPARE(dialog->state()->field(inputsN("Hora_Carga")), inputsN("07:03"));

        // Cancelling writes nothing.
        input->button()->click();
        QTRY_VERIFY((picker = dialog->window()->findChild<TimePickDialog *>()));
        picker->editor()->setTime(QTime(22, 0));
        named<QPushButton>(picker, inputsN("timePickCancel"))->click();
        // Waits until the picker is gone before reading the field, so a value written while it
        // closes would still be caught.
        QTRY_VERIFY(!dialog->window()->findChild<TimePickDialog *>());
        QCOMPARE(dialog->state()->field(inputsN("Hora_Carga")), inputsN("07:03"));

        // A write in progress turns the clock off.
        dialog->state()->setBusy(true);
        // The button follows the busy flag at once, with no wait, so no picker can be opened
        // between the start of the write and the button turning off.
        QVERIFY(!input->button()->isEnabled());
        QTRY_VERIFY(dialog->state()->lookups().loaded());
    }

    // Without a navigator (an editor in a window of its own) the pickers finish by themselves
    // and an OK still writes.
    void pickersWriteInAWindowWithoutNavigator()
    {
        // The dialog is its own top-level window here, so the pickers are looked for among its own
        // descendants.
        DocumentFormDialog dialog(m_fx->openedRow(m_fx->openInvoice()), false, m_fx->callbacks());
        dialog.show();
        QTRY_VERIFY(!m_fx->backend.requestsFor(inputsN("Document.Tax.Query")).isEmpty());
        dialog.state()->sections().setSelectedTab(2);
        named<QToolButton>(&dialog, inputsN("pickDate_Data"))->click();
        DatePickDialog *datePicker = nullptr;
        QTRY_VERIFY((datePicker = dialog.findChild<DatePickDialog *>()));
        datePicker->calendar()->setSelectedDate(QDate(2025, 1, 7));
        named<QPushButton>(datePicker, inputsN("datePickOk"))->click();
        QTRY_COMPARE(dialog.state()->field(inputsN("Data")), inputsN("2025-01-07"));
        // With no navigator to take the page away, the picker has to remove itself; one left
        // behind would also stay in the window while the time picker is tried.
        QTRY_VERIFY(!dialog.findChild<DatePickDialog *>());

        auto *time = dialog.inputs()->timeInput(inputsN("Hora_Carga"), inputsN("Hora de saída"), dialog.view());
        time->button()->click();
        TimePickDialog *timePicker = nullptr;
        QTRY_VERIFY((timePicker = dialog.findChild<TimePickDialog *>()));
        timePicker->editor()->setTime(QTime(18, 45));
        named<QPushButton>(timePicker, inputsN("timePickOk"))->click();
        QTRY_COMPARE(dialog.state()->field(inputsN("Hora_Carga")), inputsN("18:45"));
        QTRY_VERIFY(dialog.state()->lookups().loaded());
    }

    void everyInputIs120WideOnA300PixelScreen()
    {
        DocumentFormDialog *dialog = editableEditor();
        m_window->resize(300, 700);
        // The inputs learn the new width when the resize is handled, so their own widths are
        // checked only once screenWidth() has followed the window.
        QTRY_COMPARE(dialog->inputs()->screenWidth(), 300);
        const QList<DocumentTextInput *> texts = dialog->findChildren<DocumentTextInput *>();
        const QList<DocumentLookupInput *> lists = dialog->findChildren<DocumentLookupInput *>();
        // Guards the loops below: with no inputs found they would run zero times and the test
        // would pass without checking anything.
        QVERIFY(texts.size() >= 3 && lists.size() >= 4);
        for (QWidget *input : texts) {
            QTRY_COMPARE(input->width(), 120);
        }
        for (QWidget *input : lists) {
            QTRY_COMPARE(input->width(), 120);
        }
        QTRY_VERIFY(dialog->state()->lookups().loaded());
    }

    // Only the view on screen is checked: the main view's header is gone once the
    // complementary view shows, and a bad time elsewhere stops nothing it does not show.
    void onlyTheInputsOnScreenAreChecked()
    {
        DocumentFormDialog *dialog = editableEditor();
        // A guarded pointer, because this input is a child of the current view and is destroyed
        // with it. It turns null then, which is what the test checks later.
        QPointer<DocumentTextInput> time =
            dialog->inputs()->timeInput(inputsN("Hora_Entrega"), inputsN("Hora de entrega"), dialog->view());
        time->show();
        // Hour 25 is out of range. Setting the field stores it as it is, and the error appears
        // only once validateOnScreen() runs.
        dialog->state()->setField(inputsN("Hora_Entrega"), inputsN("25:00"));
        QVERIFY(!dialog->inputs()->validateOnScreen());
        QCOMPARE(time->errorText(), Message(inputsN("Use uma hora válida (hh:mm)")));
        // Takes this extra input off the screen, so the refusal that follows has to come from the
        // view's own Hora_Entrega input, which shows the same field.
        time->hide();
        // The complementary view shows the delivery time itself.
        QVERIFY(!dialog->inputs()->validateOnScreen());
        // The main view shows no delivery time: the bad one no longer stops the form.
        dialog->state()->sections().setSelectedTab(0);
        // Checked without waiting: the old view and its inputs must be deleted during the tab
        // change itself, so that the validation on the next line cannot meet them.
        QVERIFY(!time);
        QVERIFY(dialog->inputs()->validateOnScreen());
        QTRY_VERIFY(dialog->state()->lookups().loaded());
    }
};

// The tests need a QApplication for their widgets and windows, and this macro creates it before
// running the private slots as test functions.
QTEST_MAIN(TestDocumentFormInputs)
#include "test_wait.h"
#include "tst_document_form_inputs.moc"
