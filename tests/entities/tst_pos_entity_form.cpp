/*
 * Drives the entity form through its widgets and checks what it shows, refuses and sends. Many
 * tests press New on a page that talks to a fake backend, fill the record panel by field name and
 * read hints, snack bar texts or recorded requests; others build the dialog alone with canned
 * callbacks or call the text helpers. The tax id check is asynchronous, so tests run it as a task
 * and poll for its end, or hold the reply to see the form waiting. QTest runs init and cleanup
 * around each data row, so request counts start at zero.
 */
#include "pos_entity_page_fixture.h"

#include "core/texts/pos_locale_controller.h"
#include "core/texts/pos_text.h"
#include "entities/pos/pos_entity_form_dialog.h"
#include "entities/pos/pos_entity_labels.h"
#include "entities/pos/pos_entity_record.h"
#include "entities/pos/pos_entity_record_panel.h"
#include "entities/pos/pos_entity_search_screen.h"
#include "platform/ui/snack_bar.h"
#include "platform/ui/task_runner.h"
#include "pos/protocol/entity_tax_id_service.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// The editor's reads, answered from fixed lists.
struct LookupLog
{
    QList<std::pair<QString, QString>> calls;
};

// The log is taken by value as a shared pointer, so the coroutine frame holds its own reference.
// The lists come back empty, which is enough for the dialog to finish loading.
QCoro::Task<Rows> recordedLookup(std::shared_ptr<LookupLog> log, QString action, QString query)
{
    log->calls.append({action, query});
    co_return Rows{};
}

QCoro::Task<Rows> noRows(QString, QString, Row)
{
    co_return Rows{};
}

QCoro::Task<void> noSave(Row)
{
    co_return;
}

const QString invalidTaxId = QStringLiteral("NIF inválido.");

} // namespace

class TestPosEntityForm : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PosEntityPageFixture> m_fx;

    // Returns the editor right after the click with no wait, so the page has to build it inside
    // the click handler. The tax id service is reached through the editor, hence the endpoint and
    // timeout are set again for each one, before a test can start a check.
    PosEntityFormDialog *openNew()
    {
        QTest::mouseClick(m_fx->page->findChild<QPushButton *>(QStringLiteral("pos-entity-new")), Qt::LeftButton);
        PosEntityFormDialog *editor = m_fx->page->editor();
        editor->taxIdService().setEndpoint(QUrl(m_fx->backend.url().toString() + QStringLiteral("/vies")));
        editor->taxIdService().setTimeout(5s);
        return editor;
    }
    // Fills the address so that, in the tests that save, it is the tax id that decides whether a
    // create goes out and not a blank address field.
    static void fillAddress(PosEntityRecordPanel *form)
    {
        form->setText(QStringLiteral("Morada1"), QStringLiteral("Calle Mayor 10"));
        form->setText(QStringLiteral("Localidade"), QStringLiteral("Madrid"));
        form->setText(QStringLiteral("Codigo_Postal"), QStringLiteral("28013"));
        form->setText(QStringLiteral("Descricao_Postal"), QStringLiteral("Madrid"));
    }
    // Needs the country list loaded: findData gives -1 for a code that is not in the combo, so
    // callers wait for lookupsLoading to turn false first.
    static void chooseCountry(PosEntityFormDialog *editor, const QString &code)
    {
        auto *combo = editor->findChild<QComboBox *>(QStringLiteral("pos-entity-lookup-Pais"));
        const int index = combo->findData(code);
        QVERIFY(index >= 0);
        combo->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt keeps for a user's own choice, so the
        // signal is sent by hand to make the form react as if the country had been picked.
        Q_EMIT combo->activated(index);
    }
    int viesRequests() const
    {
        int count = 0;
        for (const FakeBackend::Request &request : m_fx->backend.requests()) {
            count += request.operation == u"checkVat" ? 1 : 0;
        }
        return count;
    }
    // Starts the check as a task on the editor and spins the event loop until it ends. An
    // exception goes to the empty second callback and leaves the flag false, so a check that
    // throws shows up as a timeout here. The flag is shared because the callback may run after
    // this helper has returned.
    void check(PosEntityFormDialog *editor)
    {
        auto done = std::make_shared<bool>(false);
        TaskRunner::run<void>(editor, editor->checkTaxId(), [done] { *done = true; }, [](std::exception_ptr) {});
        QTRY_VERIFY(*done);
    }

private Q_SLOTS:
    void init()
    {
        m_fx = std::make_unique<PosEntityPageFixture>();
        m_fx->open();
    }
    void cleanup()
    {
        m_fx.reset();
        PosLocaleController::followDevice();
    }

    void aNewRecordOnlyEditsItsForm()
    {
        PosEntityFormDialog *editor = openNew();
        auto *tabs = editor->findChild<QTabBar *>(QStringLiteral("pos-entity-tabs"));
        QCOMPARE(tabs->count(), 6);
        QVERIFY(tabs->isTabEnabled(0));
        for (int i = 1; i < 6; ++i) {
            QVERIFY(!tabs->isTabEnabled(i));
        }
        QCOMPARE(editor->findChild<QLineEdit *>(QStringLiteral("pos-entity-type-fixed"))->text(), QStringLiteral("Cliente"));
        QVERIFY(!editor->findChild<QWidget *>(QStringLiteral("pos-entity-active"))->isEnabled());
        QVERIFY(!editor->findChild<QWidget *>(QStringLiteral("pos-entity-field-Entidade")));
        QCOMPARE(editor->findChild<QLabel *>(QStringLiteral("pos-entity-form-title"))->text(), QStringLiteral("Criar entidade"));
    }

    // Builds the dialog without a page, so the log holds its lookups and nothing else. Three lists
    // are asked with the record's country, three with an empty query, and the states come last,
    // again with the country.
    void theListsAreReadInOrderThenTheStates()
    {
        auto log = std::make_shared<LookupLog>();
        PosEntityFormArgs args;
        args.record = Row{{QStringLiteral("Pais"), QStringLiteral("PT")}};
        args.isNew = true;
        args.onLookup = [log](QString action, QString query) { return recordedLookup(log, action, query); };
        args.onExecute = noRows;
        args.onClose = [] {};
        args.onSave = noSave;
        PosEntityFormDialog editor(std::move(args));
        QTRY_VERIFY(!editor.lookupsLoading());
        // The count is polled and not compared at once, so the states request may still be on its
        // way when the loading flag drops. Seven is the length of the expected list below.
        QTRY_COMPARE(log->calls.size(), 7);
        const QList<std::pair<QString, QString>> expected{
            {QStringLiteral("Soap_Jq.Ver_Paises"), QStringLiteral("PT")},
            {QStringLiteral("Soap_Jq.Ver_Actividades"), QStringLiteral("PT")},
            {QStringLiteral("Soap_Jq.Ver_Tipos_Entidade"), QStringLiteral("PT")},
            {QStringLiteral("Soap_Jq.Ver_Tipos_Preco"), QString()},
            {QStringLiteral("Soap_Jq.Ver_Prazos_Pagamento"), QString()},
            {QStringLiteral("Soap_Jq.Ver_Ivas_Empresa"), QString()},
            {QStringLiteral("Soap_Jq.Ver_Estados"), QStringLiteral("PT")}};
        QCOMPARE(log->calls, expected);
    }

    // Finds a sample customer with a state registration, switches it from Brazil to Portugal and
    // saves. The registration field hides, yet its value must travel on with the record, once
    // under each of its two names. Hiding a field is therefore not the same as clearing it; the
    // Estado field, by contrast, is emptied by the change.
    void brazilianRegistrationsAreShownAndStillSaved()
    {
        m_fx->page->findChild<QLineEdit *>(QStringLiteral("pos-entity-search"))->setText(QStringLiteral("Paulista"));
        m_fx->page->runSearchNow();
        QTRY_COMPARE(m_fx->page->rows().size(), 1);
        TaskRunner::run(m_fx->page, m_fx->page->edit(m_fx->page->rows().constFirst()));
        QTRY_VERIFY(m_fx->page->editor());
        PosEntityFormDialog *editor = m_fx->page->editor();
        QTRY_VERIFY(!editor->lookupsLoading());
        editor->recordPanel()->setText(QStringLiteral("Pais"), QStringLiteral("br"));
        chooseCountry(editor, QStringLiteral("BR"));
        QWidget *registration = editor->findChild<QWidget *>(QStringLiteral("pos-entity-field-Inscricao_Estadual"));
        QVERIFY(registration->isVisibleTo(editor));
        chooseCountry(editor, QStringLiteral("PT"));
        QVERIFY(!registration->isVisibleTo(editor));
        QCOMPARE(editor->recordPanel()->text(QStringLiteral("Estado")), QString());
        editor->recordPanel()->setText(QStringLiteral("Localidade"), QStringLiteral("Lisboa"));
        // A Portuguese record needs a Portuguese tax id: the Brazilian one is refused by the back end.
        editor->recordPanel()->setText(QStringLiteral("Contribuinte"), QStringLiteral("123456789"));
        QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("pos-entity-form-save")), Qt::LeftButton);
        QTRY_VERIFY(!m_fx->page->editor());
        const QString block = m_fx->lastRecordBlock(QStringLiteral("Entity.Update"));
        QVERIFY2(block.contains(QStringLiteral("<Inscricao_Estadual>110042490114</Inscricao_Estadual>")), qPrintable(block));
        QVERIFY(block.contains(QStringLiteral("<StateRegistration>110042490114</StateRegistration>")));
        QVERIFY(block.contains(QStringLiteral("<Pais>PT</Pais>")));
    }

    void privateShowsTheNotice()
    {
        PosEntityFormDialog *editor = openNew();
        editor->findChild<QCheckBox *>(QStringLiteral("pos-entity-private"))->setChecked(true);
        QCOMPARE(SnackBar::currentText(editor),
                 QStringLiteral("Esta função mantém o botão original. A integração específica está pendente."));
        // The flags are passed here by hand, so this line checks how values writes Privado and not
        // whether the ticked box reaches the record.
        QCOMPARE(PosEntityRecord::values({editor->recordPanel()->texts(), true, QStringLiteral("S"), true, true})
                     .value(QStringLiteral("Privado")),
                 QStringLiteral("1"));
    }

    void requiredFieldsStopTheSave()
    {
        PosEntityFormDialog *editor = openNew();
        QTRY_VERIFY(!editor->lookupsLoading());
        QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("pos-entity-form-save")), Qt::LeftButton);
        // The hint is waited for first: it shows that the save has been judged, so the count of
        // zero creates after it means the save was stopped and not merely that it had not started
        // yet.
        QTRY_COMPARE(editor->findChild<QLabel *>(QStringLiteral("pos-entity-hint-Nome"))->text(), QStringLiteral("Obrigatório"));
        QCOMPARE(m_fx->sent(QStringLiteral("Entity.Create")), 0);
    }

    void taxIdCheck_data()
    {
        // The requests column counts checkVat calls. An empty error means the number was not
        // refused, and empty notes and name mean that the check wrote nothing into those fields.
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("taxId");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QString>("name");
        QTest::newRow("Portuguese 123 is refused without asking")
            << QStringLiteral("PT") << QStringLiteral("123") << invalidTaxId << 0 << QString() << QString();
        QTest::newRow("the final consumer needs no request")
            << QStringLiteral("PT") << QStringLiteral("999999990") << QString() << 0 << QString() << QString();
        QTest::newRow("an empty tax id is not checked")
            << QStringLiteral("PT") << QString() << QString() << 0 << QString() << QString();
        // The prefix, space, hyphen and dot are dropped and the letters raised: es b-1234.5678
        // becomes country ES and number B12345678, noted as ESB12345678. One request goes out, and
        // the blank name is filled from the answer.
        QTest::newRow("a confirmed Spanish number writes the note and fills the blanks")
            << QStringLiteral("ES") << QStringLiteral("es b-1234.5678") << QString() << 1
            << QStringLiteral("IVA intracomunitário (VIES): ESB12345678") << QStringLiteral("DISTRIBUCIONES SOL SL");
        QTest::newRow("a country outside the EU is only checked locally")
            << QStringLiteral("BR") << QStringLiteral("11222333000181") << QString() << 0 << QString() << QString();
    }

    void taxIdCheck()
    {
        QFETCH(QString, country);
        QFETCH(QString, taxId);
        QFETCH(QString, error);
        QFETCH(int, requests);
        QFETCH(QString, notes);
        QFETCH(QString, name);
        PosEntityFormDialog *editor = openNew();
        PosEntityRecordPanel *form = editor->recordPanel();
        form->setText(QStringLiteral("Pais"), country);
        form->setText(QStringLiteral("Contribuinte"), taxId);
        check(editor);
        QCOMPARE(editor->taxIdError(), error);
        QCOMPARE(viesRequests(), requests);
        QCOMPARE(form->text(QStringLiteral("Observacoes")), notes);
        QCOMPARE(form->text(QStringLiteral("Nome")), name);
        QVERIFY(!editor->checkingTaxId());
        // A second check of the same number adds no second line.
        check(editor);
        QCOMPARE(form->text(QStringLiteral("Observacoes")), notes);
    }

    void anInvalidTaxIdStopsTheSaveOnFocusOut()
    {
        PosEntityFormDialog *editor = openNew();
        // Qt delivers focus changes only within an active window, so without this wait setFocus
        // would not fire the focus-out that starts the check.
        m_fx->host->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_fx->host.get()));
        QLineEdit *taxId = editor->recordPanel()->taxIdInput();
        taxId->setFocus();
        QTest::keyClicks(taxId, QStringLiteral("123"));
        editor->findChild<QLineEdit *>(QStringLiteral("pos-entity-field-Nome"))->setFocus();
        QTRY_COMPARE(editor->findChild<QLabel *>(QStringLiteral("pos-entity-hint-Contribuinte"))->text(), invalidTaxId);
        editor->recordPanel()->setText(QStringLiteral("Nome"), QStringLiteral("Loja"));
        fillAddress(editor->recordPanel());
        QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("pos-entity-form-save")), Qt::LeftButton);
        QTRY_VERIFY(!editor->isSaving());
        QCOMPARE(m_fx->sent(QStringLiteral("Entity.Create")), 0);
        QVERIFY(m_fx->page->editor() == editor);
    }

    // The tax number's label names the company's country's number, in the till's language:
    // a Brazilian till at a Portuguese company asks for a NIF, not a CPF/CNPJ.
    void theTaxIdLabelNamesTheCompanysNumber_data()
    {
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("label");
        // Rows one and two keep the till and change the company, rows one and three keep the
        // company and change the till, so both inputs are shown to matter.
        QTest::newRow("Portuguese company, Brazilian till") << "PT" << "pt-BR" << "NIF";
        QTest::newRow("Brazilian company, Brazilian till") << "BR" << "pt-BR" << "CPF/CNPJ";
        QTest::newRow("Portuguese company, German till") << "PT" << "de-DE" << "USt-IdNr.";
    }
    void theTaxIdLabelNamesTheCompanysNumber()
    {
        QFETCH(QString, company);
        QFETCH(QString, language);
        QFETCH(QString, label);
        // The language is set before the fixture is built, so page and editor take their texts
        // from it when they are created.
        PosLocaleController::useConfiguredCode(language);
        m_fx = std::make_unique<PosEntityPageFixture>(company);
        m_fx->open();
        PosEntityFormDialog *editor = openNew();
        QWidget *holder = editor->findChild<QLineEdit *>(QStringLiteral("pos-entity-field-Contribuinte"))->parentWidget();
        // The caption is looked up by position, not by name: the first QLabel under the field's
        // parent has to be the caption, so a label placed ahead of it in that parent would break
        // this.
        QCOMPARE(holder->findChild<QLabel *>()->text(), label);
    }

    // The note of a confirmed VAT number is written in the till's language, and a note in any
    // language, older Portuguese ones included, is found again when the number changes.
    void aConfirmedNumberIsNotedInTheTillsLanguage()
    {
        PosLocaleController::useConfiguredCode(QStringLiteral("de-DE"));
        PosEntityFormDialog *editor = openNew();
        PosEntityRecordPanel *form = editor->recordPanel();
        form->setText(QStringLiteral("Pais"), QStringLiteral("ES"));
        form->setText(QStringLiteral("Observacoes"), QStringLiteral("Stammkunde"));
        form->setText(QStringLiteral("Contribuinte"), QStringLiteral("es b-1234.5678"));
        check(editor);
        QCOMPARE(form->text(QStringLiteral("Observacoes")), QStringLiteral("Stammkunde\nUSt-IdNr. (VIES): ESB12345678"));
    }

    void viesLinesInAnyLanguageAreFound_data()
    {
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QString>("kept");
        QTest::newRow("Portuguese, written before the notes were translated")
            << "Cliente de 2024\nIVA intracomunitário (VIES): ESB0000000" << "Cliente de 2024";
        QTest::newRow("German") << "USt-IdNr. (VIES): ESB0000000\nStammkunde" << "Stammkunde";
        // French puts a no-break space (U+00A0) before the colon, so a match on a plain space or
        // none would miss this line.
        QTest::newRow("French, with its no-break space") << "Client\nTVA intracommunautaire (VIES)\u00a0: ESB0000000"
                                                         << "Client";
        QTest::newRow("a line of the user's that names VIES is kept")
            << "Ver VIES: confirmar em março" << "Ver VIES: confirmar em março";
    }
    void viesLinesInAnyLanguageAreFound()
    {
        QFETCH(QString, notes);
        QFETCH(QString, kept);
        QCOMPARE(PosEntityRecord::withoutViesNote(notes), kept);
    }

    // An answer of not registered is only a notice: it is shown in the snack bar while taxIdError
    // stays empty, unlike a number that fails the local check.
    void notRegisteredShowsTheSnackBar()
    {
        PosEntityFormDialog *editor = openNew();
        editor->recordPanel()->setText(QStringLiteral("Pais"), QStringLiteral("ES"));
        editor->recordPanel()->setText(QStringLiteral("Contribuinte"), QStringLiteral("B87654321"));
        check(editor);
        QCOMPARE(SnackBar::currentText(editor), QStringLiteral("Não registado no VIES; o NIF nacional pode continuar válido."));
        QVERIFY(editor->taxIdError().isEmpty());
    }

    void aCountryChangeDropsTheAnswerInFlight()
    {
        m_fx->backend.on(QStringLiteral("checkVat"), QString(), [](const FakeBackend::Request &) {
            FakeBackend::Reply held;
            held.hold = true;
            return held;
        });
        PosEntityFormDialog *editor = openNew();
        QTRY_VERIFY(!editor->lookupsLoading());
        PosEntityRecordPanel *form = editor->recordPanel();
        chooseCountry(editor, QStringLiteral("ES"));
        // State, municipality and the old note are set after the country is chosen, because a
        // country change clears them, and it is the next change that must do so here.
        form->setText(QStringLiteral("Estado"), QStringLiteral("MD"));
        form->setText(QStringLiteral("Municipio"), QStringLiteral("Madrid"));
        form->setText(QStringLiteral("Observacoes"),
                      QStringLiteral("Cliente de 2024\nIVA intracomunitário (VIES): ESB0000000"));
        form->setText(QStringLiteral("Contribuinte"), QStringLiteral("B12345678"));
        auto done = std::make_shared<bool>(false);
        // Calling check() would block here until its timeout, as no reply comes before
        // releaseHeld, so the task is started by hand and only awaited at the end.
        TaskRunner::run<void>(editor, editor->checkTaxId(), [done] { *done = true; }, [](std::exception_ptr) {});
        QTRY_COMPARE(m_fx->backend.heldCount(), 1);
        QVERIFY(editor->checkingTaxId());
        chooseCountry(editor, QStringLiteral("PT"));
        QVERIFY(!editor->checkingTaxId());
        QCOMPARE(form->text(QStringLiteral("Observacoes")), QStringLiteral("Cliente de 2024"));
        QCOMPARE(form->text(QStringLiteral("Estado")), QString());
        QCOMPARE(form->text(QStringLiteral("Municipio")), QString());
        // Builds the reply the sample backend gives for ES B12345678, a confirmed number whose
        // name and note the taxIdCheck row shows being filled in. A real positive answer is
        // needed: an error reply would carry no name to fill in and prove nothing.
        SampleBackend &sample = m_fx->backend.useSampleBackend();
        FakeBackend::Request request;
        request.method = "POST";
        request.body = FakeBackend::envelope(
            "<checkVat xmlns=\"urn:ec.europa.eu:taxud:vies:services:checkVat:types\"><countryCode>ES</countryCode>"
            "<vatNumber>B12345678</vatNumber></checkVat>");
        request.parseBody();
        m_fx->backend.releaseHeld(sample.handle(request));
        // The task must still end after its answer is dropped; only then is it certain that the
        // late reply has been dealt with and left Nome blank.
        QTRY_VERIFY(*done);
        QCOMPARE(form->text(QStringLiteral("Nome")), QString());
        QCOMPARE(form->text(QStringLiteral("Observacoes")), QStringLiteral("Cliente de 2024"));
    }

    void anUnansweredCheckLetsTheSaveGo()
    {
        m_fx->backend.on(QStringLiteral("checkVat"), QString(), [](const FakeBackend::Request &) {
            FakeBackend::Reply held;
            held.hold = true;
            return held;
        });
        PosEntityFormDialog *editor = openNew();
        // Replaces the 5 s from openNew. QTRY_COMPARE gives up after 5 s by default, so the longer
        // timeout could end the wait before the create is sent.
        editor->taxIdService().setTimeout(150ms);
        QTRY_VERIFY(!editor->lookupsLoading());
        PosEntityRecordPanel *form = editor->recordPanel();
        chooseCountry(editor, QStringLiteral("ES"));
        form->setText(QStringLiteral("Contribuinte"), QStringLiteral("B12345678"));
        form->setText(QStringLiteral("Nome"), QStringLiteral("Sol Madrid"));
        fillAddress(form);
        QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("pos-entity-form-save")), Qt::LeftButton);
        QTRY_COMPARE(m_fx->sent(QStringLiteral("Entity.Create")), 1);
        QTRY_VERIFY(!m_fx->page->editor());
        QVERIFY(m_fx->lastRecordBlock(QStringLiteral("Entity.Create")).contains(QStringLiteral("<Contribuinte>B12345678</Contribuinte>")));
        // Answered last, when the create is sent and the form closed, so this reply cannot be what
        // let the save through.
        m_fx->backend.releaseHeld(FakeBackend::Reply{500, QByteArray()});
    }

    void postalSplit_data()
    {
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("newDescription");
        // Ten digits stay in the code and the rest moves over: 12345678901 Lisboa gives 1234567890
        // and 1 Lisboa.
        QTest::newRow("eleven digits and a place, empty description")
            << true << QStringLiteral("12345678901 Lisboa") << QString() << QStringLiteral("1234567890")
            << QStringLiteral("1 Lisboa");
        // Digits are counted, not characters: 1000-001 123 holds ten digits in twelve characters.
        // The leftover 4 Baixa is put in front of Lisboa with a space between.
        QTest::newRow("the overflow goes before the old description")
            << true << QStringLiteral("1000-001 1234 Baixa") << QStringLiteral("Lisboa") << QStringLiteral("1000-001 123")
            << QStringLiteral("4 Baixa Lisboa");
        QTest::newRow("ten digits are left alone")
            << true << QStringLiteral("1234567890 Lisboa") << QString() << QStringLiteral("1234567890 Lisboa") << QString();
        QTest::newRow("an existing customer is never split")
            << false << QStringLiteral("12345678901 Lisboa") << QString() << QStringLiteral("12345678901 Lisboa")
            << QString();
    }

    void postalSplit()
    {
        QFETCH(bool, isNew);
        QFETCH(QString, typed);
        QFETCH(QString, description);
        QFETCH(QString, code);
        QFETCH(QString, newDescription);
        PosEntityFormArgs args;
        // The record carries a code in every row, the new ones included, so it is isNew and not
        // the code that decides whether the split happens.
        args.record = Row{{QStringLiteral("Entidade"), QStringLiteral("C0001")},
                          {QStringLiteral("Descricao_Postal"), description}};
        args.isNew = isNew;
        auto log = std::make_shared<LookupLog>();
        args.onLookup = [log](QString action, QString query) { return recordedLookup(log, action, query); };
        args.onExecute = noRows;
        args.onClose = [] {};
        args.onSave = noSave;
        PosEntityFormDialog editor(std::move(args));
        auto *field = editor.findChild<QLineEdit *>(QStringLiteral("pos-entity-field-Codigo_Postal"));
        // setText emits textChanged and not textEdited, and the result is read with no event loop
        // turn in between, so the split has to happen within this call.
        field->setText(typed); // pasted
        QCOMPARE(field->text(), code);
        QCOMPARE(field->cursorPosition(), int(code.size()));
        QCOMPARE(editor.recordPanel()->text(QStringLiteral("Descricao_Postal")), isNew ? newDescription : description);
    }

    void labels_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("posKey"); // empty: `expected` is fixed
        QTest::addColumn<QString>("expected");
        QTest::newRow("Italian table word") << QStringLiteral("it_IT") << QStringLiteral("prices") << QString()
                                            << QStringLiteral("Prezzi");
        QTest::newRow("Italian passed-on word")
            << QStringLiteral("it_IT") << QStringLiteral("phone") << QStringLiteral("phone") << QString();
        QTest::newRow("Polish falls back to the English table")
            << QStringLiteral("pl_PL") << QStringLiteral("maps") << QString() << QStringLiteral("Maps");
        QTest::newRow("Polish passed-on word follows the texts' own fallback")
            << QStringLiteral("pl_PL") << QStringLiteral("mobile") << QStringLiteral("mobile") << QString();
        QTest::newRow("Irish") << QStringLiteral("ga_IE") << QStringLiteral("editMaps") << QString()
                               << QStringLiteral("Cuir léarscáileanna in eagar");
        QTest::newRow("companyVat is the vat text") << QStringLiteral("pt_PT") << QStringLiteral("companyVat") << QString()
                                                    << QStringLiteral("IVA");
        QTest::newRow("none is the no-results text") << QStringLiteral("pt_PT") << QStringLiteral("none") << QString()
                                                     << QStringLiteral("Sem resultados.");
        QTest::newRow("German empty tab is its own sentence") << QStringLiteral("de_DE") << QStringLiteral("emptyContacts")
                                                              << QString() << QStringLiteral("Keine Kontakte.");
        QTest::newRow("Spanish empty addresses") << QStringLiteral("es_ES") << QStringLiteral("emptyAddresses") << QString()
                                                 << QStringLiteral("Sin direcciones.");
        QTest::newRow("Brazil says Contatos") << QStringLiteral("pt_BR") << QStringLiteral("contacts") << QString()
                                              << QStringLiteral("Contatos");
        QTest::newRow("Brazil shares the other words") << QStringLiteral("pt_BR") << QStringLiteral("maps") << QString()
                                                       << QStringLiteral("Mapas");
        // A key without a text comes back as it is, which is why labels() also makes sure that a
        // looked-up text differs from its key.
        QTest::newRow("an unknown key is itself") << QStringLiteral("it_IT") << QStringLiteral("new") << QString()
                                                  << QStringLiteral("new");
    }

    void labels()
    {
        QFETCH(QString, locale);
        QFETCH(QString, key);
        QFETCH(QString, posKey);
        QFETCH(QString, expected);
        QWidget screen;
        screen.setLocale(QLocale(locale));
        if (!posKey.isEmpty()) {
            // For a passed-on word the expected value comes from PosText itself, so these rows
            // follow its wording. The guard rules out an empty text or a bare key, with which both
            // sides could agree although no translation exists.
            expected = PosText::of(&screen).ui(posKey);
            QVERIFY(!expected.isEmpty() && expected != posKey);
        }
        QCOMPARE(PosEntityLabels::jqText(&screen, key), expected);
    }

    // The labels() rows compare two lookups and would pass if both fell back to Portuguese; this
    // checks that the Italian word is not the Portuguese Telefone.
    void italianPassedOnWordsAreItalian()
    {
        QWidget screen;
        screen.setLocale(QLocale(QStringLiteral("it_IT")));
        QVERIFY(PosEntityLabels::jqText(&screen, QStringLiteral("phone")) != QStringLiteral("Telefone"));
    }
};

QTEST_MAIN(TestPosEntityForm)
#include "tst_pos_entity_form.moc"
