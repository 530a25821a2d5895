// The complementary tabs that write, on the sample back end: instalments, the commands on the
// whole document, attachments, seals and payments. Replies are scripted only for faults.
#include "controls/jq_value_list.h"
#include "office/documents/editor/document_action_bar.h"
#include "office/documents/editor/sections/document_command_dialog.h"
#include "office/documents/editor/sections/document_commands_section.h"
#include "office/documents/editor/sections/document_complement_tabs.h"
#include "office/documents/editor/sections/document_complement_view.h"
#include "office/documents/editor/sections/document_complement_writes.h"
#include "office/shell/office_file_rules.h"
#include "office/documents/editor/sections/document_duplicata_section.h"
#include "office/documents/editor/sections/document_files_section.h"
#include "office/documents/editor/document_form_dialog.h"
#include "office/documents/editor/document_form_dialog_state.h"
#include "office/documents/editor/document_lookup_input.h"
#include "office/documents/editor/sections/document_payments_section.h"
#include "office/documents/editor/sections/document_seals_section.h"
#include "office/documents/editor/sections/document_section_model.h"
#include "office/documents/editor/document_top_tabs.h"
#include "platform/plugins/file_chooser.h"
#include "platform/ui/snack_bar.h"
#include "platform/ui/task_runner.h"

#include "document_editor_fixture.h"
#include "fake_plugins.h"
#include "model_tester.h"
#include "office_backend_fixture.h"

#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

#include <memory>

namespace {
// Decodes the literal as UTF-8, so accented Portuguese sentences compare equal to the text the
// widgets and the state give back.
QString writesN(const char *text)
{
    return QString::fromUtf8(text);
}

// The numbers are the button ids that opened() hands to view->tabs()->button(). They have to
// follow the ids of the complementary tabs; a changed id would make a test click another tab. The
// enum is unscoped so that its values pass as plain int.
enum WritesTab { writesDuplicates = 8, writesCommands = 11, writesFiles = 12, writesPayments = 13, writesSeals = 15 };
} // namespace

// Each test opens a real dialog on a document of the sample back end, acts through clicks and
// typed text, then checks three places: the requests the back end received, the state of the
// dialog, and what a section's model shows. Qt runs init() and cleanup() around every data row, so
// documents changed by one row are not seen by the next. A handler set with backend.on() replaces
// the sample's answer for that action, and is set before opened().
class TestDocumentComplementWrites : public QObject
{
    Q_OBJECT

private:
    // Made anew in init() and dropped in cleanup(). Dialogs hold callbacks from it, so a test
    // keeps its dialogs as locals, which are gone before cleanup() runs.
    std::unique_ptr<DocumentEditorFixture> m_fx;
    // Holds the scripted file chooser. A test sets nextOpen before it clicks the choose button,
    // since that is the answer the click receives.
    FakePlugins m_fakes;

    // Document `number` opened with every first read answered, on complementary tab `tab`.
    std::unique_ptr<DocumentFormDialog> opened(const QString &number, int tab)
    {
        auto dialog = std::make_unique<DocumentFormDialog>(m_fx->openedRow(number), false, m_fx->callbacks());
        DocumentFormDialogState *state = dialog->state();
        // Both spies exist before show(), so that no signal raised from then on is missed by the
        // count below.
        QSignalSpy sections(state, &DocumentFormDialogState::sectionChanged);
        QSignalSpy errors(state, &DocumentFormDialogState::errorsChanged);
        dialog->resize(1300, 900);
        dialog->show();
        // The number of answers to wait for: one for each section action and one more.
        const qsizetype reads = DocumentFormSections::sectionActions().size() + 1;
        // Errors count as answers too, so a test that scripts a failing read does not sit here
        // until the timeout. Running out of time only warns; the test goes on and fails at its own
        // checks.
        if (!KivoTest::waitFor([&] { return state->lookups().loaded() && sections.size() + errors.size() >= reads; })) {
            qWarning("the document was not read");
        }
        QTest::mouseClick(dialog->actionBar()->tabs()->tab(DocumentTopTabs::complementKey), Qt::LeftButton);
        // Asked for after the click on the top tab, because the cast expects the complementary
        // view to be the current one. A null result would crash on the next line.
        auto *view = qobject_cast<DocumentComplementView *>(dialog->view());
        QTest::mouseClick(view->tabs()->button(tab), Qt::LeftButton);
        // Attached before the test acts, so the model changes it causes happen under the testers.
        attachModelTesters<DocumentSectionModel>(dialog.get());
        // Comes last on purpose: the reads made while opening are dropped, so index 0 and the
        // sizes checked later refer to what the test itself caused.
        m_fx->backend.clearRequests();
        return dialog;
    }

    template <typename T>
    static T *child(QObject *parent, const QString &name = QString())
    {
        return parent->findChild<T *>(name);
    }

    // Reads the text the model shows, not the raw field values, so formatting such as decimal
    // commas is part of what gets compared.
    static QStringList columnTexts(const DocumentSectionModel *model, int column)
    {
        QStringList out;
        for (int row = 0; row < model->rowCount(); ++row) {
            out << model->text(row, column);
        }
        return out;
    }

    // The fields of the `index`th request of `action`, without the job's own elements.
    Row sentFields(const QString &action, int index = 0) const
    {
        Row fields = OfficeBackendFixture::requestFields(m_fx->backend.requestsFor(action).value(index));
        for (const char *envelope : {"Action", "Version", "Query", "Page"}) {
            fields.remove(writesN(envelope));
        }
        return fields;
    }

    // Empties the field and then sends one key event per character, so the edit reacts as it does
    // to a user. A missing field fails the test, but QVERIFY2 returns only from this helper and
    // the caller's next lines still run.
    static void type(QWidget *dialog, const char *field, const QString &text)
    {
        auto *edit = dialog->findChild<QLineEdit *>(writesN("edit_") + writesN(field));
        QVERIFY2(edit, field);
        edit->clear();
        QTest::keyClicks(edit, text);
    }

    // Clicks `button` and answers the question it asks, or dismisses it.
    static void answerQuestion(DocumentFormDialog *dialog, const QString &expectedTitle, bool confirm)
    {
        DocumentCommandDialog *question = nullptr;
        // The assignment sits inside the condition because QTRY_VERIFY evaluates it again on each
        // poll, and `question` then keeps the pointer that ended the wait.
        QTRY_VERIFY((question = dialog->findChild<DocumentCommandDialog *>()));
        QCOMPARE(question->windowTitle(), expectedTitle);
        QCOMPARE(question->findChild<QLabel *>(writesN("documentCommandText"))->text(),
                 writesN("Confirma a operação neste documento?"));
        if (confirm) {
            QTest::mouseClick(question->confirmButton(), Qt::LeftButton);
        } else {
            question->reject();
        }
    }

private Q_SLOTS:
    // Runs once, ahead of the first init(), so the test authority is accepted before any fixture
    // is built.
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    void init()
    {
        // Fixes the day the dialog takes as today, before the fixture and any dialog exist, so
        // that defaults drawn from it do not change with the calendar.
        DocumentFormDialogState::setTodayForTesting(QDate(2026, 3, 2));
        m_fakes = FakePlugins();
        m_fakes.install();
        m_fx = std::make_unique<DocumentEditorFixture>();
    }
    void cleanup()
    {
        // Runs after a failed test as well, so neither the fixture nor the fixed day leaks into
        // the next one.
        m_fx.reset();
        DocumentFormDialogState::setTodayForTesting(std::nullopt);
    }

    // Each row is a whole set of form values with the one sentence expected for it. Where several
    // values are wrong, the row fixes which message comes first, so reordering the checks would
    // break these rows.
    void duplicateChecksGiveTheFirstMessage_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("spacing");
        QTest::addColumn<QString>("protest");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        const QString quantity = writesN("Indique uma quantidade inteira entre 0 e 32767.");
        const QString date = writesN("Indique uma data de início válida (AAAA-MM-DD).");
        const QString minimum = writesN("Indique o valor total das duplicatas (mínimo 1,00).");
        QTest::newRow("all good") << "2" << "2026-03-02" << "15" << "4" << "20,00" << "";
        // The quantity is judged as typed: 2.0 is a whole number in value but is refused for its
        // decimal part.
        QTest::newRow("decimal quantity") << "2.0" << "2026-03-02" << "15" << "4" << "20,00" << quantity;
        QTest::newRow("negative quantity") << "-1" << "2026-03-02" << "15" << "4" << "20,00" << quantity;
        // One more than the highest quantity accepted, 32767.
        QTest::newRow("quantity too big") << "32768" << "2026-03-02" << "15" << "4" << "20,00" << quantity;
        // All the other values are wrong here too, yet the quantity is the one reported.
        QTest::newRow("bad quantity skips the rest") << "x" << "31/12/2025" << "0" << "-1" << "0" << quantity;
        // Quantity 0 asks for the instalments to be removed, so the start, spacing, protest and
        // value are not looked at, however wrong they are.
        QTest::newRow("zero skips the rest") << "0" << "31/12/2025" << "0" << "-1" << "abc" << "";
        QTest::newRow("spacing 0") << "2" << "2026-03-02" << "0" << "4" << "20,00"
                                   << writesN("Espaçamento dias: indique um inteiro entre 1 e 32767.");
        // Protest days may be 0 where spacing may not: -1 is refused here, and the row for 0 below
        // passes.
        QTest::newRow("protest -1") << "2" << "2026-03-02" << "15" << "-1" << "20,00"
                                    << writesN("Protesto dias: indique um inteiro entre 0 e 32767.");
        QTest::newRow("protest 0 passes") << "2" << "2026-03-02" << "15" << "0" << "20,00" << "";
        // A real calendar day, refused only because it is not written year first.
        QTest::newRow("day first date") << "2" << "31/12/2025" << "15" << "4" << "20,00" << date;
        // One cent under the minimum. The next row, with 1, shows that the limit itself is
        // accepted and needs no decimals.
        QTest::newRow("below one") << "2" << "2026-03-02" << "15" << "4" << "0,99" << minimum;
        QTest::newRow("exactly one") << "2" << "2026-03-02" << "15" << "4" << "1" << "";
        // One cent over the 40,00 that the test puts in Total.
        QTest::newRow("above the total") << "2" << "2026-03-02" << "15" << "4" << "40,01"
                                         << writesN("Indique um valor igual ou inferior ao total do documento.");
        // The dot is not taken as a thousands separator. Read as a number this would be far above
        // the 40,00 total, but it counts as 0 and so gets the message about the minimum.
        QTest::newRow("grouped thousands read as 0") << "2" << "2026-03-02" << "15" << "4" << "1.234,56" << minimum;
        // Both the date (month 13, day 45) and the value (under 1,00) are wrong; the date is
        // reported first.
        QTest::newRow("bad date and bad value") << "2" << "2026-13-45" << "15" << "4" << "0,5" << date;
    }

    void duplicateChecksGiveTheFirstMessage()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, start);
        QFETCH(QString, spacing);
        QFETCH(QString, protest);
        QFETCH(QString, value);
        QFETCH(QString, message);
        DocumentFormValues values;
        values.fields = Row{{"Total", "40,00"},
                            {"Duplicata_Quantidade", quantity},
                            {"Duplicata_Inicio", start},
                            {"Duplicata_Espacamento", spacing},
                            {"Duplicata_Protesto", protest},
                            {"Duplicata_Valor", value}};
        // The check returns nothing when all is well. value_or() turns that into an empty string,
        // so one text column can hold both outcomes.
        QCOMPARE(DocumentComplementWrites::duplicateCheck(values).value_or(QString()), message);
    }

    // A file's kind is the media type its name says, not "application/" and its ending.
    void fileTypeFollowsTheName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        // The ending is matched without regard to case.
        QTest::newRow("upper case") << "x.PDF" << "application/pdf";
        // Building the type from the ending would give application/png here, and application/txt
        // in the next row.
        QTest::newRow("a picture") << "planta.png" << "image/png";
        QTest::newRow("a text") << "condicoes.txt" << "text/plain";
        // With no ending to go by the type falls back to plain bytes; a name that stops at its
        // dot, in the next row, does the same.
        QTest::newRow("no dot") << "LEIAME" << "application/octet-stream";
        QTest::newRow("ends in a dot") << "notas." << "application/octet-stream";
    }

    void fileTypeFollowsTheName()
    {
        QFETCH(QString, name);
        QFETCH(QString, type);
        QCOMPARE(DocumentComplementWrites::fileType(name), type);
    }

    void paymentDescriptionIgnoresCase()
    {
        // Two codes differ only in case. Looking up "mb" has to give the first of them,
        // Multibanco, even though the second is spelled exactly like that. CH is not in the list
        // and gets the fallback text.
        const QList<LookupValue> methods{{"MB", "Multibanco"}, {"mb", "Repetido"}, {"NU", "Numerário"}};
        QCOMPARE(DocumentComplementWrites::paymentDescription(methods, writesN("mb")), writesN("Multibanco"));
        QCOMPARE(DocumentComplementWrites::paymentDescription(methods, writesN("Nu")), writesN("Numerário"));
        QCOMPARE(DocumentComplementWrites::paymentDescription(methods, writesN("CH")), writesN("Sem descrição"));
    }

    void generatingListsTheInstalmentsAndKeepsThem()
    {
        const QString number = m_fx->openInvoice();
        {
            // The inner scope destroys this dialog before the document is opened again, so the
            // second dialog cannot show anything kept in the first one's state.
            auto dialog = opened(number, writesDuplicates);
            auto *section = child<DocumentDuplicataSection>(dialog.get());
            QVERIFY(section);
            // The sample invoice comes with two instalments.
            QCOMPARE(section->model()->rowCount(), 2);
            // A failing check sends nothing.
            type(dialog.get(), "Duplicata_Valor", writesN("0,99"));
            QTest::mouseClick(section->createButton(), Qt::LeftButton);
            // Compared without waiting, because the check runs within the click itself.
            QCOMPARE(dialog->state()->error(), std::optional<QString>(writesN("Indique o valor total das duplicatas (mínimo 1,00).")));
            QVERIFY(m_fx->backend.requestsFor(writesN("Document.Duplicate.Create")).isEmpty());

            type(dialog.get(), "Duplicata_Quantidade", writesN("3"));
            type(dialog.get(), "Duplicata_Valor", writesN("10,00"));
            QTest::mouseClick(section->createButton(), Qt::LeftButton);
            QTRY_COMPARE(m_fx->backend.requestsFor(writesN("Document.Duplicate.Create")).size(), 1);
            // Taken only after the wait above has seen the request arrive.
            const Row sent = sentFields(writesN("Document.Duplicate.Create"));
            // The document comes first among the fields sent, ahead of the instalment values.
            QCOMPARE(sent.keys().value(0), writesN("Documento"));
            QCOMPARE(sent.value(writesN("Documento")), number);
            QCOMPARE(sent.value(writesN("Duplicata_Quantidade")), writesN("3"));
            QTRY_COMPARE(section->model()->rowCount(), 3);
            // The new rows can show before the command has finished, so the error is read only
            // once the state is idle; otherwise a late failure could be missed.
            QTRY_VERIFY(!dialog->state()->busy());
            QCOMPARE(dialog->state()->error(), std::nullopt);
            QCOMPARE(columnTexts(section->model(), 0), QStringList({"1", "2", "3"}));
            // 10,00 in three: the cents add up exactly.
            QCOMPARE(columnTexts(section->model(), 1), QStringList({"3,34", "3,33", "3,33"}));
            const QStringList due = columnTexts(section->model(), 2);
            // The start is read from the form, and spacing and protest are left at their defaults
            // of 15 and 4 days. With a start of 2026-03-02 the due dates would be 2026-03-02,
            // 2026-03-17 and 2026-04-01.
            const QDate first = QDate::fromString(dialog->state()->field(writesN("Duplicata_Inicio")), Qt::ISODate);
            QCOMPARE(due, QStringList({first.toString(Qt::ISODate), first.addDays(15).toString(Qt::ISODate),
                                       first.addDays(30).toString(Qt::ISODate)}));
            // The protest date counts from the instalment's own due date, which for the first one
            // is the start: 2026-03-02 would give 2026-03-06.
            QCOMPARE(columnTexts(section->model(), 3).value(0), first.addDays(4).toString(Qt::ISODate));
        }
        // A new dialog reads the document again, so three rows here mean the back end stored them.
        auto again = opened(number, writesDuplicates);
        QTRY_COMPARE(child<DocumentDuplicataSection>(again.get())->model()->rowCount(), 3);
    }

    // The start and the value are left unreadable to show that quantity 0 goes through to the back
    // end despite them.
    void zeroRemovesTheInstalmentsWithoutChecks()
    {
        auto dialog = opened(m_fx->openInvoice(), writesDuplicates);
        auto *section = child<DocumentDuplicataSection>(dialog.get());
        type(dialog.get(), "Duplicata_Quantidade", writesN("0"));
        type(dialog.get(), "Duplicata_Inicio", writesN("31/12/2025"));
        type(dialog.get(), "Duplicata_Valor", writesN("abc"));
        QTest::mouseClick(section->createButton(), Qt::LeftButton);
        QTRY_COMPARE(m_fx->backend.requestsFor(writesN("Document.Duplicate.Create")).size(), 1);
        QTRY_VERIFY(!dialog->state()->busy());
        QCOMPARE(dialog->state()->error(), std::nullopt);
        // The section holds no rows, yet the model shows one: a placeholder line. A rowCount() of
        // 1 therefore does not tell an empty list from a single instalment; the texts compared
        // below do.
        QVERIFY(dialog->state()->sections().section(writesN("Document.Duplicate.Query")).isEmpty());
        QCOMPARE(section->model()->rowCount(), 1);
        QStringList shown;
        for (int column = 0; column < 6; ++column) {
            shown << section->model()->text(0, column);
        }
        QCOMPARE(shown, QStringList({"Sem duplicatas", "—", "—", "—", "—", "—"}));
    }

    void unconfirmedQuantityFailsAndTheListIsReadAgain()
    {
        const QString number = m_fx->openInvoice();
        // The reply claims 3 were created while the form asks for 2. A well-formed reply is not
        // enough: the quantity has to match, or the command counts as unconfirmed.
        m_fx->backend.on(writesN("JQ"), writesN("Document.Duplicate.Create"), [number](const FakeBackend::Request &) {
            return OfficeBackendFixture::rowsReply({Row{{"Documento", number}, {"Quantidade_Criada", "3"}}});
        });
        auto dialog = opened(number, writesDuplicates);
        // Guards the premise of the test. If the form ever started with 3, the scripted reply
        // would confirm it and no error would come.
        QCOMPARE(dialog->state()->field(writesN("Duplicata_Quantidade")), writesN("2"));
        QTest::mouseClick(child<DocumentDuplicataSection>(dialog.get())->createButton(), Qt::LeftButton);
        QTRY_VERIFY(dialog->state()->error().has_value());
        QCOMPARE(*dialog->state()->error(),
                 writesN("O servidor não confirmou a alteração das duplicatas. Consulte a lista antes de repetir."));
        // The exact list, in order: one create, not repeated, then the query that reads the list
        // again. It is compared without a wait, so the query must already have arrived when the
        // error shows.
        QCOMPARE(m_fx->actions(), QStringList({"Document.Duplicate.Create", "Document.Duplicate.Query"}));
        QTRY_VERIFY(!dialog->state()->busy());
    }

    void copyLinesSendsAtOnceAndAddsTheLines()
    {
        const QString number = m_fx->openInvoice();
        // Looks in the sample data for a document whose lines can be copied. The form names the
        // source only by type, series and number, so the subquery keeps documents for which those
        // three are unique; with a duplicate, the expected line count could belong to the other
        // one. ORDER BY id makes the choice the same on every run.
        QSqlQuery source(m_fx->sample->database());
        source.prepare(writesN("SELECT document_type, series, number, line_count FROM office_documents WHERE company = ? "
                               "AND side = 'C' AND line_count > 0 AND pos_document IS NULL AND id <> ? AND (SELECT COUNT(*) FROM office_documents o "
                               "WHERE o.company = office_documents.company AND o.side = 'C' AND o.document_type = "
                               "office_documents.document_type AND o.series = office_documents.series AND o.number = "
                               "office_documents.number) = 1 ORDER BY id LIMIT 1"));
        // The placeholders are positional: first the company, then the open document, which must
        // not be its own source.
        source.addBindValue(m_fx->session.company);
        source.addBindValue(number);
        QVERIFY(source.exec() && source.next());
        auto dialog = opened(number, writesCommands);
        DocumentFormDialogState *state = dialog->state();
        // The copy adds to the lines already there, so the count before it is needed for the sum
        // checked below.
        const qsizetype before = state->lines().size();
        state->setField(writesN("ComandoTipoDocumentoCopiar"), source.value(0).toString());
        type(dialog.get(), "ComandoSerieCopiar", source.value(1).toString());
        type(dialog.get(), "ComandoNumeroCopiar", source.value(2).toString());
        auto *commands = child<DocumentCommandsSection>(dialog.get());
        QTest::mouseClick(commands->button(writesN("Document.Line.Copy")), Qt::LeftButton);
        QTRY_COMPARE(m_fx->backend.requestsFor(writesN("Document.Line.Copy")).size(), 1);
        // The request has arrived and there is no question on screen: this command does not ask
        // for confirmation.
        QVERIFY(!dialog->findChild<DocumentCommandDialog *>());
        QTRY_VERIFY(!state->busy());
        QVERIFY2(!state->error(), qPrintable(state->error().value_or(QString())));
        // Column 3 is the line_count of the source. An invoice with 2 lines that copies from one
        // with 3 would end with 5.
        QCOMPARE(state->lines().size(), before + source.value(3).toInt());
        QTRY_VERIFY(!state->busy());
        QCOMPARE(state->error(), std::nullopt);
    }

    void moveAndCopyNeedADestinationBeforeAsking_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("move") << "Document.Move";
        QTest::newRow("copy") << "Document.Copy";
    }

    // The missing destination is found before the question is asked, so the user does not confirm
    // something that cannot be done. Error, question and request are all checked right after the
    // click.
    void moveAndCopyNeedADestinationBeforeAsking()
    {
        QFETCH(QString, action);
        auto dialog = opened(m_fx->openInvoice(), writesCommands);
        QTest::mouseClick(child<DocumentCommandsSection>(dialog.get())->button(action), Qt::LeftButton);
        QCOMPARE(dialog->state()->error(), std::optional<QString>(writesN("Selecione a entidade de destino.")));
        QVERIFY(!dialog->findChild<DocumentCommandDialog *>());
        QVERIFY(m_fx->backend.requestsFor(action).isEmpty());
    }

    void dismissedQuestionSendsNothing_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("title");
        // Unlike moving and copying, duplicating asks its question even when no destination was
        // chosen.
        QTest::newRow("duplicate without destination") << "Document.Duplicate" << "Duplicar documento";
        QTest::newRow("delete lines") << "Document.Lines.Delete" << "Eliminar todas as linhas";
        QTest::newRow("discount") << "Document.Discount.Save" << "Aplicar desconto";
    }

    void dismissedQuestionSendsNothing()
    {
        QFETCH(QString, action);
        QFETCH(QString, title);
        auto dialog = opened(m_fx->openInvoice(), writesCommands);
        // Kept to show at the end that a dismissed deletion left the lines alone.
        const qsizetype lines = dialog->state()->lines().size();
        QTest::mouseClick(child<DocumentCommandsSection>(dialog.get())->button(action), Qt::LeftButton);
        answerQuestion(dialog.get(), title, false);
        // Waits until the question object itself is gone, not merely hidden, since findChild()
        // would still find a closed one.
        QTRY_VERIFY(!dialog->findChild<DocumentCommandDialog *>());
        // A read started now arrives after anything the dismissal might have sent.
        TaskRunner::run(dialog->state(), dialog->state()->sections().loadSection(writesN("Document.Seal.Query")));
        QTRY_COMPARE(m_fx->backend.requestsFor(writesN("Document.Seal.Query")).size(), 1);
        // The marker read is the only action recorded, so the dismissed command did not reach the
        // back end ahead of it.
        QCOMPARE(m_fx->actions(), QStringList({"Document.Seal.Query"}));
        QCOMPARE(dialog->state()->lines().size(), lines);
    }

    void confirmedMoveGivesTheDocumentToTheDestination()
    {
        const QString number = m_fx->openInvoice();
        auto dialog = opened(number, writesCommands);
        DocumentFormDialogState *state = dialog->state();
        // The move only proves something if the document starts with another entity, and if C0002
        // is among the destinations on offer. Both are checked first, so a change in the sample
        // data fails here and not in the middle of the move.
        QCOMPARE(state->field(writesN("Entidade")), writesN("C0001"));
        const auto destinations = state->lookups().lists().destinations;
        QVERIFY(destinations.size() >= 2);
        QVERIFY(std::any_of(destinations.cbegin(), destinations.cend(),
                            [](const LookupValue &item) { return item.code == u"C0002"; }));
        state->setField(writesN("ComandoEntidadeDestino"), writesN("C0002"));
        QTest::mouseClick(child<DocumentCommandsSection>(dialog.get())->button(writesN("Document.Move")), Qt::LeftButton);
        answerQuestion(dialog.get(), writesN("Mover documento"), true);
        QTRY_COMPARE(m_fx->backend.requestsFor(writesN("Document.Move")).size(), 1);
        QCOMPARE(sentFields(writesN("Document.Move")).value(writesN("Documento")), number);
        // The entity shown changes only after the move has been answered, so this waits for the
        // field and not just for the request.
        QTRY_COMPARE(state->field(writesN("Entidade")), writesN("C0002"));
        QTRY_VERIFY(!state->busy());
        QCOMPARE(state->error(), std::nullopt);
    }

    void addingWithoutAFileShowsTheNoticeAndSendsNothing()
    {
        auto dialog = opened(m_fx->openInvoice(), writesFiles);
        QTest::mouseClick(child<DocumentFilesSection>(dialog.get())->addButton(), Qt::LeftButton);
        // The refusal is a notice in the snack bar, already there when the click returns.
        QCOMPARE(SnackBar::currentText(dialog.get()), writesN("Escolha primeiro o ficheiro a anexar."));
        QVERIFY(m_fx->backend.requestsFor(writesN("Document.File.Save")).isEmpty());
    }

    // A file over the bound (the chooser gives its size, not its bytes) or an empty one is
    // refused at the field: nothing is sent, nothing is kept.
    void aFileOutsideTheSizeRuleIsRefusedAtTheField_data()
    {
        QTest::addColumn<qint64>("size");
        // The smallest size that is refused, taken from the rule itself so that the row follows
        // the limit if it changes.
        QTest::newRow("over 25 MB") << OfficeFileRules::maxFileBytes + 1;
        QTest::newRow("60 MB") << qint64(60) * 1000 * 1000;
        // The cast matters: Qt Test requires the value's type to match the column's, and a bare 0
        // is an int.
        QTest::newRow("empty") << qint64(0);
    }
    void aFileOutsideTheSizeRuleIsRefusedAtTheField()
    {
        QFETCH(qint64, size);
        auto dialog = opened(m_fx->openInvoice(), writesFiles);
        auto *files = child<DocumentFilesSection>(dialog.get());
        // The bytes are empty in every row and only the stated size differs, so it is the size
        // that decides. An empty file gets the same sentence as one that is too large.
        m_fakes.fileChooser->nextOpen = PickedFile{writesN("digitalizacao.pdf"), QByteArray(), size};
        QTest::mouseClick(files->chooseButton(), Qt::LeftButton);
        QTRY_COMPARE(dialog->state()->error(), std::optional<QString>(OfficeFileRules::tooLargeText()));
        QCOMPARE(dialog->state()->field(writesN("Ficheiro_Nome")), QString());
        // The chosen bytes are kept by DocumentComplementWrites and not in the form fields, so the
        // name and the bytes are checked separately.
        QCOMPARE(DocumentComplementWrites::of(dialog->state())->fileBytes(), std::nullopt);
        QTest::mouseClick(files->addButton(), Qt::LeftButton);
        // There is no event to wait for when nothing should happen. The pause gives a request sent
        // by mistake the time to arrive before the check.
        QTest::qWait(100);
        QVERIFY(m_fx->backend.requestsFor(writesN("Document.File.Save")).isEmpty());
    }

    void attachedFileIsSentInBase64AndListedAgain()
    {
        const QString number = m_fx->openInvoice();
        {
            auto dialog = opened(number, writesFiles);
            auto *files = child<DocumentFilesSection>(dialog.get());
            QCOMPARE(files->model()->rowCount(), 1);
            // Three bytes are enough to check the size and the encoding by hand, and the
            // upper-case ending goes through the same type rule as fileType().
            m_fakes.fileChooser->nextOpen = PickedFile{writesN("x.PDF"), QByteArray("abc")};
            QTest::mouseClick(files->chooseButton(), Qt::LeftButton);
            QTRY_COMPARE(dialog->state()->field(writesN("Ficheiro_Nome")), writesN("x.PDF"));
            QCOMPARE(dialog->state()->field(writesN("Ficheiro_Tipo")), writesN("application/pdf"));
            // The chooser reads no file over the office's one size rule.
            QCOMPARE(m_fakes.fileChooser->openLimits, QList<qint64>({OfficeFileRules::maxFileBytes}));
            // The spaces around the text are typed on purpose; the description has to be sent
            // without them.
            type(dialog.get(), "Ficheiro_Descricao", writesN("  Fatura assinada "));
            QTest::mouseClick(files->addButton(), Qt::LeftButton);
            QTRY_COMPARE(m_fx->backend.requestsFor(writesN("Document.File.Save")).size(), 1);
            const Row sent = sentFields(writesN("Document.File.Save"));
            // The keys are compared as a list, so an extra field, a missing one or another order
            // fails.
            QCOMPARE(sent.keys(), QStringList({"Documento", "Ficheiro_Nome", "Ficheiro_Tipo", "Ficheiro_Descricao",
                                               "Ficheiro_Tamanho", "Ficheiro_Conteudo"}));
            // The size is that of the file, 3 bytes, and not of its encoded text, which is 4
            // characters long.
            QCOMPARE(sent.value(writesN("Ficheiro_Tamanho")), writesN("3"));
            QCOMPARE(sent.value(writesN("Ficheiro_Conteudo")), writesN("YWJj"));
            QCOMPARE(sent.value(writesN("Ficheiro_Tipo")), writesN("application/pdf"));
            QCOMPARE(sent.value(writesN("Ficheiro_Descricao")), writesN("Fatura assinada"));
            QTRY_COMPARE(files->model()->rowCount(), 2);
            QTRY_VERIFY(!dialog->state()->busy());
            QCOMPARE(dialog->state()->field(writesN("Ficheiro_Nome")), QString());
            // A successful save clears both the name and the bytes. Bytes left behind would let a
            // second click attach the same file twice, which the next step tries.
            QVERIFY(!DocumentComplementWrites::of(dialog->state())->fileBytes());
            // Adding again needs a new file.
            QTest::mouseClick(files->addButton(), Qt::LeftButton);
            QCOMPARE(m_fx->backend.requestsFor(writesN("Document.File.Save")).size(), 1);
        }
        auto again = opened(number, writesFiles);
        // Row 0 is the attachment the sample invoice came with; the new one follows it with the
        // name, description, type and size that were sent.
        auto *files = child<DocumentFilesSection>(again.get());
        QTRY_COMPARE(files->model()->rowCount(), 2);
        QCOMPARE(files->model()->text(1, 0), writesN("x.PDF"));
        QCOMPARE(files->model()->text(1, 1), writesN("Fatura assinada"));
        QCOMPARE(files->model()->text(1, 2), writesN("application/pdf"));
        QCOMPARE(files->model()->text(1, 3), writesN("3"));
    }

    void failedAttachmentKeepsTheFile_data()
    {
        QTest::addColumn<bool>("tooLarge");
        QTest::addColumn<QString>("shown");
        QTest::newRow("not confirmed") << false << "O servidor não confirmou o ficheiro. Atualize a lista antes de repetir.";
        // The listener refuses a request over its bound with 413 before any handler reads it.
        QTest::newRow("refused as too large") << true << "O servidor não aceitou o pedido.";
    }

    void failedAttachmentKeepsTheFile()
    {
        QFETCH(bool, tooLarge);
        QFETCH(QString, shown);
        const QString number = m_fx->openInvoice();
        // Two ways to fail: a 413 status, or a reply that arrives normally but whose Ficheiro is a
        // single space. A blank there must not pass as confirmation that the file was saved.
        m_fx->backend.on(writesN("JQ"), writesN("Document.File.Save"), [number, tooLarge](const FakeBackend::Request &) {
            return tooLarge ? FakeBackend::fault(writesN("Pedido demasiado grande"), 413)
                            : OfficeBackendFixture::rowsReply({Row{{"Documento", number}, {"Ficheiro", " "}}});
        });
        auto dialog = opened(number, writesFiles);
        m_fakes.fileChooser->nextOpen = PickedFile{writesN("LEIAME"), QByteArray("conteudo")};
        QTest::mouseClick(child<DocumentFilesSection>(dialog.get())->chooseButton(), Qt::LeftButton);
        // Choosing a file finishes after the click, so the test waits for its type to appear;
        // adding earlier could find no file.
        QTRY_COMPARE(dialog->state()->field(writesN("Ficheiro_Tipo")), writesN("application/octet-stream"));
        QTest::mouseClick(child<DocumentFilesSection>(dialog.get())->addButton(), Qt::LeftButton);
        QTRY_VERIFY(dialog->state()->error().has_value());
        // The message has two parts: what was being done, then the reason. The prefix is the same
        // in both rows and the reason is checked apart.
        QVERIFY2(dialog->state()->error()->startsWith(writesN("Erro ao anexar ficheiro: ")), qPrintable(*dialog->state()->error()));
        QVERIFY2(dialog->state()->error()->contains(shown), qPrintable(*dialog->state()->error()));
        QTRY_VERIFY(!dialog->state()->busy());
        // After a failure the bytes and the name stay, so the user can try again without choosing
        // the file a second time.
        QCOMPARE(DocumentComplementWrites::of(dialog->state())->fileBytes(), std::optional<QByteArray>("conteudo"));
        QCOMPARE(dialog->state()->field(writesN("Ficheiro_Nome")), writesN("LEIAME"));
    }

    void sealIsSentClearedAndListed()
    {
        auto dialog = opened(m_fx->openInvoice(), writesSeals);
        auto *seals = child<DocumentSealsSection>(dialog.get());
        QCOMPARE(seals->model()->rowCount(), 1);
        // Without a number nothing is sent.
        QTest::mouseClick(seals->createButton(), Qt::LeftButton);
        // The number is typed with spaces around it; they are gone both in the request and in the
        // list.
        type(dialog.get(), "Lacre_Numero", writesN(" LAC-777 "));
        QTest::mouseClick(seals->createButton(), Qt::LeftButton);
        QTRY_COMPARE(seals->model()->rowCount(), 2);
        // Counts both clicks made so far. A total of 1 shows that the first, without a number,
        // sent nothing.
        QCOMPARE(m_fx->backend.requestsFor(writesN("Document.Seal.Save")).size(), 1);
        const Row sent = sentFields(writesN("Document.Seal.Save"));
        // The field typed as Lacre_Numero travels as Lacres, with the document and nothing else.
        QCOMPARE(sent.keys(), QStringList({"Documento", "Lacres"}));
        QCOMPARE(sent.value(writesN("Lacres")), writesN("LAC-777"));
        QCOMPARE(columnTexts(seals->model(), 0), QStringList({"LAC-000123", "LAC-777"}));
        QCOMPARE(dialog->state()->field(writesN("Lacre_Numero")), QString());
        // The edit is checked besides the state, because clearing the one without the other would
        // leave the old number on screen.
        QCOMPARE(dialog->findChild<QLineEdit *>(writesN("edit_Lacre_Numero"))->text(), QString());
    }

    void paymentRowsAreLabelledByTheirMethod()
    {
        // Set before the dialog is opened, since the payments are among the reads made then. The
        // lower-case "nu" must still find its method, "ZZ" has none, and the second row has no
        // date.
        m_fx->backend.on(writesN("JQ"), writesN("Document.Payment.Query"), [](const FakeBackend::Request &) {
            return OfficeBackendFixture::rowsReply(
                {Row{{"Tipo_Pagamento", "nu"}, {"Valor", "1000.00"}, {"Data_Pagamento", "2026-03-01"}},
                 Row{{"Tipo_Pagamento", "ZZ"}, {"Valor", "-2.50"}}});
        });
        auto dialog = opened(m_fx->openInvoice(), writesPayments);
        auto *payments = child<DocumentPaymentsSection>(dialog.get());
        QTRY_COMPARE(payments->model()->rowCount(), 2);
        QCOMPARE(columnTexts(payments->model(), 0), QStringList({"Numerário", "Sem descrição"}));
        QCOMPARE(columnTexts(payments->model(), 5), QStringList({"2026-03-01", ""}));
        // Amounts as every other screen writes them, a taken-back payment with its sign.
        QCOMPARE(columnTexts(payments->model(), 1), QStringList({"1\u00A0000,00", "-2,50"}));
    }

    void accountListOffersNoneThenTheAccountsOnly()
    {
        auto dialog = opened(m_fx->openInvoice(), writesPayments);
        DocumentFormDialogState *state = dialog->state();
        DocumentLookupInput *account = child<DocumentPaymentsSection>(dialog.get())->accountLookup();
        const QList<LookupValue> accounts = state->lookups().lists().paymentAccounts;
        QVERIFY(!accounts.isEmpty());
        // The entry for no account has an empty code and stands first, followed by the accounts in
        // the order the lookups gave them.
        QList<LookupValue> expected{{QString(), writesN("Nenhuma")}};
        expected.append(accounts);
        QCOMPARE(account->offered(), expected);
        QCOMPARE(account->shownText(), writesN("Nenhuma"));
        state->setField(writesN("Pagamento_Conta"), writesN("CONTA-DESCONHECIDA"));
        // An unknown code in the field does not add an entry of its own to the list.
        QCOMPARE(account->offered(), expected);
        state->setField(writesN("Pagamento_Conta"), accounts.first().code);
        QCOMPARE(account->shownText(), accounts.first().label);
        QVERIFY(!account->valueList()->searchable());
    }

    void saveStaysOffWhileAPaymentIsPending()
    {
        auto dialog = opened(m_fx->openInvoice(), writesPayments);
        DocumentFormDialogState *state = dialog->state();
        QPushButton *save = child<DocumentPaymentsSection>(dialog.get())->saveButton();
        QVERIFY(save->isEnabled());
        state->setField(writesN("Pagamento_Forma"), writesN("NU"));
        type(dialog.get(), "Pagamento_Valor", writesN("5,00"));
        // Held before the click, so the answer is kept back and the button can be observed while
        // the payment is still pending.
        m_fx->hold(writesN("Document.Payment.Save"));
        QTest::mouseClick(save, Qt::LeftButton);
        QTRY_COMPARE(m_fx->backend.requestsFor(writesN("Document.Payment.Save")).size(), 1);
        // With the button off, a second click cannot send the same payment while its outcome is
        // unknown.
        QVERIFY(!save->isEnabled());
        // The reply does not confirm it, and the payments read again show nothing was recorded:
        // "Gravar" may send it again, and the payment is then recorded once.
        m_fx->release({});
        QTRY_VERIFY(!state->busy());
        QVERIFY(state->sections().section(writesN("Document.Payment.Query")).isEmpty());
        QVERIFY(!state->actions().paymentPending());
        QVERIFY(save->isEnabled());
        // From here the sample back end answers for itself, so the second attempt is really
        // recorded.
        m_fx->stopHolding();
        QTest::mouseClick(save, Qt::LeftButton);
        QTRY_VERIFY(!state->busy());
        // Two requests were sent but one payment is on record, which is the rule that matters when
        // a payment is repeated.
        QCOMPARE(m_fx->backend.requestsFor(writesN("Document.Payment.Save")).size(), 2);
        QCOMPARE(state->sections().section(writesN("Document.Payment.Query")).size(), 1);
        QVERIFY(!state->actions().paymentPending());
    }

    // A payment's wrong date or amount is refused at its field, with the reason under it, and
    // nothing is sent; a right one goes (a negative amount undoes a payment made by mistake).
    void paymentFieldsAreCheckedWhereTyped_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("field");    // the refused field, empty when it is sent
        QTest::addColumn<QString>("sentence"); // part of what is said beside it
        QTest::addColumn<QString>("sent");     // the amount as sent
        // The machine's own date. Data functions run before init(), so the fixed day is not yet in
        // force here.
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        QTest::newRow("letters") << today << writesN("abc") << writesN("Pagamento_Valor") << writesN("número") << QString();
        QTest::newRow("zero") << today << writesN("0,00") << writesN("Pagamento_Valor") << writesN("diferente de zero")
                              << QString();
        // More than two decimals are refused, not rounded: 1,005 becomes neither 1,00 nor 1,01.
        QTest::newRow("three decimals") << today << writesN("1,005") << writesN("Pagamento_Valor") << writesN("2")
                                        << QString();
        QTest::newRow("nothing typed") << today << QString() << writesN("Pagamento_Valor") << QString() << QString();
        // February has no day 31, so the date is refused while the amount beside it is good.
        QTest::newRow("impossible date") << writesN("31/02/2026") << writesN("5,00") << writesN("Pagamento_Data")
                                         << QString() << QString();
        // The space between thousands is dropped before sending and the decimal comma stays.
        QTest::newRow("grouped amount") << today << writesN("1 000,50") << QString() << QString() << writesN("1000,50");
        QTest::newRow("undoing one") << today << writesN("-5,00") << QString() << QString() << writesN("-5,00");
    }
    void paymentFieldsAreCheckedWhereTyped()
    {
        QFETCH(QString, date);
        QFETCH(QString, amount);
        QFETCH(QString, field);
        QFETCH(QString, sentence);
        QFETCH(QString, sent);
        auto dialog = opened(m_fx->openInvoice(), writesPayments);
        DocumentFormDialogState *state = dialog->state();
        state->setField(writesN("Pagamento_Forma"), writesN("NU"));
        auto *dateEdit = child<QLineEdit>(dialog.get(), writesN("edit_Pagamento_Data"));
        auto *amountEdit = child<QLineEdit>(dialog.get(), writesN("edit_Pagamento_Valor"));
        QVERIFY(dateEdit && amountEdit);
        // setText() puts the whole text in at once, so the date and the amount stand exactly as
        // the row gives them when the button is clicked.
        dateEdit->setText(date);
        amountEdit->setText(amount);
        QTest::mouseClick(child<DocumentPaymentsSection>(dialog.get())->saveButton(), Qt::LeftButton);
        // Rows that name no field end inside this branch; what follows it is for refused ones.
        if (field.isEmpty()) {
            QTRY_COMPARE(m_fx->backend.requestsFor(writesN("Document.Payment.Save")).size(), 1);
            const Row fields = OfficeBackendFixture::requestFields(m_fx->backend.requestsFor(writesN("Document.Payment.Save")).first());
            QCOMPARE(fields.value(writesN("Pagamento_Valor")), sent);
            QVERIFY(!amountEdit->property("kivoInvalid").toBool());
            return;
        }
        // Gives a request sent by mistake time to arrive, as nothing signals that none was sent.
        QTest::qWait(50);
        QCOMPARE(m_fx->backend.requestsFor(writesN("Document.Payment.Save")).size(), 0);
        // The edit and its message label are found by the field's name, so a refusal shown at the
        // wrong field fails the row.
        auto *refused = child<QLineEdit>(dialog.get(), writesN("edit_") + field);
        QVERIFY(refused->property("kivoInvalid").toBool());
        auto *under = child<QLabel>(dialog.get(), writesN("error_") + field);
        // isVisible() is true only when the parents are visible too, so this relies on opened()
        // having shown the dialog and chosen the payments tab.
        QVERIFY(under && under->isVisible() && !under->text().isEmpty());
        QVERIFY2(under->text().contains(sentence, Qt::CaseInsensitive), qPrintable(under->text()));
        // The reason is also the edit's accessible description, so a screen reader gives the same
        // sentence that is shown under it.
        QCOMPARE(refused->accessibleDescription(), under->text());
        // What was typed stays for the user to correct.
        QCOMPARE(amountEdit->text(), amount);
    }
};

// Supplies main() and runs the private slots. The class is declared in a .cpp file, so the moc
// output has to be included after it; without that include its meta-object would be missing at
// link time.
QTEST_MAIN(TestDocumentComplementWrites)
#include "test_wait.h"
#include "tst_document_complement_writes.moc"
