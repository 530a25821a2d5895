// The lines of an opened document on the sample back end: the product picker of the line
// creator, creating, changing and deleting lines, and the table that shows them.
#include "controls/delete_confirm_dialog.h"
#include "controls/search_pick_dialog.h"
#include "office/documents/editor/document_form_dialog.h"
#include "office/documents/editor/document_form_dialog_state.h"
#include "office/documents/editor/lines/document_line_buttons_delegate.h"
#include "office/documents/editor/lines/document_line_creator.h"
#include "office/documents/editor/lines/document_line_dialog.h"
#include "office/documents/editor/lines/document_lines_model.h"
#include "office/documents/editor/lines/document_lines_table.h"
#include "office/documents/editor/document_summary_box.h"
#include "office/documents/editor/document_text_input.h"
#include "platform/ui/field_sentence_line.h"
#include "platform/ui/snack_bar.h"

#include "await_task.h"
#include "document_editor_fixture.h"
#include "model_tester.h"
#include "office_backend_fixture.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace {
// Literals are decoded as UTF-8, so accented captions such as "Preço" or "Café expresso" compare
// equal to what the editor shows.
QString linesN(const char *text)
{
    return QString::fromUtf8(text);
}

Row linesFieldsOf(const FakeBackend::Request &request)
{
    return OfficeBackendFixture::requestFields(request);
}
} // namespace

// Each test starts from a fresh fixture made in init() and opens its own editor through
// openDocument() or openInvoice(). The finder helpers search below m_editor, so they need an
// editor to be open. Most tests act on the widgets with keys and clicks, then check three things:
// the shared form state, the requests the back end received and what is on screen.
class TestDocumentLinesEditor : public QObject
{
    Q_OBJECT

private:
    // The editor holds callbacks obtained from this fixture, so the fixture has to outlive it.
    // Members are destroyed in reverse order of declaration, so m_editor must stay declared after
    // m_fx.
    std::unique_ptr<DocumentEditorFixture> m_fx;
    std::unique_ptr<DocumentFormDialog> m_editor;

    // Document `number` reread and with its value lists.
    DocumentFormDialog *openDocument(const QString &number, int width = 1300, int height = 900)
    {
        // Assigning here destroys an editor that was still open. That makes pointers a test took
        // from it, such as its state or its table, invalid.
        m_editor = std::make_unique<DocumentFormDialog>(m_fx->openedRow(number), false, m_fx->callbacks());
        // The tester is attached before the editor is shown and its data awaited, so the model
        // changes of the first load are watched as well as those a test causes.
        attachModelTester(table()->model());
        m_editor->resize(width, height);
        m_editor->show();
        DocumentFormDialogState *state = m_editor->state();
        // An opened row may show before its lines have been read. The wait therefore asks for the
        // value lists and for a line identifier, which edits and deletes depend on. If the wait
        // runs out the caller gets null, which is why the tests wrap the call in QVERIFY.
        if (!KivoTest::waitFor([state] {
                return state->lookups().loaded() && !state->lines().isEmpty()
                    && !state->lines().constFirst().value(linesN("Numero_Linha_Documento")).isEmpty();
            })) {
            return nullptr;
        }
        // Requests made while opening are dropped, so sent() and the fixture's list of actions
        // count only what the test itself sets off. A test that writes to the back end before
        // opening relies on this too.
        m_fx->backend.clearRequests();
        return m_editor.get();
    }

    // The open three-line invoice of the sample.
    DocumentFormDialog *openInvoice(int width = 1300, int height = 900)
    {
        return openDocument(m_fx->openInvoice(), width, height);
    }

    QString shownTotal() const { return m_editor->summaryBox()->shown(linesN("Total")); }

    DocumentLineCreator *creator() const { return m_editor->findChild<DocumentLineCreator *>(); }
    DocumentLinesTable *table() const { return m_editor->findChild<DocumentLinesTable *>(); }
    // Null means that no picker exists under the editor. Tests use it both ways: to prove that
    // none was opened, and to wait until a finished one has been destroyed.
    SearchPickDialog *picker() const { return m_editor->findChild<SearchPickDialog *>(); }
    DocumentLineDialog *lineDialog() const { return m_editor->findChild<DocumentLineDialog *>(); }
    QLineEdit *edit(const char *field) const { return m_editor->findChild<QLineEdit *>(linesN("edit_") + linesN(field)); }

    int sent(const char *action) const { return int(m_fx->backend.requestsFor(linesN(action)).size()); }

    // Gives the index of the first line with this reference, or -1 if there is none. The index is
    // also used as the table row for clickButton(), so it holds only while the table shows the
    // lines in the order of the state, and only until the lines change.
    int rowOf(const QString &reference) const
    {
        const Rows &lines = m_editor->state()->lines();
        for (int i = 0; i < lines.size(); ++i) {
            if (lines.at(i).value(linesN("Referencia")) == reference) {
                return i;
            }
        }
        return -1;
    }

    // The click goes to the viewport, at the centre of the rectangle the delegate computes for the
    // button inside the cell. visualRect() is in viewport coordinates, so the cell must be
    // scrolled into view for the click to land.
    void clickButton(int row, DocumentLineButtonsDelegate::Button button)
    {
        QTableView *view = table()->view();
        const QRect cell = view->visualRect(view->model()->index(row, DocumentLinesModel::buttons));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, DocumentLineButtonsDelegate::buttonRect(cell, button).center());
    }

    // Texts are typed key by key, so the creator sees them as a user's input. Each field is
    // cleared first because keyClicks() adds to what is there: with a preset quantity of "1",
    // typing "2,5" would give "12,5". An empty argument leaves its field empty.
    void fillCreator(const char *product, const char *quantity, const char *price, const char *discount = "")
    {
        // Each std::pair deduces to two const char pointers, whatever the length of the literal.
        // The braced list needs that single element type to compile.
        for (const auto &[field, text] : {std::pair{"LinhaProduto", product}, std::pair{"LinhaQuantidade", quantity},
                                          std::pair{"LinhaPreco", price}, std::pair{"LinhaDesconto", discount}}) {
            QLineEdit *line = edit(field);
            line->clear();
            QTest::keyClicks(line, linesN(text));
        }
        // Typing the product starts the picker's wait; these tests do not want the picker.
        creator()->searchTimer()->stop();
    }

private:
    // Answers the question asked before a line is deleted.
    bool answerLineDelete(bool yes)
    {
        DeleteConfirmDialog *confirm = nullptr;
        // Looks for a question that is visible, because one answered earlier in the same test may
        // still exist as a hidden child. Deleting after a cancelled attempt calls this helper
        // twice. If no question appears in time the result is false and nothing is clicked.
        if (!KivoTest::waitFor([&] {
                const QList<DeleteConfirmDialog *> open = m_editor->window()->findChildren<DeleteConfirmDialog *>();
                for (DeleteConfirmDialog *dialog : open) {
                    if (dialog->isVisible()) {
                        confirm = dialog;
                    }
                }
                return confirm != nullptr;
            })) {
            return false;
        }
        (yes ? confirm->deleteButton() : confirm->cancelButton())->click();
        return true;
    }

private Q_SLOTS:
    // Qt Test runs this once, before the first init(), so the test authority is already trusted
    // when the first fixture is built.
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    void init() { m_fx = std::make_unique<DocumentEditorFixture>(); }
    void cleanup()
    {
        // The editor goes first because it still holds the fixture's callbacks. A test may already
        // have reset it, and resetting an empty pointer does nothing.
        m_editor.reset();
        m_fx.reset();
    }

    void typingOpensThePickerAfterAPause()
    {
        QVERIFY(openInvoice());
        QLineEdit *product = edit("LinhaProduto");
        QTimer *timer = creator()->searchTimer();
        // Two characters must not start the wait; the third one, typed next, must.
        QTest::keyClicks(product, linesN("CA"));
        QVERIFY(!timer->isActive());
        QTest::keyClicks(product, linesN("F"));
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 300);
        // A further key before the pause ends starts the wait again.
        QTRY_VERIFY(timer->remainingTime() < 200);
        QVERIFY(!picker());
        QTest::keyClicks(product, linesN("0"));
        // Measured from the last key, the picker may come no sooner than the 300 ms wait less its
        // 5 % tolerance: 300 − 15 = 285.
        QElapsedTimer sinceLastKey;
        sinceLastKey.start();
        // Before the fourth key less than 200 ms were left. More than 250 now can only mean that
        // the key started the full 300 ms again.
        QVERIFY(timer->remainingTime() > 250);
        QTRY_VERIFY(picker());
        // The pause is a coarse timer, which may end up to 5 % early.
        QVERIFY(sinceLastKey.elapsed() >= 285);
        SearchPickDialog *dialog = picker();
        QCOMPARE(dialog->searchField()->text(), linesN("CAF0"));
        // Already searching the typed text: the cafetaria's articles.
        QTRY_VERIFY(!dialog->rows().isEmpty());
        QCOMPARE(linesFieldsOf(m_fx->backend.requestsFor(linesN("Catalog.Query")).constLast()).value(linesN("Query")), linesN("CAF0"));
        // The rows are copied, so the iterator found below stays valid even if the dialog replaces
        // its own rows. It is checked against the end before it is dereferenced.
        const Rows found = dialog->rows();
        const auto expresso = std::find_if(found.cbegin(), found.cend(),
                                           [](const Row &row) { return row.value(linesN("Referencia")) == u"CAF001"; });
        QVERIFY(expresso != found.cend());
        // Counted just before the pick and compared once the picker is gone. Writing CAF001 into
        // the product field must not count as typing and search again.
        const int searches = sent("Catalog.Query");
        // Finishes the dialog with the chosen row directly, without going through its list. The
        // creator is then expected to fill the product, description, price and VAT code from that
        // row, with the price in the comma form a user would type.
        dialog->finishWith(*expresso);
        DocumentFormDialogState *state = m_editor->state();
        QTRY_COMPARE(state->field(linesN("LinhaProduto")), linesN("CAF001"));
        QCOMPARE(state->field(linesN("LinhaDescricao")), linesN("Café expresso"));
        QCOMPARE(state->field(linesN("LinhaPreco")), linesN("0,80"));
        QCOMPARE(state->field(linesN("LinhaIVA")), linesN("INT"));
        QCOMPARE(product->text(), linesN("CAF001"));
        // The pick is not typing: no new wait, no new search.
        QVERIFY(!timer->isActive());
        QTRY_VERIFY(!picker());
        QCOMPARE(sent("Catalog.Query"), searches);
    }

    void searchButtonNeedsThreeCharacters()
    {
        QVERIFY(openInvoice());
        // Two characters are one too few for the button as well. Unlike the typing pause, which
        // stays silent, the button has to answer with a message.
        QTest::keyClicks(edit("LinhaProduto"), linesN("ab"));
        QVERIFY(!creator()->searchTimer()->isActive());
        QTest::mouseClick(creator()->searchButton(), Qt::LeftButton);
        QCOMPARE(SnackBar::currentText(m_editor.get()), linesN("Digite pelo menos 3 caracteres."));
        QVERIFY(!picker());
        QCOMPARE(sent("Catalog.Query"), 0);
    }

    // A refused line says why under the creator, in a room kept for it (nothing below moves and
    // no sentence is cut), not in the editor's top line; nothing is sent and the texts stay.
    void invalidLineIsNotSent_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QStringList>("sentences");
        // Quantity and discount are empty here too, yet only the price is reported: an empty
        // quantity or discount raises no sentence of its own.
        QTest::newRow("no price") << linesN("CAF001") << QString() << QString() << QString()
                                  << QStringList{linesN("Preço: Obrigatório")};
        QTest::newRow("no product") << QString() << linesN("1") << linesN("2") << QString()
                                    << QStringList{linesN("Selecione um produto/serviço.")};
        // Each field breaks a different rule: a zero quantity, a price that is not a number and a
        // discount above 100. The sentences are expected in the order quantity, price, discount.
        QTest::newRow("three amounts") << linesN("CAF001") << linesN("0") << linesN("abc") << linesN("120")
                                       << QStringList{linesN("Quantidade: O valor não pode ser zero."),
                                                      linesN("Preço: Até 10 algarismos e 4 decimais."),
                                                      linesN("Desconto: A percentagem vai de 0 a 100.")};
    }
    void invalidLineIsNotSent()
    {
        QFETCH(QString, product);
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(QString, discount);
        QFETCH(QStringList, sentences);
        QVERIFY(openInvoice());
        // The temporary byte arrays live until the end of this full expression, so the pointers
        // stay valid throughout the call. Do not store them in variables before it.
        fillCreator(product.toUtf8().constData(), quantity.toUtf8().constData(), price.toUtf8().constData(),
                    discount.toUtf8().constData());
        // The room for sentences must have its height before the refusal, or the comparison
        // further down would prove nothing. The wait lets the first layout finish.
        QTRY_VERIFY(creator()->sentenceLine()->height() > 0);
        const int roomBefore = creator()->sentenceLine()->height();
        const QPoint tableBefore = table()->mapTo(m_editor.get(), QPoint());
        QTest::mouseClick(creator()->createButton(), Qt::LeftButton);
        // Splitting an empty text gives a list with one empty string, so a line that was wrongly
        // accepted fails here as well.
        QCOMPARE(creator()->sentence().split(QLatin1Char('\n')), sentences);
        QVERIFY(!creator()->sentenceLine()->isCut());
        QCOMPARE(creator()->sentenceLine()->height(), roomBefore);
        QCOMPARE(table()->mapTo(m_editor.get(), QPoint()), tableBefore);
        QCOMPARE(m_editor->errorLines(), QStringList());
        QCOMPARE(sent("Document.Line.Create"), 0);
        QVERIFY(!m_editor->state()->busy());
        QCOMPARE(m_editor->state()->field(linesN("LinhaProduto")), product);
    }

    // Each sentence goes once its field is corrected; a field still wrong keeps saying why.
    void correctedFieldsClearTheirSentences()
    {
        QVERIFY(openInvoice());
        fillCreator("CAF001", "0", "", "120");
        QTest::mouseClick(creator()->createButton(), Qt::LeftButton);
        // Two line breaks mean three sentences, one each for quantity, price and discount.
        QCOMPARE(creator()->sentence().count(QLatin1Char('\n')), 2);
        QTest::keyClicks(edit("LinhaPreco"), linesN("2,50"));
        QCOMPARE(creator()->sentence(), linesN("Quantidade: O valor não pode ser zero.\n"
                                               "Desconto: A percentagem vai de 0 a 100."));
        // The cursor is moved to the end without selecting, so the "0" is appended and "120"
        // becomes "1200". The field has changed but is still above 100, so its sentence has to
        // stay.
        edit("LinhaDesconto")->end(false);
        QTest::keyClicks(edit("LinhaDesconto"), linesN("0"));
        QCOMPARE(edit("LinhaDesconto")->text(), linesN("1200"));
        QVERIFY2(creator()->sentence().contains(linesN("Desconto: ")), qPrintable(creator()->sentence()));
        // An emptied discount is valid, so once the quantity is 2 no sentence is left.
        edit("LinhaDesconto")->clear();
        edit("LinhaQuantidade")->clear();
        QTest::keyClicks(edit("LinhaQuantidade"), linesN("2"));
        QCOMPARE(creator()->sentence(), QString());
        QCOMPARE(sent("Document.Line.Create"), 0);

        // LIMPAR takes the sentences with the texts.
        edit("LinhaPreco")->clear();
        QTest::mouseClick(creator()->createButton(), Qt::LeftButton);
        QCOMPARE(creator()->sentence(), linesN("Preço: Obrigatório"));
        QTest::mouseClick(creator()->clearButton(), Qt::LeftButton);
        QCOMPARE(creator()->sentence(), QString());
    }

    void confirmedCreateIsReadBack()
    {
        QVERIFY(openInvoice());
        fillCreator("CAF001", "2,5", "0,80");
        DocumentFormDialogState *state = m_editor->state();
        // fillCreator() stops the picker, and a pick is what brings the VAT code along, so the
        // code is set by hand. The expected total depends on it.
        state->setField(linesN("LinhaIVA"), linesN("INT"));
        QVERIFY(state->hasUnsavedEdits());
        QTest::mouseClick(creator()->createButton(), Qt::LeftButton);
        // The fourth line alone does not show that the whole operation has ended, so the end of
        // the busy state is awaited as well before totals and fields are read.
        QTRY_COMPARE(state->lines().size(), 4);
        QTRY_VERIFY(!state->busy());
        // What was typed is now a line of the document: leaving it asks nothing.
        QVERIFY(!state->hasUnsavedEdits());
        const Row fields = linesFieldsOf(m_fx->backend.requestsFor(linesN("Document.Line.Create")).constFirst());
        // Amounts are typed with a decimal comma and sent with a point: "2,5" goes out as "2.5".
        QCOMPARE(fields.value(linesN("Quantidade")), linesN("2.5"));
        QCOMPARE(fields.value(linesN("Preco")), linesN("0.80"));
        QCOMPARE(fields.value(linesN("IVA")), linesN("INT"));
        // A new line has no identifier to send; the one checked further down comes back with the
        // lines that are read again. LinhaEAN is a field of the creator and must not leak into the
        // request.
        QVERIFY(!fields.contains(linesN("Numero_Linha_Documento")));
        QVERIFY(!fields.contains(linesN("LinhaEAN")));
        const Row added = state->lines().constLast();
        QCOMPARE(added.value(linesN("Referencia")), linesN("CAF001"));
        QCOMPARE(added.value(linesN("Descricao")), linesN("Café expresso"));
        QVERIFY(!added.value(linesN("Numero_Linha_Documento")).isEmpty());
        // 36.54 before; 2.5 × 0.80 = 2.00 at 13 %: 2.26 more.
        QCOMPARE(shownTotal(), linesN("38,80"));
        QCOMPARE(table()->view()->model()->rowCount(), 4);
        QCOMPARE(state->field(linesN("LinhaProduto")), QString());
        QCOMPARE(state->field(linesN("LinhaQuantidade")), linesN("1"));
        QVERIFY(m_editor->errorLines().isEmpty());

        // Another editor on the same document reads the line from the store.
        const QString number = state->field(linesN("Documento"));
        // The document number was copied out beforehand because the state is reached through the
        // editor that is destroyed here. Do not use `state` after this point.
        m_editor.reset();
        // A local editor, so it is destroyed when the test returns, before cleanup() drops the
        // fixture whose callbacks it uses.
        DocumentFormDialog again(m_fx->openedRow(number), false, m_fx->callbacks());
        QTRY_COMPARE(again.state()->lines().size(), 4);
        QCOMPARE(again.state()->lines().constLast().value(linesN("Referencia")), linesN("CAF001"));
    }

    void unconfirmedCreateKeepsTheCreator()
    {
        QVERIFY(openInvoice());
        // This replaces the sample's answer with one that reports error 0 but says nothing about a
        // created line. The editor must not take that as a confirmation.
        m_fx->backend.on(linesN("JQ"), linesN("Document.Line.Create"), [](const FakeBackend::Request &) {
            return OfficeBackendFixture::rowsReply({{{linesN("Erro"), linesN("0")}, {linesN("Documento"), linesN("9")}}});
        });
        fillCreator("CAF001", "1", "0,80");
        QTest::mouseClick(creator()->createButton(), Qt::LeftButton);
        QTRY_COMPARE(m_editor->errorLines(),
                     QStringList{linesN("A criação da linha não foi confirmada. Consulte as linhas antes de repetir.")});
        QTRY_VERIFY(!m_editor->state()->busy());
        QCOMPARE(m_editor->state()->field(linesN("LinhaProduto")), linesN("CAF001"));
        QCOMPARE(m_editor->state()->field(linesN("LinhaPreco")), linesN("0,80"));
        QVERIFY(m_editor->state()->hasUnsavedEdits());
        // Exactly one action: the create is neither repeated nor followed by a reading of the
        // lines. A silent retry could create the line twice.
        QCOMPARE(m_fx->actions(), QStringList{linesN("Document.Line.Create")});
        QCOMPARE(m_editor->state()->lines().size(), 3);
    }

    void deleteNeedsTheLineIdentifier()
    {
        QVERIFY(openInvoice());
        DocumentFormDialogState *state = m_editor->state();
        // The identifier is removed only from the editor's state; nothing is sent to the back end.
        // The question is still asked, and the refusal comes after the yes.
        state->update([](DocumentFormValues &values) { values.lines[0].remove(linesN("Numero_Linha_Documento")); });
        clickButton(0, DocumentLineButtonsDelegate::Button::remove);
        QVERIFY(answerLineDelete(true));
        QTRY_COMPARE(m_editor->errorLines(),
                     QStringList{linesN("Não é possível eliminar: falta o identificador Numero_Linha_Documento.")});
        QVERIFY(m_fx->actions().isEmpty());
        QCOMPARE(state->lines().size(), 3);
    }

    void deleteIsSentThenReadBack()
    {
        QVERIFY(openInvoice());
        DocumentFormDialogState *state = m_editor->state();
        const QString identifier = state->lines().at(1).value(linesN("Numero_Linha_Documento"));
        // Asked first: "Cancelar" keeps the line and sends nothing.
        clickButton(1, DocumentLineButtonsDelegate::Button::remove);
        QVERIFY(answerLineDelete(false));
        // Nothing is expected to happen, so there is no condition to wait for. The short pause
        // gives a wrongly sent request time to arrive.
        QTest::qWait(50);
        QVERIFY(m_fx->actions().isEmpty());
        QCOMPARE(state->lines().size(), 3);
        clickButton(1, DocumentLineButtonsDelegate::Button::remove);
        QVERIFY(answerLineDelete(true));
        QTRY_COMPARE(state->lines().size(), 2);
        const QStringList actions = m_fx->actions();
        QCOMPARE(actions.value(0), linesN("Document.Line.Delete"));
        // indexOf() gives -1 for an action that was not sent and 0 for the first one, so a result
        // above 0 proves that the reading took place and came after the delete.
        QVERIFY(actions.indexOf(linesN("Document.Line.Query")) > 0);
        QVERIFY(actions.indexOf(linesN("Document.Read")) > 0);
        const Row fields = linesFieldsOf(m_fx->backend.requestsFor(linesN("Document.Line.Delete")).constFirst());
        QCOMPARE(fields.value(linesN("Numero_Linha_Documento")), identifier);
        QCOMPARE(rowOf(linesN("PRA001")), -1);
        // The lines left are numbered again and the totals are the back end's: 36.54 − 20.34.
        QCOMPARE(state->lines().at(1).value(linesN("Linha")), linesN("2"));
        // The total is awaited separately because the lines may be replaced before the document's
        // totals have been read. The deleted line was 2 × 9.00 = 18.00, or 20.34 with 13 % VAT.
        QTRY_COMPARE(shownTotal(), linesN("16,20"));
    }

    void editWithoutArticleOpensNothing()
    {
        QVERIFY(openInvoice());
        // The article is read before the line dialog opens. A reply without rows must therefore
        // end in an error line and no dialog.
        m_fx->backend.on(linesN("JQ"), linesN("Catalog.Read"),
                         [](const FakeBackend::Request &) { return OfficeBackendFixture::rowsReply({}); });
        clickButton(0, DocumentLineButtonsDelegate::Button::edit);
        QTRY_COMPARE(m_editor->errorLines(), QStringList{linesN("O servidor não devolveu a ficha do artigo.")});
        QVERIFY(!lineDialog());
    }

    void descriptionLockFollowsTheArticle_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<bool>("locked");
        QTest::newRow("stock article") << linesN("BEB004") << true;
        QTest::newRow("dish made to order") << linesN("PRA001") << false;
        QTest::newRow("service") << linesN("DIV013") << false;
    }
    void descriptionLockFollowsTheArticle()
    {
        QFETCH(QString, reference);
        QFETCH(bool, locked);
        const QString number = m_fx->openInvoice();
        // The service line is written straight through the callbacks, before the editor opens, so
        // that all three references can be looked up in the same document.
        const Row service{{linesN("Documento"), number}, {linesN("Referencia"), linesN("DIV013")},
                          {linesN("Quantidade"), linesN("1")}, {linesN("Preco"), linesN("2.50")}, {linesN("IVA"), linesN("NOR")}};
        QVERIFY(awaitTask(m_fx->callbacks().execute(linesN("Document.Line.Create"), number, service)).ok());
        QVERIFY(openDocument(number));
        const int row = rowOf(reference);
        QVERIFY(row >= 0);
        clickButton(row, DocumentLineButtonsDelegate::Button::edit);
        QTRY_VERIFY(lineDialog());
        DocumentLineDialog *dialog = lineDialog();
        QCOMPARE(dialog->lineEdit(linesN("Descricao"))->isReadOnly(), locked);
        // Reference and article button are locked in all three cases: editing a line does not
        // change which article it is for.
        QVERIFY(dialog->lineEdit(linesN("Referencia"))->isReadOnly());
        QVERIFY(!dialog->articleButton()->isEnabled());
        QTest::mouseClick(dialog->backButton(), Qt::LeftButton);
        QTRY_VERIFY(!lineDialog());
        QCOMPARE(sent("Document.Line.Update"), 0);
    }

    void editedLineIsSentWithoutLotAndTotal()
    {
        QVERIFY(openInvoice());
        const int row = rowOf(linesN("PRA001"));
        clickButton(row, DocumentLineButtonsDelegate::Button::edit);
        QTRY_VERIFY(lineDialog());
        QLineEdit *quantity = lineDialog()->lineEdit(linesN("Quantidade"));
        // Without clearing, the typed "3" would be added to the quantity already there.
        quantity->clear();
        QTest::keyClicks(quantity, linesN("3"));
        QTest::mouseClick(lineDialog()->saveButton(), Qt::LeftButton);
        DocumentFormDialogState *state = m_editor->state();
        QTRY_COMPARE(sent("Document.Line.Update"), 1);
        QTRY_VERIFY(!state->busy());
        const Row fields = linesFieldsOf(m_fx->backend.requestsFor(linesN("Document.Line.Update")).constFirst());
        QVERIFY(!fields.contains(linesN("Lote")));
        QVERIFY(!fields.contains(linesN("Total_Linha")));
        QCOMPARE(fields.value(linesN("Quantidade")), linesN("3"));
        // The same row index is used after the update, so the lines read back must keep their
        // order.
        QCOMPARE(state->lines().at(row).value(linesN("Quantidade")), linesN("3"));
        // One more Bitoque at 9.00 + 13 %: 10.17 more than 36.54.
        QCOMPARE(shownTotal(), linesN("46,71"));
    }

    // The columns fit the editor: the description takes what is left, the buttons keep their
    // width and stay in sight, and nothing scrolls sideways (a laptop's 1366×768, the editor
    // beside the workspace's rail, a narrow window).
    void tableFitsTheEditor_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("1366x768") << 1366 << 768;
        QTest::newRow("beside the rail") << 1302 << 768;
        QTest::newRow("narrow") << 1000 << 700;
    }
    void tableFitsTheEditor()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QVERIFY(openInvoice(width, height));
        DocumentLinesTable *lines = table();
        QCOMPARE(lines->view()->model()->headerData(DocumentLineCells::product, Qt::Horizontal).toString(),
                 linesN("Qtd. × preço"));
        QCOMPARE(lines->view()->model()->index(0, DocumentLineCells::product).data().toString(), linesN("8,00"));
        QVERIFY(!lines->emptyText()->isVisible());
        QTableView *view = lines->view();
        QHeaderView *header = view->horizontalHeader();
        // The column widths settle only after the view has been laid out, so the match with the
        // viewport is awaited before the fixed positions are measured.
        QTRY_COMPARE(lines->tableWidth(), view->viewport()->width());
        QCOMPARE(view->horizontalScrollBar()->maximum(), 0);
        const int buttons = DocumentLinesModel::buttons;
        QCOMPARE(header->sectionSize(buttons), DocumentLineCells::fixedWidth(buttons));
        // Both edges are checked: a buttons column pushed off either side could not be clicked,
        // even if its width were right.
        QVERIFY(header->sectionViewportPosition(buttons) >= 0);
        QVERIFY(header->sectionViewportPosition(buttons) + header->sectionSize(buttons) <= view->viewport()->width());
        QVERIFY(header->sectionSize(DocumentLineCells::description) > header->sectionSize(DocumentLineCells::reference));
        // The bin of the first row is where a click lands on it.
        const QRect cell = view->visualRect(view->model()->index(0, buttons));
        const QRect bin = DocumentLineButtonsDelegate::buttonRect(cell, DocumentLineButtonsDelegate::Button::remove);
        QVERIFY(view->viewport()->rect().contains(bin));

        // The change is made in the state alone, and the checks follow without a wait: the table
        // must swap to its empty text during the update itself.
        m_editor->state()->update([](DocumentFormValues &values) { values.lines.clear(); });
        QVERIFY(lines->emptyText()->isVisible());
        QCOMPARE(lines->emptyText()->text(), linesN("Nenhuma linha criada."));
        QVERIFY(!lines->view()->isVisible());
    }

    void creatorCaptionsShareOneLine()
    {
        QVERIFY(openInvoice(1600));
        // Wide enough for one run: the checked inputs keep a sentence line and stand taller.
        QTRY_VERIFY(edit("LinhaEAN")->mapTo(creator(), QPoint()).y() == edit("LinhaPreco")->mapTo(creator(), QPoint()).y());
        // Gives the caption's top in the creator's coordinates, or -1 if the input or its label is
        // not found. Only direct children are searched, so a label nested deeper in the input is
        // not taken for the caption.
        const auto captionTop = [this](const char *field) {
            auto *input = creator()->findChild<QWidget *>(linesN("input_") + linesN(field));
            auto *caption = input ? input->findChild<QLabel *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
            return caption ? caption->mapTo(creator(), QPoint()).y() : -1;
        };
        const int top = captionTop("LinhaEAN");
        // Without this check, captions that are all absent would give -1 everywhere and pass as
        // aligned.
        QVERIFY(top >= 0);
        for (const char *field : {"LinhaProduto", "LinhaDescricao", "LinhaQuantidade", "LinhaPreco"}) {
            QVERIFY2(captionTop(field) == top, field);
        }
    }

    // Three refusals at widths where the inputs flow onto two runs: every sentence is read
    // whole, below the inputs and above the table, none of them hidden.
    void threeRefusalsShowWholeWhereverTheInputsFlow_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1000") << 1000;
        QTest::newRow("1100 (a 1366 screen with the drawer)") << 1100;
        QTest::newRow("1300") << 1300;
        QTest::newRow("1600") << 1600;
    }
    void threeRefusalsShowWholeWhereverTheInputsFlow()
    {
        QFETCH(int, width);
        QVERIFY(openInvoice(width, 768));
        // "1e0" and "nan" are texts that an ordinary conversion to double accepts, as 1 and as
        // not-a-number. The creator has to refuse both, which together with the discount of 150
        // makes three sentences.
        fillCreator("CAF001", "1e0", "nan", "150");
        QTest::mouseClick(creator()->createButton(), Qt::LeftButton);
        QCOMPARE(creator()->sentence().count(QLatin1Char('\n')), 2);
        // The new sentences have only posted a layout request. Delivering it now settles the
        // geometry before any rectangle is read.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        FieldSentenceLine *line = creator()->sentenceLine();
        QVERIFY(line->isVisible());
        QVERIFY(!line->isCut());
        const QRect sentence(line->mapTo(creator(), QPoint()), line->size());
        QVERIFY2(creator()->rect().contains(sentence), qPrintable(QStringLiteral("%1 in %2").arg(sentence.bottom()).arg(creator()->height())));
        // Only visible widgets exactly two levels below the creator are compared. The sentence
        // line, its ancestors and its own children are left out, since they overlap it by nature.
        for (QWidget *part : creator()->findChildren<QWidget *>()) {
            if (part == line || !part->isVisible() || part->isAncestorOf(line) || line->isAncestorOf(part)
                || part->parentWidget() == nullptr || part->parentWidget()->parentWidget() != creator()) {
                continue;
            }
            // Each flowed input or button ends above the sentence.
            const QRect at(part->mapTo(creator(), QPoint()), part->size());
            QVERIFY2(!at.intersects(sentence), qPrintable(part->objectName()));
        }
        QVERIFY(table()->mapTo(m_editor.get(), QPoint()).y() >= creator()->mapTo(m_editor.get(), QPoint()).y() + creator()->height());
    }

    void writesWaitWhileBusy()
    {
        QVERIFY(openInvoice());
        // Busy is set by hand, as if a request were still running. The creator's buttons must be
        // disabled, while clicks on the row's bin and edit buttons still reach the table and must
        // lead to no request.
        m_editor->state()->setBusy(true);
        QVERIFY(!creator()->createButton()->isEnabled());
        QVERIFY(!creator()->searchButton()->isEnabled());
        clickButton(0, DocumentLineButtonsDelegate::Button::remove);
        clickButton(0, DocumentLineButtonsDelegate::Button::edit);
        QCoreApplication::processEvents();
        QVERIFY(m_fx->actions().isEmpty());
    }
};

// Supplies main() with the application object that widgets need. The generated .moc file is
// included below because a class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_MAIN(TestDocumentLinesEditor)
#include "test_wait.h"
#include "tst_document_lines_editor.moc"
