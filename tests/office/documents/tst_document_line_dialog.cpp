// "Editar linha": what it shows for a line, what GUARDAR gives back and when it refuses.
#include "controls/jq_value_list.h"
#include "core/texts/office_language.h"
#include "office/documents/editor/lines/document_line_dialog.h"
#include "platform/ui/dialog_room.h"
#include "platform/ui/unsaved_edits_guard.h"

#include "await_task.h"
#include "unsaved_edits_answer.h"
#include "widget_fit.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {
// Decodes a literal as UTF-8, so accented labels such as "Intermédia 13%" reach the comparisons
// with their characters intact.
QString dialogN(const char *text)
{
    return QString::fromUtf8(text);
}

// The valid line the tests start from; each changes only what it needs. The spaces in " Bitoque ",
// " 13 " and " L7 " feed the trimming test, so they must stay. INT is one of the codes in
// dialogArgs, while the warehouse A9 is deliberately absent from its list. The total agrees with
// the rest: 2 × 9.00 = 18.00, plus 13% makes 20,34.
Row dialogLine()
{
    return Row{{dialogN("Linha"), dialogN("2")},
               {dialogN("Numero_Linha_Documento"), dialogN("44")},
               {dialogN("Tipo"), dialogN("A")},
               {dialogN("Referencia"), dialogN("PRA001")},
               {dialogN("Descricao"), dialogN(" Bitoque ")},
               {dialogN("Quantidade"), dialogN("2")},
               {dialogN("Unidade"), dialogN("UN")},
               {dialogN("Preco"), dialogN("9.00")},
               {dialogN("Desconto"), dialogN("0")},
               {dialogN("IVA"), dialogN("INT")},
               {dialogN("Taxa_IVA"), dialogN(" 13 ")},
               {dialogN("Armazem"), dialogN("A9")},
               {dialogN("Lote"), dialogN(" L7 ")},
               {dialogN("Total_Linha"), dialogN("20,34")}};
}

// Wraps a line with two VAT codes and one warehouse. The label tests compare against these lists
// in this order, so adding or reordering an entry changes what they must expect.
DocumentLineDialogArgs dialogArgs(Row line, bool readOnly = false)
{
    DocumentLineDialogArgs args;
    args.line = std::move(line);
    args.descriptionReadOnly = readOnly;
    args.vatCodes = {{dialogN("NOR"), dialogN("Normal 23%")}, {dialogN("INT"), dialogN("Intermédia 13%")}};
    args.warehouses = {{dialogN("A1"), dialogN("Armazém principal")}};
    return args;
}


// Takes the labels in list order, so comparing the result checks where an added entry is placed as
// well as its text.
QStringList itemLabels(const JqValueList *list)
{
    QStringList labels;
    for (const JqValueListItem &item : list->items()) {
        labels << item.label;
    }
    return labels;
}
} // namespace

// Tests reach the dialog in two ways. Most construct it directly and read validate(), result() and
// savedRow(); the ones about leaving go through pickDocumentLine, because there the answer arrives
// later through a coroutine. A slot ending in _data fills the table for the slot of the same name,
// which Qt Test then runs once per row with a new dialog.
class TestDocumentLineDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Compares the whole row, so a field that is missing or extra fails too. Tipo is in the input
    // but not expected back; Observacoes is the reverse, since it comes from the notes box. The
    // identifier moves ahead of Linha, and Total_Linha and Taxa_IVA go last.
    void resultLeadsWithTheIdentifierAndTrimsEveryField()
    {
        DocumentLineDialog dialog(dialogArgs(dialogLine()));
        QLineEdit *quantity = dialog.lineEdit(dialogN("Quantidade"));
        // The field already holds the line's quantity; without clearing it the typed text would be
        // added to the old "2".
        quantity->clear();
        // The spaces go but the comma stays: the dialog gives back "1,5", and turning it into
        // "1.5" is left to DocumentLineRules::lineFields.
        QTest::keyClicks(quantity, dialogN(" 1,5 "));
        QTest::keyClicks(dialog.notesEdit(), dialogN(" entregar quente "));
        QVERIFY(dialog.validate());
        const Row expected{{dialogN("Numero_Linha_Documento"), dialogN("44")},
                           {dialogN("Linha"), dialogN("2")},
                           {dialogN("Referencia"), dialogN("PRA001")},
                           {dialogN("Descricao"), dialogN("Bitoque")},
                           {dialogN("Quantidade"), dialogN("1,5")},
                           {dialogN("Unidade"), dialogN("UN")},
                           {dialogN("Preco"), dialogN("9.00")},
                           {dialogN("Desconto"), dialogN("0")},
                           {dialogN("IVA"), dialogN("INT")},
                           {dialogN("Armazem"), dialogN("A9")},
                           {dialogN("Lote"), dialogN("L7")},
                           {dialogN("Observacoes"), dialogN("entregar quente")},
                           {dialogN("Total_Linha"), dialogN("20,34")},
                           {dialogN("Taxa_IVA"), dialogN("13")}};
        QCOMPARE(dialog.result(), expected);
        QTest::mouseClick(dialog.saveButton(), Qt::LeftButton);
        // If the click saved nothing, value_or supplies an empty row and the comparison fails with
        // a message instead of reading an empty optional.
        QCOMPARE(dialog.result(), dialog.savedRow().value_or(Row{}));
    }

    // Each row spoils one field of an otherwise valid line, so the message can come from that
    // field alone. The cases cover a zero, a wrong form, a negative, a percentage out of range and
    // a blank required text; "100,01" is the smallest two-decimal step past the limit.
    void invalidFieldsKeepTheDialogOpen_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("quantity zero") << dialogN("Quantidade") << dialogN("0,000") << dialogN("O valor não pode ser zero.");
        QTest::newRow("price thousands") << dialogN("Preco") << dialogN("1.234,50")
                                         << dialogN("Até 10 algarismos e 4 decimais.");
        QTest::newRow("discount above 100") << dialogN("Desconto") << dialogN("100,01")
                                            << dialogN("A percentagem vai de 0 a 100.");
        QTest::newRow("description empty") << dialogN("Descricao") << dialogN("  ") << dialogN("Obrigatório");
        QTest::newRow("letters in the quantity") << dialogN("Quantidade") << dialogN("abc")
                                                 << dialogN("Até 7 algarismos e 3 decimais.");
        QTest::newRow("negative price") << dialogN("Preco") << dialogN("-3") << dialogN("O valor não pode ser negativo.");
        QTest::newRow("negative quantity") << dialogN("Quantidade") << dialogN("-3") << dialogN("O valor não pode ser negativo.");
        QTest::newRow("discount 150") << dialogN("Desconto") << dialogN("150") << dialogN("A percentagem vai de 0 a 100.");
    }
    // The bad value goes in through the line before the dialog is built, not by typing. That is
    // what lets the description be tested while it is read-only. After the refusal the test checks
    // the message, the size, the marks and the focus, then corrects the field and saves.
    void invalidFieldsKeepTheDialogOpen()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        Row line = dialogLine();
        line.insert(field, value);
        // The description is still required when it cannot be changed.
        DocumentLineDialog dialog(dialogArgs(line, true));
        dialog.show();
        QTest::mouseClick(dialog.saveButton(), Qt::LeftButton);
        QVERIFY(!dialog.savedRow());
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.errorText(field), message);
        QVERIFY(dialog.lineEdit(dialogN("Descricao"))->isReadOnly());
        // The dialog grows with the reason: the notes below the fields are not cut off.
        QTRY_COMPARE(dialog.notesEdit()->visibleRegion().boundingRect().size(), dialog.notesEdit()->size());
        // ...and still fits the smallest window, every text whole.
        QVERIFY(dialog.width() <= DialogRoom::smallestWindow.width() && dialog.height() <= DialogRoom::smallestWindow.height());
        // The names of the cut widgets become the failure message, so a failing run says which
        // text did not fit.
        QVERIFY2(cutWidgets(&dialog).isEmpty(), qPrintable(cutWidgets(&dialog).join(dialogN("; "))));
        // The field itself is marked, for the eye and for a screen reader; the others are not.
        QLineEdit *edit = dialog.lineEdit(field);
        // The mark is a Qt property read by name. A property that was never set reads as false, so
        // the check on the other field below holds even if that field was never touched.
        QVERIFY(edit->property("kivoInvalid").toBool());
        QCOMPARE(edit->accessibleDescription(), message);
        // Picks a field that is valid in this row: the price, unless the price is the one being
        // refused.
        const QString other = field == u"Preco" ? dialogN("Quantidade") : dialogN("Preco");
        QVERIFY(!dialog.lineEdit(other)->property("kivoInvalid").toBool());
        QVERIFY(dialog.errorText(other).isEmpty());
        // Only the description is read-only here, so its row ends at this point; there is nothing
        // the user could type to correct it.
        if (!edit->isReadOnly()) {
            // Asks the dialog for its focus child rather than the application for its active
            // widget, so the check does not depend on the window being active.
            QCOMPARE(dialog.focusWidget(), edit);
            // Typing in it takes the mark away; GUARDAR checks again.
            edit->clear();
            // "1" is valid as a quantity, a price and a discount, so one correction serves the
            // editable rows and the next click has to save.
            QTest::keyClicks(edit, dialogN("1"));
            QVERIFY(dialog.errorText(field).isEmpty());
            QVERIFY(!edit->property("kivoInvalid").toBool());
            QTest::mouseClick(dialog.saveButton(), Qt::LeftButton);
            QVERIFY(dialog.savedRow());
            QCOMPARE(dialog.savedRow()->value(field), dialogN("1"));
        }
    }

    // Prices with a point or a comma, and the text the field must show. "12.3456" guards against
    // rounding for display: its four decimals must survive as "12,3456".
    void numbersShowInTheUsersFormat_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("shown");
        QTest::newRow("Portuguese") << dialogN("pt-PT") << dialogN("8.99") << dialogN("8,99");
        // The office's screens are Portuguese whatever the session's language.
        QTest::newRow("an English session") << dialogN("en-GB") << dialogN("8.99") << dialogN("8,99");
        QTest::newRow("every decimal kept") << dialogN("pt-PT") << dialogN("12.3456") << dialogN("12,3456");
        QTest::newRow("already a comma") << dialogN("pt-PT") << dialogN("8,99") << dialogN("8,99");
    }

    // Covers both directions for an untouched price: "8.99" is shown as "8,99" but handed back as
    // "8.99". The result therefore cannot simply be the field's text, or opening and saving a line
    // would rewrite its numbers.
    void numbersShowInTheUsersFormat()
    {
        QFETCH(QString, language);
        QFETCH(QString, price);
        QFETCH(QString, shown);
        // Must come before the dialog is built, since the text under test is the one it shows
        // straight after construction.
        OfficeLanguage::useSessionLanguage(language);
        Row line = dialogLine();
        line.insert(dialogN("Preco"), price);
        DocumentLineDialog dialog(dialogArgs(line));
        // Reset before the first check: a failing QCOMPARE returns from the slot at once and would
        // leave the language set for the tests that follow.
        OfficeLanguage::reset();
        QCOMPARE(dialog.lineEdit(dialogN("Preco"))->text(), shown);
        // Left alone, the value goes back as it came; nothing to ask on leaving.
        QVERIFY(!dialog.hasUnsavedEdits());
        QVERIFY(dialog.validate());
        QCOMPARE(dialog.result().value(dialogN("Preco")), price);
    }

    // Records where the button and the notes are, then compares after the reasons appear and again
    // after they go. Here the values are typed, as a clerk would, with three fields wrong
    // together.
    void refusedValuesMoveNoButton()
    {
        DocumentLineDialog dialog(dialogArgs(dialogLine()));
        dialog.show();
        // Positions are only worth recording once the window is on screen and its layout has run.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Measured in the dialog's own coordinates, so a window manager moving the window does not
        // count as a change.
        const QRect save(dialog.saveButton()->mapTo(&dialog, QPoint(0, 0)), dialog.saveButton()->size());
        const QRect notes(dialog.notesEdit()->mapTo(&dialog, QPoint(0, 0)), dialog.notesEdit()->size());
        const QSize size = dialog.size();
        const auto unmoved = [&] {
            // A layout reacts to a changed label through a posted LayoutRequest. Delivering it
            // first matters: otherwise the old geometry would be compared and the check would pass
            // too early.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
            return QRect(dialog.saveButton()->mapTo(&dialog, QPoint(0, 0)), dialog.saveButton()->size()) == save
                && QRect(dialog.notesEdit()->mapTo(&dialog, QPoint(0, 0)), dialog.notesEdit()->size()) == notes
                && dialog.size() == size;
        };
        // Three reasons at once, the longest under the narrowest field: read whole, nothing moved.
        const std::pair<const char *, const char *> refused[]{
            {"Quantidade", "abc"}, {"Preco", "1.234,50"}, {"Desconto", "150"}};
        for (const auto &[field, value] : refused) {
            QLineEdit *edit = dialog.lineEdit(dialogN(field));
            edit->clear();
            QTest::keyClicks(edit, dialogN(value));
        }
        QTest::mouseClick(dialog.saveButton(), Qt::LeftButton);
        QCOMPARE(dialog.errorText(dialogN("Preco")), dialogN("Até 10 algarismos e 4 decimais."));
        QVERIFY(unmoved());
        QVERIFY2(cutWidgets(&dialog).isEmpty(), qPrintable(cutWidgets(&dialog).join(dialogN("; "))));
        // A second click at the same spot still hits GUARDAR.
        const auto clickWhereSaveWas = [&dialog, save] {
            // Looks up what lies under the remembered point instead of using saveButton()
            // directly, so a button that had moved away would be noticed.
            QWidget *hit = dialog.childAt(save.center());
            QCOMPARE(hit, static_cast<QWidget *>(dialog.saveButton()));
            // mouseClick wants a position inside the clicked widget, so the dialog's point is
            // converted first.
            QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(&dialog, save.center()));
        };
        // The three values are still wrong, so this click has to be refused as well.
        clickWhereSaveWas();
        QVERIFY(!dialog.savedRow());
        for (const char *field : {"Quantidade", "Preco", "Desconto"}) {
            dialog.lineEdit(dialogN(field))->clear();
            QTest::keyClicks(dialog.lineEdit(dialogN(field)), dialogN("1"));
        }
        QVERIFY(dialog.errorText(dialogN("Preco")).isEmpty());
        // The layout must hold when the reasons disappear too, not only when they appear.
        QVERIFY(unmoved());
        clickWhereSaveWas();
        QVERIFY(dialog.savedRow());
    }

    // Labels expected for a code the office's list does not have. A readable rate gets two
    // decimals and a comma, so "6,5" becomes "IVA 6,50%"; an unreadable one is shown as it came,
    // and an empty one gives a text without a number.
    void vatCodeOutsideTheListShowsItsRate_data()
    {
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("label");
        QTest::newRow("rate 23") << dialogN("23") << dialogN("IVA 23,00%");
        QTest::newRow("rate 6,5") << dialogN("6,5") << dialogN("IVA 6,50%");
        QTest::newRow("no rate") << QString() << dialogN("IVA aplicado");
        QTest::newRow("rate not a number") << dialogN("x") << dialogN("IVA x%");
    }
    void vatCodeOutsideTheListShowsItsRate()
    {
        QFETCH(QString, rate);
        QFETCH(QString, label);
        Row line = dialogLine();
        line.insert(dialogN("IVA"), dialogN("X1"));
        line.insert(dialogN("Taxa_IVA"), rate);
        DocumentLineDialog dialog(dialogArgs(line));
        // The line's own code is added in front of the listed ones, so a code the office no longer
        // lists can still be seen and kept.
        QCOMPARE(itemLabels(dialog.vatList()), QStringList({label, dialogN("Normal 23%"), dialogN("Intermédia 13%")}));
        // Only the label is made up; the selected value remains the line's code.
        QCOMPARE(dialog.vatList()->value().toString(), dialogN("X1"));
        QVERIFY(!dialog.vatList()->searchable());
    }

    // With a listed VAT code nothing is added. The unknown warehouse A9 is, but after the listed
    // ones and with a fixed label, while an unknown VAT code goes first. Its value stays "A9", so
    // saving does not change the warehouse.
    void listedVatCodeAndUnknownWarehouse()
    {
        DocumentLineDialog dialog(dialogArgs(dialogLine()));
        // "int" in another case would not be the listed code; "INT" is.
        QCOMPARE(itemLabels(dialog.vatList()), QStringList({dialogN("Normal 23%"), dialogN("Intermédia 13%")}));
        QCOMPARE(itemLabels(dialog.warehouseList()), QStringList({dialogN("Armazém principal"), dialogN("Sem descrição")}));
        QCOMPARE(dialog.warehouseList()->value().toString(), dialogN("A9"));
    }

    void backReturnsNothing()
    {
        QWidget host;
        host.show();
        QPointer<DocumentLineDialog> shown;
        // Two levels of optional: the outer one is filled when pickDocumentLine finishes, the
        // inner one holds the row, if there was one. With a single level, "still open" and "left
        // without saving" would look the same.
        auto picked = std::make_shared<std::optional<std::optional<Row>>>();
        // The lambda captures nothing and takes its arguments by value. A coroutine copies its
        // parameters into its frame but not the lambda's captures, so this keeps the shared result
        // alive until the task writes it.
        auto run = [](QWidget *context, std::shared_ptr<std::optional<std::optional<Row>>> out) -> QCoro::Task<void> {
            *out = co_await pickDocumentLine(context, dialogArgs(dialogLine()));
        };
        QCoro::Task<void> task = run(&host, picked);
        // The dialog is found as a child of the host. QPointer turns null if it is deleted, which
        // the later checks rely on.
        QTRY_VERIFY((shown = host.findChild<DocumentLineDialog *>()));
        // Any change will do; this one makes the line differ so that leaving asks first.
        QTest::keyClicks(shown->lineEdit(dialogN("Quantidade")), dialogN("9"));
        QTest::mouseClick(shown->backButton(), Qt::LeftButton);
        // A changed field is not dropped without a question; "Descartar" leaves with nothing.
        QVERIFY(answerUnsavedEdits(shown, "unsavedEditsDiscard"));
        QTRY_VERIFY(picked->has_value());
        QVERIFY(!picked->value().has_value());
    }

    // Esc leaves an untouched line at once; a changed one asks, and "Continuar a editar"
    // keeps the dialog with what was typed.
    void escapeAsksOnlyWhenAFieldChanged_data()
    {
        // An empty text sends no key at all, which gives the untouched case through the same
        // steps.
        QTest::addColumn<QString>("typed");
        QTest::newRow("nothing typed") << QString();
        QTest::newRow("price typed") << dialogN("5");
    }
    void escapeAsksOnlyWhenAFieldChanged()
    {
        QFETCH(QString, typed);
        QWidget host;
        host.show();
        QPointer<DocumentLineDialog> shown;
        auto picked = std::make_shared<std::optional<std::optional<Row>>>();
        auto run = [](QWidget *context, std::shared_ptr<std::optional<std::optional<Row>>> out) -> QCoro::Task<void> {
            *out = co_await pickDocumentLine(context, dialogArgs(dialogLine()));
        };
        QCoro::Task<void> task = run(&host, picked);
        QTRY_VERIFY((shown = host.findChild<DocumentLineDialog *>()));
        // Waits until the dialog is visible, because the key presses below are meant for a shown
        // window.
        QTRY_VERIFY(shown->isVisible());
        QLineEdit *price = shown->lineEdit(dialogN("Preco"));
        price->setFocus();
        QTest::keyClicks(price, typed);
        QTest::keyClick(price, Qt::Key_Escape);
        if (typed.isEmpty()) {
            QTRY_VERIFY(picked->has_value());
            QVERIFY(!picked->value().has_value());
            return;
        }
        QVERIFY(answerUnsavedEdits(shown, "unsavedEditsKeep"));
        // Staying open cannot be waited for as an event, so this gives a wrongly started close
        // some time to happen before the checks.
        QTest::qWait(20);
        // Tests the pointer first: had the dialog been deleted, calling isVisible() through it
        // would crash the test.
        QVERIFY(shown && shown->isVisible());
        QVERIFY(!picked->has_value());
        QCOMPARE(price->text(), dialogN("9,005")); // "9.00" shown with the user's decimal mark
        QTest::mouseClick(shown->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(picked->has_value());
        // An edited field goes back as its text, comma included, unlike an untouched one. "9,005"
        // passes because a price may have up to four decimals.
        QCOMPARE(picked->value()->value(dialogN("Preco")), dialogN("9,005"));
    }
};

// Supplies main() with the application object that widgets need. The .moc include after it is
// required because the Q_OBJECT class is declared in this .cpp and not in a header.
QTEST_MAIN(TestDocumentLineDialog)
#include "tst_document_line_dialog.moc"
