// The office row dialog of a customer's sub-record with callbacks of the test's own: locked
// fields, the checks before a save, dependent lists, the pickers, save and delete.
#include "controls/delete_confirm_dialog.h"
#include "controls/search_pick_dialog.h"
#include "controls/jq_value_list.h"
#include "core/errors/quenzor_exception.h"
#include "entities/office/entity_tab_picker.h"
#include "entities/office/jq_entity_tab_dialog.h"
#include "entities/office/jq_entity_tab_rules.h"
#include "platform/ui/snack_bar.h"
#include "platform/ui/unsaved_edits_guard.h"

#include "await_task.h"
#include "key_value_rows.h"
#include "unsaved_edits_answer.h"

#include <QCoroSignal>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace {

// Holds a dependent list's reply until the test opens it.
class TabDialogGate : public QObject
{
    Q_OBJECT
public:
    // The signal is not remembered: opened before a reply has begun to wait, the gate releases
    // nothing.
    void open() { Q_EMIT opened(); }
Q_SIGNALS:
    void opened();
};

// What the dialog's callbacks were asked, and what they answer.
struct TabDialogCalls
{
    // Rows that reached the save callback, recorded even when it then fails. A save stopped by the
    // dialog's own checks adds nothing.
    QList<Row> saved;
    int deletes = 0;
    // When set, both save and delete throw it, and go on doing so until it is cleared.
    std::optional<QuenzorException> failure;
    QStringList asked;
    // Filled when a list is asked for, so a key has no gate before that. Asking for the same key
    // again replaces its gate.
    QHash<QString, std::shared_ptr<TabDialogGate>> gates;
    // Read only after the gate has opened; a key without an entry answers with an empty list.
    QHash<QString, QList<LookupValue>> lists;
    QStringList searched;
    Rows found;
};

// The parameters are taken by value so that they live in the coroutine's own frame and not in the
// caller's.
QCoro::Task<void> tabDialogSave(std::shared_ptr<TabDialogCalls> calls, Row values)
{
    calls->saved.append(values);
    if (calls->failure) {
        // Thrown inside a coroutine, the exception is kept in the task and comes out where the
        // task is awaited, as a refused request would.
        throw *calls->failure;
    }
    // This is what makes the function a coroutine. Without it the throw above would leave the call
    // itself, before any task existed.
    co_return;
}

QCoro::Task<void> tabDialogDelete(std::shared_ptr<TabDialogCalls> calls)
{
    // Counted before the failure is thrown, so a refused delete can be told from one that was
    // never asked for.
    ++calls->deletes;
    if (calls->failure) {
        throw *calls->failure;
    }
    co_return;
}

// A QCoro task runs at once up to its first wait, so asked and gates are already filled when the
// dialog's call returns. The reply then hangs until a test opens the gate of that key.
QCoro::Task<QList<LookupValue>> tabDialogHeldList(std::shared_ptr<TabDialogCalls> calls, QString key)
{
    calls->asked.append(key);
    // The local pointer keeps the gate alive during the wait, even if a later request replaces its
    // entry in gates.
    auto gate = std::make_shared<TabDialogGate>();
    calls->gates.insert(key, gate);
    co_await qCoro(gate.get(), &TabDialogGate::opened);
    co_return calls->lists.value(key);
}

// Answers without waiting, and with the same rows whatever the text, so a test judges the search
// by what is recorded in searched.
QCoro::Task<Rows> tabDialogSearch(std::shared_ptr<TabDialogCalls> calls, QString text)
{
    calls->searched.append(text);
    Rows rows = calls->found; // a copy: the promise may move what it is handed
    co_return rows;
}

// Hands the outcome of run to a test that does not await it: out stays empty while the dialog is
// open, and holds false once it was left without a result.
QCoro::Task<void> tabDialogShown(QWidget *context, JqEntityTabDialogArgs args, std::shared_ptr<std::optional<bool>> out)
{
    *out = co_await JqEntityTabDialog::run(context, std::move(args));
}

// "A,B" gives the values A and B, labelled "A label" and "B label". Empty parts are skipped, so a
// blank text gives an empty list.
QList<LookupValue> tabDialogList(const QString &codes)
{
    QList<LookupValue> out;
    for (const QString &code : codes.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        out.append(LookupValue{code, code + QStringLiteral(" label")});
    }
    return out;
}

} // namespace

// Drives the dialog without a back end: args wires its callbacks to m_calls, which records what
// the dialog hands over and holds what it gets back. Some tests await save() directly, others show
// the dialog and use its buttons and keys. The latter wait with QTRY macros, because child dialogs
// and replies arrive through the event loop.
class TestJqEntityTabDialog : public QObject
{
    Q_OBJECT

private:
    // Shared with the callbacks. One still waiting when init installs a new record keeps the old
    // one alive and writes there, not into the next test's.
    std::shared_ptr<TabDialogCalls> m_calls;

    // The fields come as Name=value pairs joined by a bar. Both callbacks are wired here; lists,
    // searches and dependent lists are added by the tests that need them.
    JqEntityTabDialogArgs args(const QString &title, const QString &fields, const QStringList &locked = {})
    {
        JqEntityTabDialogArgs out;
        out.title = title;
        out.fields = keyValueRow(fields);
        out.lockedFields = locked;
        out.canDelete = true;
        // Data decides whether the row counts as stored: with a date it does, without Data or with
        // an empty one it is new.
        out.existing = !out.fields.value(QStringLiteral("Data")).isEmpty();
        auto calls = m_calls;
        // The lambdas only pass their captures on as arguments and are not coroutines themselves.
        // A coroutine lambda would read its captures from the lambda object, which may be gone
        // after the first wait.
        out.onSave = [calls](Row values) { return tabDialogSave(calls, std::move(values)); };
        out.onDelete = [calls] { return tabDialogDelete(calls); };
        return out;
    }
    // A wrong field name fails the test but returns only from this helper, so the caller runs on.
    // setText replaces the whole text and does not emit textEdited, so tests that depend on real
    // typing use key clicks instead.
    static void type(JqEntityTabDialog &dialog, const QString &field, const QString &text)
    {
        auto *line = qobject_cast<QLineEdit *>(dialog.control(field));
        QVERIFY2(line, qPrintable(field));
        line->setText(text);
    }

private Q_SLOTS:
    // A field's caption is a word, spelt as the till's customer editor spells it, never the
    // back end's field name.
    void fieldCaptionsAreWords_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("caption");
        QTest::newRow("number") << "Numero" << "Número";
        QTest::newRow("country") << "Pais" << "País";
        QTest::newRow("postal code") << "Codigo_Postal" << "Código postal";
        QTest::newRow("the editor's own word") << "Morada2" << "Complemento";
        // Without a caption of its own, a field shows its name with the underscore turned into a
        // space.
        QTest::newRow("a field no table names") << "Tipo_Contacto" << "Tipo Contacto";
    }
    void fieldCaptionsAreWords()
    {
        QFETCH(QString, field);
        QFETCH(QString, caption);
        QCOMPARE(JqEntityTabRules::label(field), caption);
    }

    // Runs before each data row, so the counts of saves and deletes start at zero.
    void init() { m_calls = std::make_shared<TabDialogCalls>(); }

    // The fields tested here are not among the locked ones passed in. The dialog locks them itself
    // when the row is stored, and leaves them open on a new one.
    void lockedOnStoredRows_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("data");
        QTest::addColumn<bool>("editable");
        QTest::newRow("stored variable") << "Variável" << "Variavel" << "2024-01-05" << false;
        QTest::newRow("new variable") << "Variável" << "Variavel" << "" << true;
        QTest::newRow("stored contact type") << "Forma de contacto" << "Tipo_Contacto" << "2024-01-05" << false;
        // A Data holding a single space must count as blank, so this row is still new and its type
        // can be chosen.
        QTest::newRow("new contact type") << "Forma de contacto" << "Tipo_Contacto" << " " << true;
    }
    void lockedOnStoredRows()
    {
        QFETCH(QString, title);
        QFETCH(QString, field);
        QFETCH(QString, data);
        QFETCH(bool, editable);
        JqEntityTabDialogArgs in = args(title, QStringLiteral("Entidade=C0001|") + field + QStringLiteral("=A|Data=") + data,
                                        {QStringLiteral("Entidade"), QStringLiteral("Data")});
        in.lookups.insert(field, tabDialogList(QStringLiteral("A,B")));
        JqEntityTabDialog dialog(std::move(in));
        auto *list = qobject_cast<JqValueList *>(dialog.control(field));
        QVERIFY(list);
        QCOMPARE(list->isEnabled(), editable);
        // The lock has to hold for a choice made from code too: on a stored row A stays, on a new
        // one B replaces it.
        dialog.choose(field, QStringLiteral("B"));
        QCOMPARE(dialog.text(field), editable ? QStringLiteral("B") : QStringLiteral("A"));
        // Data settles whether the row is stored, yet as a locked field it gets no control.
        QVERIFY(!dialog.control(QStringLiteral("Data")));
    }

    // The title selects which fields a save needs: Morada passes with a blank address, Contacto
    // does not without Nome. A name made of two spaces counts as missing, and so does a
    // ConfirmPassword that is not in the row at all.
    void requiredByTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("fields");
        QTest::addColumn<bool>("saved");
        QTest::newRow("contact without a name") << "Contacto" << "Entidade=C0001|Nome=  |Observacoes=x" << false;
        QTest::newRow("contact with a name") << "Contacto" << "Entidade=C0001|Nome=Rui" << true;
        QTest::newRow("model missing") << "Marca e Modelo" << "Marca=LUSA|Codigo_MM=" << false;
        QTest::newRow("variable without value") << "Variável" << "Variavel=HORARIO|Valor=" << false;
        QTest::newRow("access without confirmation") << "Acesso" << "User=rui|Nivel=8|Password=x" << false;
        QTest::newRow("file without contents") << "Ficheiro" << "Nome_Ficheiro=a.pdf|Conteudo=" << false;
        QTest::newRow("address needs nothing") << "Morada" << "Entidade=C0001|Morada=" << true;
    }
    void requiredByTitle()
    {
        QFETCH(QString, title);
        QFETCH(QString, fields);
        QFETCH(bool, saved);
        JqEntityTabDialog dialog(args(title, fields));
        // The task ends normally even when a check stops the save; the refusal is found in error()
        // and in the empty list of saved rows.
        QVERIFY(awaitTask(dialog.save()).ok());
        QCOMPARE(m_calls->saved.size(), saved ? 1 : 0);
        QCOMPARE(dialog.error().has_value(), !saved);
        if (!saved) {
            QCOMPARE(*dialog.error(), QStringLiteral("Preencha os campos e escolha um valor válido das listas."));
        }
    }

    void priceNumbers_data()
    {
        QTest::addColumn<QString>("typed"); // Inicio|Fim|Valor|Desconto
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("after");
        // Saving trims the numbers and turns a decimal comma into a point, and the fields then
        // show the result: " 99 " becomes 99 and 12,50 becomes 12.50.
        QTest::newRow("comma and spaces") << "1| 99 |12,50|0" << "" << "1|99|12.50|0";
        QTest::newRow("exponent and sign") << "1|99|1e3|-2.5" << "" << "1|99|1e3|-2.5";
        // The numbers are handled in order and the first bad one stops the rest. Inicio is already
        // trimmed to 3 when Fim fails, while Valor keeps its comma.
        QTest::newRow("letters in Fim") << " 3 |9x|12,50|0" << "Indique um número válido em Fim." << "3|9x|12,50|0";
        // Qt converts "inf" to a double without an error, so a successful conversion is not
        // enough; the number must be finite as well.
        QTest::newRow("infinity") << "1|99|inf|0" << "Indique um número válido em Valor." << "1|99|inf|0";
        // Missing fields are looked for before the numbers are read. The blank Desconto is
        // therefore reported instead of the abc in Fim, and the texts stay as typed.
        QTest::newRow("blank Desconto first") << "1|abc|5|  " << "Preencha os campos e escolha um valor válido das listas."
                                              << "1|abc|5|  ";
    }
    void priceNumbers()
    {
        QFETCH(QString, typed);
        QFETCH(QString, error);
        QFETCH(QString, after);
        // Same order as the parts of the typed column, which are matched to these names by
        // position.
        const QStringList numbers{QStringLiteral("Inicio"), QStringLiteral("Fim"), QStringLiteral("Valor"),
                                  QStringLiteral("Desconto")};
        JqEntityTabDialog dialog(args(QStringLiteral("Preço"),
                                      QStringLiteral("Entidade=C0001|Referencia=ECR-IP13|Descricao=Ecrã|Inicio=|Fim="
                                                     "|Valor=|Desconto=|Data="),
                                      {QStringLiteral("Entidade"), QStringLiteral("Descricao"), QStringLiteral("Data")}));
        const QStringList values = typed.split(QLatin1Char('|'));
        for (int i = 0; i < numbers.size(); ++i) {
            type(dialog, numbers.at(i), values.at(i));
        }
        QVERIFY(awaitTask(dialog.save()).ok());
        QCOMPARE(dialog.error().value_or(QString()), error);
        QStringList shown;
        for (const QString &number : numbers) {
            shown << dialog.text(number);
        }
        QCOMPARE(shown.join(QLatin1Char('|')), after);
        QCOMPARE(m_calls->saved.size(), error.isEmpty() ? 1 : 0);
        if (error.isEmpty()) {
            // The callback must receive the cleaned number and not the typed one; part 2 of the
            // expected text is Valor, 12.50 in the first row.
            QCOMPARE(m_calls->saved.constFirst().value(QStringLiteral("Valor")), after.split(QLatin1Char('|')).at(2));
        }
    }

    // Passwords are compared exactly as typed. Trimming them like the price numbers would let
    // "segredo" and "segredo " pass as equal.
    void passwordsDifferByTrailingSpace()
    {
        JqEntityTabDialog dialog(args(QStringLiteral("Acesso"),
                                      QStringLiteral("Entidade=C0001|User=rui|Nivel=8|Password=|ConfirmPassword=|Data="),
                                      {QStringLiteral("Entidade"), QStringLiteral("Data")}));
        QCOMPARE(qobject_cast<QLineEdit *>(dialog.control(QStringLiteral("Password")))->echoMode(), QLineEdit::Password);
        type(dialog, QStringLiteral("Password"), QStringLiteral("segredo"));
        type(dialog, QStringLiteral("ConfirmPassword"), QStringLiteral("segredo "));
        QVERIFY(awaitTask(dialog.save()).ok());
        QCOMPARE(dialog.error().value_or(QString()), QStringLiteral("As palavras-passe não coincidem."));
        QVERIFY(m_calls->saved.isEmpty());
        // The same dialog is used again after the refusal: correcting the one field must be enough
        // for the next save to go through.
        type(dialog, QStringLiteral("ConfirmPassword"), QStringLiteral("segredo"));
        QVERIFY(awaitTask(dialog.save()).ok());
        QCOMPARE(m_calls->saved.size(), 1);
        QCOMPARE(m_calls->saved.constFirst().value(QStringLiteral("ConfirmPassword")), QStringLiteral("segredo"));
    }

    // Two choices in a row: the first reply, arriving last, must not replace the second.
    void staleDependentReplyDropped_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("dependent");
        QTest::newRow("states of another country") << "Morada" << "Pais" << "Estado";
        QTest::newRow("models of another brand") << "Marca e Modelo" << "Marca" << "Codigo_MM";
    }
    void staleDependentReplyDropped()
    {
        QFETCH(QString, title);
        QFETCH(QString, field);
        QFETCH(QString, dependent);
        // For the first row this gives "Pais=OLD|Estado=D0|Municipio=M0", so the lists below start
        // with a value chosen at all three levels.
        JqEntityTabDialogArgs in = args(title, field + QStringLiteral("=OLD|") + dependent + QStringLiteral("=D0|Municipio=M0"));
        in.lookups.insert(field, tabDialogList(QStringLiteral("OLD,FIRST,SECOND")));
        in.lookups.insert(dependent, tabDialogList(QStringLiteral("D0")));
        in.lookups.insert(QStringLiteral("Municipio"), tabDialogList(QStringLiteral("M0")));
        auto calls = m_calls;
        // Both callbacks share one held list keyed by the chosen code, so the same steps serve
        // countries and brands.
        in.addressStates = [calls](QString country) { return tabDialogHeldList(calls, std::move(country)); };
        in.brandModels = [calls](QString brand) { return tabDialogHeldList(calls, std::move(brand)); };
        m_calls->lists.insert(QStringLiteral("FIRST"), tabDialogList(QStringLiteral("F1,F2")));
        m_calls->lists.insert(QStringLiteral("SECOND"), tabDialogList(QStringLiteral("S1")));
        JqEntityTabDialog dialog(std::move(in));

        dialog.choose(field, QStringLiteral("FIRST"));
        // The dependent value and its list are emptied at once, while the reply is still held.
        // Otherwise D0 could be saved under FIRST, where it may not belong.
        QCOMPARE(dialog.text(dependent), QString());
        QVERIFY(dialog.list(dependent).isEmpty());
        // Municipio hangs below Estado, so a new country must empty it as well, although only the
        // states are asked for.
        if (field == u"Pais") {
            QCOMPARE(dialog.text(QStringLiteral("Municipio")), QString());
            QVERIFY(dialog.list(QStringLiteral("Municipio")).isEmpty());
        }
        dialog.choose(field, QStringLiteral("SECOND"));
        // Both requests must be out before a gate is opened. It also guards the lines below, where
        // a key never asked for would give a null gate.
        QCOMPARE(m_calls->asked, (QStringList{QStringLiteral("FIRST"), QStringLiteral("SECOND")}));
        m_calls->gates.value(QStringLiteral("SECOND"))->open();
        QTRY_COMPARE(dialog.list(dependent), tabDialogList(QStringLiteral("S1")));
        m_calls->gates.value(QStringLiteral("FIRST"))->open();
        // Gives the late reply its chance to arrive; without this the last comparison could pass
        // merely because the reply had not been handled yet.
        QCoreApplication::processEvents();
        QCOMPARE(dialog.list(dependent), tabDialogList(QStringLiteral("S1")));
    }

    // A search starts by itself only after a pause in typing and with at least three characters:
    // "Me" starts no timer, "Mer" starts it and "Merc" starts it again.
    void relatedPickerWaitsForAPause()
    {
        JqEntityTabDialogArgs in = args(QStringLiteral("Relacionado"),
                                        QStringLiteral("Entidade=C0001|Relacionado=C0004|Original_Relacionado=C0004"
                                                       "|Descricao=Hotel Central|Observacoes=|Data=2024-02-01"),
                                        {QStringLiteral("Entidade"), QStringLiteral("Descricao"), QStringLiteral("Data"),
                                         QStringLiteral("Original_Relacionado")});
        auto calls = m_calls;
        in.relatedSearch = [calls](QString text) { return tabDialogSearch(calls, std::move(text)); };
        // The spaces around C0003 are deliberate: the code must arrive trimmed in Relacionado once
        // the row is picked.
        m_calls->found = {Row{{QStringLiteral("Entidade"), QStringLiteral(" C0003 ")},
                              {QStringLiteral("Nome"), QStringLiteral("Mercearia Sol")}}};
        JqEntityTabDialog dialog(std::move(in));
        dialog.show();
        EntityTabPicker *picker = dialog.relatedPicker();
        QVERIFY(picker);
        QCOMPARE(picker->text(), QStringLiteral("Hotel Central"));
        // Long enough to tell a restarted wait from one that simply ran on, which the checks
        // against 200 below depend on.
        picker->timer()->setInterval(400);
        picker->field()->clear();
        QTest::keyClicks(picker->field(), QStringLiteral("Me"));
        QCOMPARE(dialog.text(QStringLiteral("Relacionado")), QString()); // typing forgets the code
        QVERIFY(!picker->timer()->isActive());
        QTest::keyClick(picker->field(), 'r');
        QVERIFY(picker->timer()->isActive());
        // Typing goes on only when less than half of the 400 ms is left, so more than 200 after
        // the next key can come only from a restart.
        QTRY_VERIFY(picker->timer()->remainingTime() < 200);
        QTest::keyClick(picker->field(), 'c');
        QVERIFY(picker->timer()->remainingTime() > 200); // the fourth character restarted the wait
        QTRY_VERIFY(dialog.findChild<SearchPickDialog *>());
        auto *search = dialog.findChild<SearchPickDialog *>();
        // One search with the full text: the shorter "Mer" must not have been sent on its own.
        QTRY_COMPARE(m_calls->searched, QStringList{QStringLiteral("Merc")});
        QCOMPARE(search->searchField()->text(), QStringLiteral("Merc"));
        search->finishWith(m_calls->found.constFirst());
        QTRY_COMPARE(dialog.text(QStringLiteral("Relacionado")), QStringLiteral("C0003"));
        QCOMPARE(dialog.text(QStringLiteral("Descricao")), QStringLiteral("Mercearia Sol"));
        QCOMPARE(picker->text(), QStringLiteral("Mercearia Sol"));
        // Picking changes Relacionado and Descricao but not the original key, which still names
        // the stored row, C0004.
        QCOMPARE(dialog.text(QStringLiteral("Original_Relacionado")), QStringLiteral("C0004"));
        QVERIFY(!picker->searching());
    }

    // The search button must not get round the minimum length: two characters bring a message
    // instead of a search.
    void shortPickerTextSearchesNothing()
    {
        JqEntityTabDialogArgs in = args(QStringLiteral("Preço"), QStringLiteral("Referencia=|Descricao=|Data="));
        auto calls = m_calls;
        in.referenceSearch = [calls](QString text) { return tabDialogSearch(calls, std::move(text)); };
        JqEntityTabDialog dialog(std::move(in));
        dialog.show();
        QTest::keyClicks(dialog.referencePicker()->field(), QStringLiteral("EC"));
        QTest::mouseClick(dialog.referencePicker()->button(), Qt::LeftButton);
        // The message shows that the click has been dealt with, so the checks below that nothing
        // opened are not made too early.
        QTRY_COMPARE(SnackBar::currentText(&dialog), QStringLiteral("Digite pelo menos 3 caracteres."));
        QVERIFY(!dialog.findChild<SearchPickDialog *>());
        QVERIFY(m_calls->searched.isEmpty());
    }

    void deleteAsksFirst()
    {
        JqEntityTabDialog dialog(args(QStringLiteral("Variável"), QStringLiteral("Variavel=CANAL|Valor=Loja|Data=2024-01-05")));
        dialog.show();
        QTest::mouseClick(dialog.deleteButton(), Qt::LeftButton);
        // The confirmation does not block the click that opens it, so the test waits for it to
        // appear and then presses its buttons.
        QTRY_VERIFY(dialog.findChild<DeleteConfirmDialog *>());
        auto *confirm = dialog.findChild<DeleteConfirmDialog *>();
        QCOMPARE(confirm->windowTitle(), QStringLiteral("Eliminar registo?"));
        // The question names the record by the dialog's title in lower case: Variável becomes
        // variável.
        QCOMPARE(confirm->findChild<QLabel *>(QStringLiteral("deleteConfirmText"))->text(),
                 QStringLiteral("Confirma a eliminação de variável?"));
        QTest::mouseClick(confirm->cancelButton(), Qt::LeftButton);
        // From here confirm must not be used any more. The second round below looks up a new
        // confirmation dialog instead.
        QTRY_VERIFY(!dialog.findChild<DeleteConfirmDialog *>());
        QCOMPARE(m_calls->deletes, 0);
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.text(QStringLiteral("Valor")), QStringLiteral("Loja"));

        QTest::mouseClick(dialog.deleteButton(), Qt::LeftButton);
        QTRY_VERIFY(dialog.findChild<DeleteConfirmDialog *>());
        QTest::mouseClick(dialog.findChild<DeleteConfirmDialog *>()->deleteButton(), Qt::LeftButton);
        // A completed delete closes the row dialog as accepted, whereas the cancelled one above
        // left it open with its values.
        QTRY_COMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(m_calls->deletes, 1);
    }

    void failedDeleteShowsSnackBar()
    {
        m_calls->failure = QuenzorException(QStringLiteral("Registo de sistema."), QStringLiteral("SERVICE_ERROR"), true);
        JqEntityTabDialog dialog(args(QStringLiteral("Contacto"), QStringLiteral("Nome=Rui|Data=2024-01-05")));
        dialog.show();
        QTest::mouseClick(dialog.deleteButton(), Qt::LeftButton);
        QTRY_VERIFY(dialog.findChild<DeleteConfirmDialog *>());
        QTest::mouseClick(dialog.findChild<DeleteConfirmDialog *>()->deleteButton(), Qt::LeftButton);
        // Shows that the callback really ran, so the message that follows comes from its failure
        // and not from an earlier check.
        QTRY_COMPARE(m_calls->deletes, 1);
        QTRY_COMPARE(SnackBar::currentText(&dialog), QStringLiteral("Registo de sistema."));
        // After a refused delete the dialog must be usable again: still open, no longer busy, and
        // with the button ready for another try.
        QVERIFY(!dialog.isBusy());
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.deleteButton()->isEnabled());
    }

    void failedSaveKeepsValues()
    {
        m_calls->failure = QuenzorException(QStringLiteral("Nome repetido."), QStringLiteral("SERVICE_ERROR"), true);
        JqEntityTabDialog dialog(args(QStringLiteral("Contacto"),
                                      QStringLiteral("Entidade=C0001|Contacto=2|Nome=Rui|Observacoes=antes|Data=2024-01-05"),
                                      {QStringLiteral("Entidade"), QStringLiteral("Contacto"), QStringLiteral("Data")}));
        dialog.show();
        type(dialog, QStringLiteral("Nome"), QStringLiteral("Rui Costa"));
        QVERIFY(awaitTask(dialog.save()).ok());
        // A refusal from the callback ends up in error(), as a failed check does, and the awaited
        // save still finishes normally.
        QCOMPARE(dialog.error().value_or(QString()), QStringLiteral("Nome repetido."));
        // The typed name stays in the field; going back to the stored "Rui" would lose the
        // operator's work.
        QCOMPARE(dialog.text(QStringLiteral("Nome")), QStringLiteral("Rui Costa"));
        QVERIFY(!dialog.isBusy());
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.saveButton()->isEnabled());
        // The field has to accept typing again, or the refused name could not be corrected.
        QVERIFY(!qobject_cast<QLineEdit *>(dialog.control(QStringLiteral("Nome")))->isReadOnly());
    }

    // Blanks are never sent, so the server keeps what was there: the dialog says so.
    void emptiedStoredFieldSaysServerKeepsIt()
    {
        JqEntityTabDialog dialog(args(QStringLiteral("Morada"), QStringLiteral("Morada=Rua A|Localidade=Braga|Data=2024-01-05")));
        QCOMPARE(dialog.note(QStringLiteral("Localidade")), QString());
        // Spaces alone count as empty, as in the checks before a save, so the note appears
        // although the field holds two characters.
        type(dialog, QStringLiteral("Localidade"), QStringLiteral("  "));
        QCOMPARE(dialog.note(QStringLiteral("Localidade")), QStringLiteral("Campo vazio: o servidor mantém o valor anterior."));
        type(dialog, QStringLiteral("Localidade"), QStringLiteral("Porto"));
        QCOMPARE(dialog.note(QStringLiteral("Localidade")), QString());
    }

    // "Fechar", Esc and the window's close leave an untouched row at once. After a change they
    // ask "Descartar as alterações?": "Continuar a editar" keeps the dialog with what was
    // changed, "Descartar" leaves without a result and nothing is saved.
    void leavingAChangedRowAsksFirst_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("change");
        // Three ways of leaving times three kinds of change give nine rows, named for example
        // "Esc, typed".
        for (const char *way : {"Fechar", "Esc", "window close"}) {
            for (const char *change : {"none", "typed", "chosen"}) {
                QTest::newRow((QByteArray(way) + ", " + change).constData()) << QString::fromLatin1(way) << QString::fromLatin1(change);
            }
        }
    }
    void leavingAChangedRowAsksFirst()
    {
        QFETCH(QString, way);
        QFETCH(QString, change);
        JqEntityTabDialogArgs in = args(QStringLiteral("Morada"), QStringLiteral("Morada=Rua A|Pais=PT|Localidade=Braga"));
        in.lookups.insert(QStringLiteral("Pais"), tabDialogList(QStringLiteral("PT,ES")));
        QWidget host;
        host.show();
        auto result = std::make_shared<std::optional<bool>>();
        // Started without being awaited, so the test can work in the open dialog; result is filled
        // when the dialog has been left.
        QCoro::Task<void> task = tabDialogShown(&host, std::move(in), result);
        // Becomes null if the dialog is deleted, which is why the pointer is tested before
        // isVisible further down.
        QPointer<JqEntityTabDialog> shown;
        // The assignment inside the condition looks the dialog up again on each try, until it
        // exists as a child of host.
        QTRY_VERIFY((shown = host.findChild<JqEntityTabDialog *>()));
        QTRY_VERIFY(shown->isVisible());
        auto *street = qobject_cast<QLineEdit *>(shown->control(QStringLiteral("Morada")));
        QVERIFY(street);
        if (change == u"typed") {
            // The keys land at the end of the stored text, so "Rua A" becomes "Rua A, 12".
            QTest::keyClicks(street, QStringLiteral(", 12"));
        } else if (change == u"chosen") {
            shown->choose(QStringLiteral("Pais"), QStringLiteral("ES"));
        }
        QCOMPARE(shown->hasUnsavedEdits(), change != u"none");
        const auto leave = [&] {
            if (way == u"Fechar") {
                QTest::mouseClick(shown->closeButton(), Qt::LeftButton);
            } else if (way == u"Esc") {
                street->setFocus();
                // Sent to the field that has the focus and not to the dialog, as happens when the
                // operator presses Esc while typing.
                QTest::keyClick(street, Qt::Key_Escape);
            } else {
                shown->close();
            }
        };
        leave();
        if (change == u"none") {
            QTRY_VERIFY(result->has_value());
            // The first star opens the shared pointer and the second the optional: the result is
            // present and false.
            QVERIFY(!**result);
            return;
        }
        QVERIFY(answerUnsavedEdits(shown, "unsavedEditsKeep"));
        // A short wait, so that a dialog closing late in spite of the answer is caught by the
        // checks that follow.
        QTest::qWait(20);
        QVERIFY(shown && shown->isVisible());
        QVERIFY(!result->has_value());
        QCOMPARE(shown->text(QStringLiteral("Morada")), change == u"typed" ? QStringLiteral("Rua A, 12") : QStringLiteral("Rua A"));
        QCOMPARE(shown->text(QStringLiteral("Pais")), change == u"chosen" ? QStringLiteral("ES") : QStringLiteral("PT"));

        // Choosing to keep editing must not count as a permission to leave: the second attempt has
        // to ask again.
        leave();
        QVERIFY(answerUnsavedEdits(shown, "unsavedEditsDiscard"));
        QTRY_VERIFY(result->has_value());
        QVERIFY(!**result);
        QCOMPARE(m_calls->saved.size(), 0);
    }

    // A locked field without a control must still come back with the save. The spaces in " LP2 "
    // show that it is returned exactly, neither trimmed nor replaced when the model changes to
    // LP3.
    void hiddenFieldsComeBackUnchanged()
    {
        JqEntityTabDialogArgs in = args(QStringLiteral("Marca e Modelo"),
                                        QStringLiteral("Entidade=C0001|Marca=LUSA|Codigo_MM=LP2|Original_Codigo_MM= LP2 "
                                                       "|Observacoes=|Data=2024-11-05"),
                                        {QStringLiteral("Entidade"), QStringLiteral("Original_Codigo_MM"), QStringLiteral("Data")});
        in.lookups.insert(QStringLiteral("Marca"), tabDialogList(QStringLiteral("LUSA")));
        in.lookups.insert(QStringLiteral("Codigo_MM"), tabDialogList(QStringLiteral("LP2,LP3")));
        JqEntityTabDialog dialog(std::move(in));
        QVERIFY(!dialog.control(QStringLiteral("Original_Codigo_MM")));
        dialog.choose(QStringLiteral("Codigo_MM"), QStringLiteral("LP3"));
        QVERIFY(awaitTask(dialog.save()).ok());
        QCOMPARE(m_calls->saved.size(), 1);
        // The whole row is compared, so a field that was dropped, added or altered on the way
        // through the dialog fails here, blank Observacoes included.
        QCOMPARE(m_calls->saved.constFirst(),
                 keyValueRow(QStringLiteral("Entidade=C0001|Marca=LUSA|Codigo_MM=LP3|Original_Codigo_MM= LP2 "
                                            "|Observacoes=|Data=2024-11-05")));
    }
};

// Both QObject classes of this test are declared in a source file, so the moc include below has to
// stay or their meta-object code is missing.
QTEST_MAIN(TestJqEntityTabDialog)
#include "tst_jq_entity_tab_dialog.moc"
