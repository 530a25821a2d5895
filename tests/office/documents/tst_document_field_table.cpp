// Every field of a document that takes a date, a number or a text of limited length, with each
// kind of wrong value: typed into the real editor (its header, its line dialog) it is refused
// beside its field and nothing is sent; posted straight to the sample back end it is refused
// with the reason in words and nothing is stored.
#include "core/client/quenzor_service.h"
#include "core/errors/quenzor_exception.h"
#include "office/documents/editor/document_form_dialog_state.h"
#include "office/documents/editor/lines/document_line_dialog.h"
#include "office/documents/editor/sections/document_payments_section.h"
#include "office/documents/editor/document_text_input.h"
#include "office/documents/editor/document_top_tabs.h"

#include "await_task.h"
#include "document_editor_fixture.h"
#include "document_editor_window.h"
#include "sample_backend.h"
#include "typed_value.h"

#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

namespace {
// The expected sentences and names hold accents (Preço, não), so each literal is decoded as UTF-8
// explicitly; any other decoding would make contains() and QCOMPARE miss on the accented letters.
QString tableN(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

// Each test has a _data function with one row per wrong value, and runs the same two halves on it:
// first through the widgets, then through refusedByTheBackEnd(). The sentence column belongs to
// the first half and the reason column to the second, since the two sides may word the same
// refusal differently.
class TestDocumentFieldTable : public QObject
{
    Q_OBJECT

private:
    // Built anew by init() for each data row, so a value that was stored by mistake in one row
    // cannot disturb the next.
    std::unique_ptr<DocumentEditorFixture> m_fx;

    // Everything a write could have stored on document `number`.
    QString stored(const QString &number) const
    {
        QSqlQuery query(m_fx->sample->database());
        // Header and lines are joined into one string, so a single comparison covers both. A
        // document without lines ends in " : 0/": GROUP_CONCAT over no rows is NULL, and without
        // COALESCE that NULL would swallow the whole concatenation.
        query.prepare(tableN("SELECT (SELECT record || '|' || issued_on || '|' || due_on || '|' || changed_at FROM "
                             "office_documents WHERE id = :id) || ' : ' || (SELECT COUNT(*) || '/' || "
                             "COALESCE(GROUP_CONCAT(reference || description || quantity || price || discount), '') "
                             "FROM office_document_lines WHERE document = :id)"));
        query.bindValue(tableN(":id"), number);
        // A query has to be stepped with next() before value(0) can be read; one that fails to run
        // gives the word "unread" in place of a snapshot.
        return query.exec() && query.next() ? query.value(0).toString() : tableN("unread");
    }

    QString firstReference(const QString &number) const
    {
        // Takes the line with the lowest line_no, which gives the line test a reference the sample
        // already holds. The result is empty when the document has no lines, so the caller checks
        // it before use.
        QSqlQuery query(m_fx->sample->database());
        query.prepare(
            tableN("SELECT reference FROM office_document_lines WHERE document = ? ORDER BY line_no LIMIT 1"));
        query.addBindValue(number);
        return query.exec() && query.next() ? query.value(0).toString() : QString();
    }

    // Sends the write through the client service with no editor in between, so the editor's own
    // checks cannot be what stops it. A failed check in here leaves this helper and not the
    // calling test, which runs on to its next line with the row already marked as failed.
    void refusedByTheBackEnd(const QString &action, const QString &number, const Row &fields, const QString &reason)
    {
        const QString before = stored(number);
        const auto outcome = awaitTask(m_fx->service.execute(m_fx->session, action, number, 0, fields));
        QVERIFY2(!outcome.ok(), qPrintable(action));
        // A failure of another kind, such as a broken connection, would also make the outcome not
        // ok. Asking for this exception type separates a worded refusal from that, and the reason
        // is read from it afterwards.
        const std::optional<QuenzorException> refusal = outcome.errorAs<QuenzorException>();
        QVERIFY2(refusal, outcome.what().c_str());
        QVERIFY2(refusal->message().contains(reason), qPrintable(refusal->message()));
        QCOMPARE(stored(number), before);
    }

private Q_SLOTS:
    // Runs once, ahead of the first init(), so the trust is in place before any fixture is built.
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    void init() { m_fx = std::make_unique<DocumentEditorFixture>(); }
    // The windows and dialogs are locals of the tests, so they are already destroyed when the
    // fixture they were opened on goes.
    void cleanup() { m_fx.reset(); }

    void aWrongHeaderValueIsRefusedAtItsFieldAndByTheBackEnd_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("sentence"); // beside the field (a part of it)
        QTest::addColumn<QString>("reason");   // a part of the back end's refusal
        const QString noDay = tableN("Esta data não existe.");
        const QString notValid = tableN("não é válida");
        // Month 13 and 30 February are written in the right pattern but name no day, so they share
        // the sentence about a day that does not exist. Plain literals streamed into a QString
        // column are read as UTF-8 by QtTest.
        QTest::newRow("due month 13") << "Data_Vencimento" << "2026-13-45" << noDay << notValid;
        QTest::newRow("due 30 February") << "Data_Vencimento" << "2026-02-30" << noDay << notValid;
        // The first ten characters are a good date, so this row fails if a parser stops there and
        // ignores the rest. The field answers with the expected format, not with the missing-day
        // sentence.
        QTest::newRow("due with words after it") << "Data_Vencimento" << "2026-12-24 lixo"
                                                 << "Use uma data válida (aaaa-mm-dd)" << notValid;
        // A real day, refused for its order against the document date. The field's text has "a"
        // where the back end has "à", so the two columns cannot share one string.
        QTest::newRow("due before the document") << "Data_Vencimento" << "2000-01-01" << "não pode ser anterior a"
                                                 << "não pode ser anterior à data do documento";
        QTest::newRow("document date 30 February") << "Data" << "2026-02-30" << noDay << notValid;
        // One character over the limit: 2000 + 1 = 2001, and the sentence must name both numbers.
        // Both sides are expected to use the same words here.
        QTest::newRow("notes one over") << "Observacoes" << QString(2001, u'o')
                                        << "Escreva no máximo 2000 caracteres (tem 2001)."
                                        << "Escreva no máximo 2000 caracteres (tem 2001).";
        QTest::newRow("reference one over") << "Referencia" << QString(251, u'r')
                                            << "Escreva no máximo 250 caracteres (tem 251)."
                                            << "Escreva no máximo 250 caracteres (tem 251).";
    }

    void aWrongHeaderValueIsRefusedAtItsFieldAndByTheBackEnd()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, sentence);
        QFETCH(QString, reason);
        const QString number = m_fx->openInvoice();
        const QString before = stored(number);
        auto shown = DocumentEditorWindow::open(*m_fx, number);
        // The header is edited on the complementary view, which opens on its "Dados" tab.
        shown->state()->sections().setSelectedTab(DocumentTopTabs::complementKey);
        // The fields are looked up by object name below, so the main view has to be gone first or
        // a widget of the view being replaced could be found.
        QTRY_VERIFY(!shown->editor->findChild<QWidget *>(tableN("documentMainView")));
        // A click on a disabled button does nothing, so the test waits until Save can really start
        // the checks.
        QTRY_VERIFY(!shown->state()->busy() && shown->button("documentSave")->isEnabled());
        // Looked up as a plain QWidget because the fields of this table need not share one editor
        // class; typeValue() takes the widget as it is.
        auto *edit = shown->editor->view()->findChild<QWidget *>(tableN("edit_") + field);
        QVERIFY2(edit && edit->isEnabled(), qPrintable(field));
        QTRY_VERIFY(edit->isVisible()); // the view just built shows once laid out
        typeValue(edit, value);
        QTest::mouseClick(shown->button("documentSave"), Qt::LeftButton);

        auto *input = shown->editor->view()->findChild<DocumentTextInput *>(tableN("input_") + field);
        // The error is an optional: without one, the failure message prints "accepted", which
        // tells a value let through apart from one refused with other words.
        QVERIFY2(input->errorText() && input->errorText()->contains(sentence),
                 qPrintable(input->errorText().value_or(tableN("accepted"))));
        auto *under = input->findChild<QLabel *>(tableN("error_") + field);
        QVERIFY(under->isVisible());
        // The reason is also the accessible description of the edit, so a screen reader on the
        // field gets the text that is shown under it.
        QCOMPARE(edit->accessibleDescription(), under->text());
        QCOMPARE(input->text(), value); // kept for the clerk to mend
        QVERIFY(!shown->state()->busy());
        QCOMPARE(m_fx->sent(tableN("Document.Update")), 0);
        QCOMPARE(stored(number), before);

        // The row carries just the field under test, so the reason that comes back can be matched
        // to that field.
        refusedByTheBackEnd(tableN("Document.Update"), number, Row{{field, value}}, reason);
    }

    void aWrongLineValueIsRefusedAtItsFieldAndByTheBackEnd_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<QString>("reason");
        // These sentences state the shape of a number: how many digits may stand before and after
        // the decimal sign. Values that fit the shape but break another rule have sentences of
        // their own further down.
        const QString price = tableN("Até 10 algarismos e 4 decimais.");
        const QString quantity = tableN("Até 7 algarismos e 3 decimais.");
        const QString discount = tableN("Até 3 algarismos e 2 decimais.");
        const QString priceRefused = tableN("valor inválido em Preço");
        const QString quantityRefused = tableN("valor inválido em Quantidade");
        const QString discountRefused = tableN("valor inválido em Desconto");
        // A general floating-point parser would take 1e3 as 1000, and would take nan and inf as
        // well. These rows keep the field to plain digits with a sign and a decimal sign.
        QTest::newRow("price exponent") << "Preco" << "1e3" << price << priceRefused;
        QTest::newRow("price nan") << "Preco" << "nan" << price << priceRefused;
        QTest::newRow("price inf") << "Preco" << "inf" << price << priceRefused;
        QTest::newRow("price a sign alone") << "Preco" << "+" << price << priceRefused;
        QTest::newRow("price a comma alone") << "Preco" << "," << price << priceRefused;
        // Eleven whole digits against a limit of ten; the next row has five decimals against a
        // limit of four.
        QTest::newRow("price eleven whole digits") << "Preco" << "12345678901" << price << priceRefused;
        QTest::newRow("price five decimals") << "Preco" << "1,23456" << price << priceRefused;
        // One digit fits the shape, so -5 gets past that rule and is refused for its sign.
        QTest::newRow("price negative") << "Preco" << "-5" << "O valor não pode ser negativo." << "preço negativo";
        QTest::newRow("quantity four decimals") << "Quantidade" << "1,2345" << quantity << quantityRefused;
        QTest::newRow("quantity eight whole digits") << "Quantidade" << "12345678" << quantity << quantityRefused;
        // Written decimals are counted, trailing zeros included: 12,500 equals 12,5 but has three
        // decimals where two are allowed.
        QTest::newRow("discount 12,500") << "Desconto" << "12,500" << discount << discountRefused;
        // 150 has three whole digits and fits the shape, so this is the row that reaches the range
        // rule of 0 to 100.
        QTest::newRow("discount 150") << "Desconto" << "150" << "A percentagem vai de 0 a 100."
                                      << "desconto fora de 0 a 100";
        QTest::newRow("description one over") << "Descricao" << QString(251, u'd')
                                              << "Escreva no máximo 250 caracteres (tem 251)."
                                              << "Escreva no máximo 250 caracteres (tem 251).";
    }

    void aWrongLineValueIsRefusedAtItsFieldAndByTheBackEnd()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, sentence);
        QFETCH(QString, reason);
        const QString number = m_fx->openInvoice();
        const QString reference = firstReference(number);
        QVERIFY(!reference.isEmpty());
        // A line that is right in each field, so the value typed later is the one thing that can
        // be refused.
        const Row line{{tableN("Linha"), tableN("1")},   {tableN("Referencia"), reference},
                       {tableN("Descricao"), tableN("Peça")}, {tableN("Quantidade"), tableN("2")},
                       {tableN("Unidade"), tableN("UN")}, {tableN("Preco"), tableN("9.00")},
                       {tableN("Desconto"), tableN("0")}, {tableN("IVA"), tableN("NOR")}};
        DocumentLineDialogArgs args;
        args.line = line;
        args.vatCodes = {{tableN("NOR"), tableN("Normal 23%")}};
        // The dialog runs here without an editor behind it, so whether anything would be sent is
        // read from its result and from its staying open.
        DocumentLineDialog dialog(args);
        dialog.show();
        QLineEdit *edit = dialog.lineEdit(field);
        QVERIFY2(edit && !edit->isReadOnly(), qPrintable(field));
        typeValue(edit, value);
        QTest::mouseClick(dialog.findChild<QPushButton *>(tableN("lineSave")), Qt::LeftButton);

        QVERIFY2(dialog.errorText(field).contains(sentence), qPrintable(dialog.errorText(field)));
        auto *under = dialog.findChild<QLabel *>(tableN("lineError_") + field);
        QVERIFY(under->isVisible());
        QCOMPARE(under->parentWidget(), edit->parentWidget()); // beside its own field
        // The cast reads QDialog's own result(). Rejected is also the value before a dialog has
        // ended, so the visibility check that follows is what shows it is still open.
        QCOMPARE(static_cast<QDialog &>(dialog).result(), int(QDialog::Rejected)); // nothing goes back to be sent
        QVERIFY(dialog.isVisible());

        Row fields{{tableN("Referencia"), reference}, {tableN("Descricao"), tableN("Peça")},
                   {tableN("Quantidade"), tableN("2")},  {tableN("Preco"), tableN("9")},
                   {tableN("Desconto"), tableN("0")},    {tableN("IVA"), tableN("NOR")}};
        // insert() replaces the good value under the same key: for "price exponent", Preco goes
        // from 9 to 1e3 and the other five fields stay right.
        fields.insert(field, value);
        refusedByTheBackEnd(tableN("Document.Line.Create"), number, fields, reason);
    }

    void aWrongPaymentValueIsRefusedAtItsFieldAndByTheBackEnd_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<QString>("reason");
        const QString amount = tableN("Pagamento_Valor");
        const QString date = tableN("Pagamento_Data");
        const QString notANumber = tableN("Escreva um número, por exemplo 12,50.");
        const QString badAmount = tableN("O valor do pagamento não é válido");
        const QString badDate = tableN("A data do pagamento não é válida");
        // 12,500 is a readable number with one decimal too many, so it gets the sentence about
        // decimals; the rows after it cannot be read as plain numbers at all.
        QTest::newRow("amount three decimals") << amount << "12,500" << "Use no máximo 2 casas decimais." << badAmount;
        QTest::newRow("amount exponent") << amount << "1e3" << notANumber << badAmount;
        QTest::newRow("amount nan") << amount << "nan" << notANumber << badAmount;
        QTest::newRow("amount inf") << amount << "inf" << notANumber << badAmount;
        QTest::newRow("amount a sign alone") << amount << "+" << notANumber << badAmount;
        QTest::newRow("amount a comma alone") << amount << "," << notANumber << badAmount;
        // Twelve whole digits against a highest amount of 99999999999,99, which has eleven.
        QTest::newRow("amount twelve whole digits") << amount << "123456789012"
                                                    << "O valor não pode ser superior a 99999999999,99." << badAmount;
        QTest::newRow("date month 13") << date << "2026-13-45" << "Esta data não existe." << badDate;
        QTest::newRow("date 30 February") << date << "2026-02-30" << "Esta data não existe." << badDate;
        QTest::newRow("date with words after it") << date << "2026-12-24 lixo" << "Use uma data válida (aaaa-mm-dd)"
                                                  << badDate;
    }

    void aWrongPaymentValueIsRefusedAtItsFieldAndByTheBackEnd()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, sentence);
        QFETCH(QString, reason);
        const QString number = m_fx->openInvoice();
        // Payments are counted separately because stored() reads the header and the lines but not
        // the payments table.
        const QString payments = tableN("SELECT COUNT(*) FROM office_document_payments WHERE document = %1").arg(number);
        const auto paid = [this, &payments] {
            QSqlQuery query(m_fx->sample->database());
            // A failed query gives -1, which no COUNT(*) can return.
            return query.exec(payments) && query.next() ? query.value(0).toInt() : -1;
        };
        const int before = paid();
        auto shown = DocumentEditorWindow::open(*m_fx, number);
        DocumentPaymentsSection *section = shown->showPayments();
        QVERIFY(section);
        const Row valid{{tableN("Pagamento_Forma"), tableN("NU")},
                        {tableN("Pagamento_Data"), QDate::currentDate().toString(Qt::ISODate)},
                        {tableN("Pagamento_Valor"), tableN("5,00")}};
        shown->state()->setField(tableN("Pagamento_Forma"), tableN("NU"));
        // Both fields are typed on each run, the one under test with the wrong value and the other
        // with its good one. For "amount nan" the date gets today and the amount gets nan, so a
        // refusal cannot come from a field left blank.
        for (const QString &name : {tableN("Pagamento_Data"), tableN("Pagamento_Valor")}) {
            auto *edit = section->findChild<QLineEdit *>(tableN("edit_") + name);
            QVERIFY2(edit, qPrintable(name));
            typeValue(edit, name == field ? value : valid.value(name));
        }
        QTest::mouseClick(section->saveButton(), Qt::LeftButton);

        auto *under = section->findChild<QLabel *>(tableN("error_") + field);
        QVERIFY(under && under->isVisible());
        QVERIFY2(under->text().contains(sentence), qPrintable(under->text()));
        // Lets the event loop run, so that a request queued by the click would have gone out
        // before the count of zero is read.
        QTest::qWait(20);
        QCOMPARE(m_fx->sent(tableN("Document.Payment.Save")), 0);
        QCOMPARE(paid(), before);

        Row fields = valid;
        fields.insert(field, value);
        refusedByTheBackEnd(tableN("Document.Payment.Save"), number, fields, reason);
        // Counted again after the direct write, as the comparison inside refusedByTheBackEnd()
        // does not cover payments.
        QCOMPARE(paid(), before);
    }
};

// QTEST_MAIN supplies the application object that widgets need. The moc output is included below
// it because the Q_OBJECT class is declared in this .cpp and not in a header.
QTEST_MAIN(TestDocumentFieldTable)
#include "tst_document_field_table.moc"
