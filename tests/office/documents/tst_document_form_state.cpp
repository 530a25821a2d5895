// The editor's state on the sample back end: what opening sends and when, the value lists,
// the series guard, reloads and their error lines, and answers that arrive too late.
#include "core/errors/quenzor_error_text.h"
#include "office/documents/editor/document_form_dialog.h"
#include "office/documents/editor/document_form_dialog_state.h"

#include "await_task.h"
#include "document_editor_fixture.h"
#include "office_backend_fixture.h"

#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {
// Decodes UTF-8, since the texts compared here hold accented letters, such as "Sem descrição".
QString stateN(const char *text)
{
    return QString::fromUtf8(text);
}

// Builds a failure that travels as an ordinary, successfully delivered row: Erro is 1 and the
// message is in Erro_Texto. The client has to look inside the rows to notice it, unlike a fault of
// the call itself.
FakeBackend::Reply stateErrorRow(const QString &text)
{
    return OfficeBackendFixture::rowsReply(
        {Row{{stateN("Erro"), stateN("1")}, {stateN("Erro_Texto"), text}, {stateN("Codigo_Erro"), stateN("SERVICE_ERROR")}}});
}

// Keeps the order of the list and drops the labels, so a test can compare codes alone.
QStringList codes(const QList<LookupValue> &list)
{
    QStringList out;
    for (const LookupValue &item : list) {
        out << item.code;
    }
    return out;
}

// The order in which the value lists are read, one at a time. Positions matter as well as names:
// valueListsComeOneAfterAnother() answers entry i with the code "K" and i, so the series, at index
// 2, must come back as K2. Inserting an entry shifts the codes expected there.
const QStringList kLookupOrder{stateN("Lookup.DocumentType"),     stateN("Lookup.DocumentLineType"), stateN("Lookup.DocumentSeries"),
                               stateN("Lookup.PaymentMethod"),    stateN("DebtReceipt.Lookup"),      stateN("Lookup.Vat"),
                               stateN("Lookup.Currency"),         stateN("Lookup.Seller"),           stateN("Lookup.Warehouse"),
                               stateN("Lookup.CODENT"),           stateN("Lookup.NATTRA"),           stateN("Lookup.TransportMode"),
                               stateN("Lookup.AEATInvoiceType"),  stateN("Lookup.DocumentDestination"),
                               stateN("Entity.Address.Query"),    stateN("Company.Header")};
} // namespace

// Each test builds an editor state, or a whole dialog, on the fixture's callbacks and checks what
// it asks for, in which order, and what it keeps of the answers. Replies can be held, released,
// replaced or made to fail, which lets a test look at the state between a request and its answer.
// Two records are compared: the actions the editor asked for, and those that reached the back end.
// States are locals and must be gone before cleanup() drops the fixture.
class TestDocumentFormState : public QObject
{
    Q_OBJECT

private:
    // Made anew for each test, so handlers and recorded actions of one test do not reach the next.
    // It has to outlive every state built on its callbacks.
    std::unique_ptr<DocumentEditorFixture> m_fx;

    // A reply of `action` that fails while `failing` is set and comes from the sample otherwise.
    std::shared_ptr<bool> failWhileSet(const QString &action, const QString &text)
    {
        // The flag is shared between the handler and the test, so a test can write false through
        // the returned pointer and let the next read succeed. A test that ignores the pointer gets
        // a failure that lasts to its end.
        auto failing = std::make_shared<bool>(true);
        // A raw pointer is enough: the handler is kept by the back end of the same fixture that
        // supplies the sample.
        SampleBackend *sample = m_fx->sample;
        m_fx->backend.on(stateN("JQ"), action, [failing, sample, text](const FakeBackend::Request &request) {
            return *failing ? stateErrorRow(text) : sample->handle(request);
        });
        return failing;
    }

    // The fixture's callbacks, noting each action when the editor asks for it.
    WorkspaceEditorCallbacks recording(std::shared_ptr<QStringList> asked)
    {
        // Notes an action when the editor asks for it, which may be well before the client sends
        // it. m_fx->actions() shows the other side, what reached the back end.
        WorkspaceEditorCallbacks callbacks = m_fx->callbacks();
        // The capture copies the original callback before the assignment replaces it. Capturing
        // the callbacks by reference would make the wrapper call itself without end.
        callbacks.lookup = [asked, lookup = callbacks.lookup](QString action, QString query) {
            asked->append(action);
            return lookup(action, query);
        };
        callbacks.execute = [asked, execute = callbacks.execute](QString action, QString query, Row fields) {
            asked->append(action);
            return execute(action, query, fields);
        };
        return callbacks;
    }

    // Lets every reply already sent reach the client: one more exchange on the same client.
    void settle()
    {
        // The exchange is itself recorded, so a count of actions taken afterwards is one higher,
        // as closedWhileRepliesAreHeld() allows for. A failure here ends only this helper, not the
        // test that called it.
        QVERIFY(awaitTask(m_fx->service.companies(m_fx->session)).ok());
    }

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    void init() { m_fx = std::make_unique<DocumentEditorFixture>(); }
    void cleanup() { m_fx.reset(); }

    // Holds every reply, so whatever has been asked for by then cannot have waited for an answer.
    void openingStartsEveryReadTogether()
    {
        const Row row = m_fx->openedRow(m_fx->openInvoice());
        m_fx->hold();
        auto asked = std::make_shared<QStringList>();
        DocumentFormDialogState state(row, false, recording(asked));
        state.open();
        // All ten are asked for before any answer; the client sends six at a time.
        QTRY_COMPARE(asked->size(), 10);
        QTRY_COMPARE(m_fx->backend.heldCount(), 6);
        // A copy, because the recorded list goes on growing once the replies are released and the
        // remaining value lists are asked for.
        const QStringList sent = *asked;
        QCOMPARE(sent.first(), stateN("Lookup.DocumentType"));
        // Compared as sets, since only the first action has a fixed place. The set would hide a
        // repeated action, but ten were counted above and ten different names are listed here.
        QCOMPARE(QSet<QString>(sent.cbegin(), sent.cend()),
                 QSet<QString>({stateN("Lookup.DocumentType"), stateN("Document.Read"), stateN("Document.Line.Query"),
                                stateN("Document.Duplicate.Query"), stateN("Document.File.Query"), stateN("Document.Seal.Query"),
                                stateN("Document.Payment.Query"), stateN("Document.Tax.Query"), stateN("Document.Import.Query"),
                                stateN("Entity.Address.Query")}));
        // Holding ends before the release; otherwise the four reads still queued, and the value
        // lists that follow, would be held in their turn and loading would never finish.
        m_fx->stopHolding();
        m_fx->release();
        QTRY_VERIFY(state.lookups().loaded());
    }

    // The lists are read strictly in turn and applied together, so the form never shows a mixture
    // of filled and missing lists.
    void valueListsComeOneAfterAnother()
    {
        // A new document without an entity: only the value lists are asked for.
        m_fx->hold();
        DocumentFormDialogState state(Row{{stateN("Estado"), stateN("Novo")}, {stateN("Tipo"), stateN("FT")}}, true, m_fx->callbacks());
        // Counts how often lists are applied: it must stay at 0 through the whole loop, although
        // answers are coming in all the time.
        QSignalSpy applied(&state, &DocumentFormDialogState::lookupsChanged);
        state.open();
        // In turn i exactly one request is held and i + 1 have been sent, which proves that list i
        // + 1 is not asked for until list i is answered.
        for (qsizetype i = 0; i < kLookupOrder.size(); ++i) {
            QTRY_COMPARE(m_fx->backend.heldCount(), 1);
            QCOMPARE(m_fx->actions().size(), i + 1);
            QCOMPARE(m_fx->actions().last(), kLookupOrder.at(i));
            QVERIFY(!state.lookups().loaded());
            QVERIFY(!state.lookups().companyHeader());
            QCOMPARE(applied.count(), 0);
            // The same row answers every action, with a code that carries the turn's number. Each
            // list takes from it the fields it knows: Kind serves the payment accounts, Cabecalho
            // the company header.
            m_fx->release({{{stateN("Codigo"), stateN("K%1").arg(i)}, {stateN("Kind"), stateN("Account")}, {stateN("Cabecalho"), stateN("<p>H</p>")}}});
        }
        QTRY_VERIFY(state.lookups().loaded());
        // The reply had no description, so the label falls back to "Sem descrição". K1 is the
        // answer to the second entry of kLookupOrder, the line types.
        QCOMPARE(state.lookups().lists().lineTypes, QList<LookupValue>({{stateN("K1"), stateN("Sem descrição")}}));
        QCOMPARE(codes(state.lookups().lists().destinations), QStringList{stateN("K13")});
        QCOMPARE(codes(state.lookups().lists().companyAddresses), QStringList{stateN("K14")});
        QCOMPARE(state.lookups().companyHeader(), std::optional<QString>(stateN("<p>H</p>")));
        // The document started without a series, so it takes the first one offered, the K2 given
        // in the third turn.
        QCOMPARE(state.field(stateN("Serie")), stateN("K2"));
        QCOMPARE(m_fx->actions(), kLookupOrder);
    }

    // Opens a stored invoice with nothing held or replaced, then checks the lists, the lines, the
    // totals and each section against the sample's own data.
    void everyListFillsFromTheSample()
    {
        const QString number = m_fx->openInvoice();
        QVERIFY(!number.isEmpty());
        DocumentFormDialogState state(m_fx->openedRow(number), false, m_fx->callbacks());
        state.open();
        QTRY_VERIFY(state.lookups().loaded());
        QTRY_VERIFY(!state.lookups().entityAddresses().isEmpty());
        // Taxes are read twice, once on opening with the other sections and once more after the
        // document has been reloaded. Waiting for the second request, then settling, keeps the
        // checks below from running between the two.
        QTRY_VERIFY(state.sections().sectionErrors().isEmpty()
                    && m_fx->actions().count(stateN("Document.Tax.Query")) == 2);
        settle();

        const DocumentFormLookupLists &lists = state.lookups().lists();
        // Each list is paired with a name so that a failure says which one was empty.
        for (const auto &[name, list] : {std::pair{"types", lists.documentTypes}, {"line types", lists.lineTypes},
                                         {"series", lists.series}, {"payment methods", lists.paymentMethods},
                                         {"vat", lists.vatCodes}, {"currencies", lists.currencies},
                                         {"sellers", lists.sellers}, {"warehouses", lists.warehouses},
                                         {"codent", lists.codentValues}, {"nattra", lists.nattraValues},
                                         {"transport", lists.transportModes}, {"aeat", lists.aeatInvoiceTypes},
                                         {"destinations", lists.destinations}}) {
            QVERIFY2(!list.isEmpty(), name);
        }
        // Sellers are labelled by their user code; only accounts pay into; "0" is the company.
        QCOMPARE(lists.sellers.first(), LookupValue({stateN("demo"), stateN("demo")}));
        QCOMPARE(lists.paymentAccounts, QList<LookupValue>({{stateN("CX"), stateN("Caixa")}, {stateN("BCO1"), stateN("Banco, conta à ordem")}}));
        QCOMPARE(lists.companyAddresses, QList<LookupValue>({{stateN("SEDE"), stateN("Sede")}, {stateN("ARM1"), stateN("Armazém")}}));
        QVERIFY(state.lookups().companyHeader() && state.lookups().companyHeader()->contains(stateN("<br/>NIF 509999990<br/>")));
        // Compared without regard to case, because a document keeps its series as it was written
        // even where the list spells it otherwise; seriesReload() has such a row.
        QVERIFY(codes(lists.series).contains(state.field(stateN("Serie")), Qt::CaseInsensitive));

        // The document as stored: three lines whose totals make the header's.
        QCOMPARE(state.lines().size(), 3);
        QCOMPARE(state.lines().at(1).value(stateN("Referencia")), stateN("PRA001"));
        QCOMPARE(state.lines().at(1).value(stateN("Taxa_IVA")), stateN("13"));
        // The header's total keeps the point it was stored with, while the instalment amount on
        // the next line is in the form's own style, with a comma.
        QCOMPARE(state.field(stateN("Total")), stateN("36.54"));
        QCOMPARE(state.field(stateN("Duplicata_Valor")), stateN("36,54"));
        QCOMPARE(state.field(stateN("Tipo")), stateN("FT"));
        QCOMPARE(state.field(stateN("Estado")), QString());
        // Works on a copy, so recalculating does not alter the state that the checks below still
        // read.
        DocumentFormValues recomputed = state.values();
        DocumentForm::recalculateTotals(recomputed);
        // The lines alone must give the stored total: 32,00 before tax and 4,54 of VAT make 36,54.
        QCOMPARE(recomputed.field(stateN("Total")), stateN("36,54"));
        QCOMPARE(recomputed.field(stateN("IVA_Total")), stateN("4,54"));
        QVERIFY(state.lookups().addressTexts().value(stateN("1")).contains(stateN(",")));
        // Its taxes follow its lines (one VAT row per rate, then the withholding it keeps); it
        // has one import record, two instalments, one attachment and one seal, and no payment.
        const QMap<QString, qsizetype> expectedRows{{stateN("Document.Tax.Query"), 4},
                                                    {stateN("Document.Import.Query"), 1},
                                                    {stateN("Document.Duplicate.Query"), 2},
                                                    {stateN("Document.File.Query"), 1},
                                                    {stateN("Document.Seal.Query"), 1}};
        // Goes through every section the editor knows. One that is missing from the map is
        // expected to be empty, so a section added later fails here if the sample has rows for it.
        for (const QString &action : DocumentFormSections::sectionActions()) {
            QCOMPARE(state.sections().section(action).size(), expectedRows.value(action, 0));
        }
        QVERIFY(!state.error());
    }

    // A document not yet created has no number to read by. Lists and addresses are still needed,
    // but no action that begins with "Document." may be sent; the "Lookup.Document…" ones do not
    // match that prefix.
    void newDocumentReadsNoDocument()
    {
        DocumentFormDialogState state(
            Row{{stateN("Estado"), stateN("Novo")}, {stateN("Entidade"), stateN("C0001")}, {stateN("Tipo"), stateN("FT")}, {stateN("Serie"), stateN("")}}, true,
            m_fx->callbacks());
        state.open();
        QTRY_VERIFY(state.lookups().loaded());
        QTRY_VERIFY(!state.lookups().entityAddresses().isEmpty());
        settle();
        const QStringList sent = m_fx->actions();
        for (const QString &action : sent) {
            QVERIFY2(!action.startsWith(stateN("Document.")), qPrintable(action));
        }
        // Once among the value lists, for the company's own addresses, and once for the entity
        // C0001.
        QCOMPARE(sent.count(stateN("Entity.Address.Query")), 2);
        QCOMPARE(state.field(stateN("Serie")), state.lookups().lists().series.value(0).code);
        // Needed beside the line above: with an empty list, value(0) gives a default entry whose
        // empty code would equal an empty field, and the comparison would pass for nothing.
        QVERIFY(!state.field(stateN("Serie")).isEmpty());
    }

    // The series depend on the document type. If the type changes while they are being read, the
    // answer belongs to the old type and must not be applied.
    void seriesOfAChangedTypeIsDropped()
    {
        // Holds this one read and lets the others through, so loading stops exactly where the type
        // can change under it.
        m_fx->hold(stateN("Lookup.DocumentSeries"));
        DocumentFormDialogState state(Row{{stateN("Tipo"), stateN("FT")}, {stateN("Serie"), stateN("X")}}, true, m_fx->callbacks());
        state.open();
        QTRY_COMPARE(m_fx->backend.heldCount(), 1);
        // The held request was made for FT. From here on its answer, series Z, is out of date.
        state.setField(stateN("Tipo"), stateN("FS"));
        m_fx->stopHolding();
        m_fx->release({{{stateN("Serie"), stateN("Z")}}});
        QTRY_VERIFY(state.lookups().loaded());
        QVERIFY(state.lookups().lists().series.isEmpty());
        // The old series stays, neither replaced by Z nor emptied, and the lists that do not
        // depend on the type are applied as usual.
        QCOMPARE(state.field(stateN("Serie")), stateN("X"));
        QVERIFY(!state.lookups().lists().documentTypes.isEmpty());
    }

    // Covers what a series reload does with the current series: keep it, replace it by the first
    // one offered, or add it to the list.
    void seriesReload_data()
    {
        QTest::addColumn<QString>("serie");
        QTest::addColumn<Rows>("reply");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("number"); // "" for a document not yet created
        QTest::addColumn<int>("offered");
        const Rows ab{{{stateN("Serie"), stateN("A")}}, {{stateN("Serie"), stateN("B")}}};
        // "b" matches the offered "B" whatever the case, and the field keeps its own spelling.
        QTest::newRow("kept in its own case") << stateN("b") << ab << stateN("b") << QString() << 2;
        // X is not among A and B, so the first offered, A, takes its place.
        QTest::newRow("not offered") << stateN("X") << ab << stateN("A") << QString() << 2;
        // With nothing to choose from, the current series is left alone.
        QTest::newRow("empty list") << stateN("X") << Rows{} << stateN("X") << QString() << 0;
        // A blank series counts as none. The row also names its code Codigo instead of Serie, and
        // either is accepted.
        QTest::newRow("blank series") << stateN(" ") << Rows{{{stateN("Codigo"), stateN("C")}}} << stateN("C") << QString() << 1;
        // A purchase numbered in its supplier series keeps it, offered first.
        QTest::newRow("issued in a series not offered") << stateN("F") << ab << stateN("F") << stateN("7") << 3;
    }
    void seriesReload()
    {
        QFETCH(QString, serie);
        QFETCH(Rows, reply);
        QFETCH(QString, expected);
        QFETCH(QString, number);
        QFETCH(int, offered);
        m_fx->backend.on(stateN("JQ"), stateN("Lookup.DocumentSeries"),
                         [reply](const FakeBackend::Request &) { return OfficeBackendFixture::rowsReply(reply); });
        // A document without a number is opened as new. The number decides whether a series that
        // is not offered may be replaced.
        DocumentFormDialogState state(Row{{stateN("Tipo"), stateN("FT")}, {stateN("Serie"), serie}, {stateN("Documento"), number}},
                                      number.isEmpty(), m_fx->callbacks());
        QVERIFY(awaitTask(state.lookups().reloadSeriesForType()).ok());
        QCOMPARE(state.field(stateN("Serie")), expected);
        // For the issued document in series F the two offered become three: F first, then A and B.
        QCOMPARE(state.lookups().lists().series.size(), offered);
        if (!number.isEmpty()) {
            QCOMPARE(state.lookups().lists().series.value(0).code, expected);
        }
    }

    // If the document itself cannot be found but its lines can, the row the state was built from
    // serves as the header.
    void reloadAppliesTheRowWhenTheReadIsEmpty()
    {
        const QString number = m_fx->openInvoice();
        m_fx->backend.on(stateN("JQ"), stateN("Document.Read"),
                         [](const FakeBackend::Request &) { return OfficeBackendFixture::rowsReply({}); });
        Row row{{stateN("Documento"), number}, {stateN("Tipo"), stateN("FT")}, {stateN("Valor_Total"), stateN("0")}};
        DocumentFormDialogState state(row, false, m_fx->callbacks());
        QVERIFY(state.lines().isEmpty());
        QVERIFY(awaitTask(state.reloadDocument()).ok());
        QCOMPARE(state.lines().size(), 3);
        // The row carries no totals, so the lines' own amounts make them.
        QCOMPARE(state.field(stateN("Total")), stateN("36,54"));
        // 32,00 is the sum before tax; with the 4,54 of VAT it makes the 36,54 checked above.
        QCOMPARE(state.field(stateN("Sub_Total")), stateN("32,00"));
        // The first two requests, skipped here, are the document and its lines. Series and taxes
        // follow only after them, since both rest on what was read.
        QCOMPARE(m_fx->actions().mid(2), QStringList({stateN("Lookup.DocumentSeries"), stateN("Document.Tax.Query")}));
    }

    // With neither a header nor lines read, applying the bare row would wipe what the form holds,
    // so the values must stay exactly as they were.
    void reloadWithNothingReadAppliesNothing()
    {
        for (const char *action : {"Document.Read", "Document.Line.Query"}) {
            m_fx->backend.on(stateN("JQ"), stateN(action), [](const FakeBackend::Request &) { return OfficeBackendFixture::rowsReply({}); });
        }
        const Row row{{stateN("Documento"), m_fx->openInvoice()}, {stateN("Referencia_1"), stateN("A")}, {stateN("Serie"), stateN("Q")}};
        DocumentFormDialogState state(row, false, m_fx->callbacks());
        const DocumentFormValues before = state.values();
        QVERIFY(awaitTask(state.reloadDocument()).ok());
        QCOMPARE(state.values(), before);
        // The taxes are still read, but not the series: nothing was applied that could have
        // changed the type.
        QCOMPARE(m_fx->actions().mid(2), QStringList{stateN("Document.Tax.Query")});
    }

    // The document is answered and only its lines fail. The two are applied together or not at
    // all, so the header alone must not get into the form.
    void failedReadKeepsItsErrorLine()
    {
        const QString number = m_fx->openInvoice();
        std::shared_ptr<bool> failing = failWhileSet(stateN("Document.Line.Query"), stateN("As linhas não foram lidas."));
        DocumentFormDialogState state(m_fx->openedRow(number), false, m_fx->callbacks());
        const DocumentFormValues before = state.values();
        // The task ends well even though a read failed. The failure is found in error(), so a
        // caller that tests only the result would miss it.
        QVERIFY(awaitTask(state.reloadDocument()).ok());
        QCOMPARE(state.values(), before);
        QVERIFY(state.error());
        const QString shown = *state.error();
        QVERIFY(!m_fx->actions().contains(stateN("Document.Tax.Query")));

        *failing = false;
        QVERIFY(awaitTask(state.reloadDocument()).ok());
        QCOMPARE(state.lines().size(), 3);
        // A later success does not take the line away, unlike a section's error, which its next
        // good read removes.
        QCOMPARE(state.error(), std::optional<QString>(shown));
    }

    // A failed create says so above the form without moving it: a second click where the first
    // one went still hits the button.
    void aFailedCreateLeavesTheFormWhereItWas()
    {
        failWhileSet(stateN("Document.Create"), stateN("O servidor recusou o documento."));
        DocumentFormDialog dialog(Row{}, true, m_fx->callbacks());
        // A fixed size, so the only thing that could move the button is the error line that
        // appears.
        dialog.resize(1280, 700);
        dialog.show();
        // The button's place is measured after the lists have arrived, so that filling them cannot
        // be mistaken for the movement under test.
        QTRY_VERIFY(dialog.state()->lookups().loaded());
        auto *create = dialog.findChild<QPushButton *>(stateN("createDocument"));
        QVERIFY(create);
        QTRY_VERIFY(create->isVisible());
        // Measured from the dialog's corner, so a window manager moving the window makes no
        // difference.
        const QPoint before = create->mapTo(&dialog, QPoint(0, 0));
        QTest::mouseClick(create, Qt::LeftButton);
        QTRY_VERIFY(!dialog.errorLines().isEmpty());
        QCOMPARE(create->mapTo(&dialog, QPoint(0, 0)), before);
    }

    // A section's failure is kept apart from the form's own error and shown with the action's name
    // in front. It lasts until that section is read successfully.
    void failedTaxReadIsASectionErrorUntilASuccess()
    {
        std::shared_ptr<bool> failing = failWhileSet(stateN("Document.Tax.Query"), stateN("Impostos indisponíveis."));
        const QString number = m_fx->openInvoice();
        DocumentFormDialog dialog(m_fx->openedRow(number), false, m_fx->callbacks());
        DocumentFormDialogState *state = dialog.state();
        // The dialog begins its opening reads by itself, so open() is not called here. One entry
        // stands for the section however many of its reads fail.
        QTRY_COMPARE(state->sections().sectionErrors().size(), 1);
        QCOMPARE(state->sections().sectionErrors().first().first, stateN("Document.Tax.Query"));
        QTRY_VERIFY(state->lookups().loaded());
        QCOMPARE(dialog.errorLines(),
                 QStringList{stateN("Document.Tax.Query: ") + state->sections().sectionErrors().first().second});
        QVERIFY(!state->error());

        *failing = false;
        // Reads this section alone; its success removes the entry and, with it, the dialog's line.
        QVERIFY(awaitTask(state->sections().loadSection(stateN("Document.Tax.Query"))).ok());
        QVERIFY(state->sections().sectionErrors().isEmpty());
        QVERIFY(dialog.errorLines().isEmpty());
    }

    // The errors are listed in the order in which they first occurred, so lines on show do not
    // jump about as reads are repeated.
    void sectionErrorsKeepTheirOrder()
    {
        failWhileSet(stateN("Document.Seal.Query"), stateN("Selos indisponíveis."));
        failWhileSet(stateN("Document.File.Query"), stateN("Ficheiros indisponíveis."));
        DocumentFormDialogState state(m_fx->openedRow(m_fx->openInvoice()), false, m_fx->callbacks());
        QVERIFY(awaitTask(state.sections().loadSection(stateN("Document.Seal.Query"))).ok());
        QVERIFY(awaitTask(state.sections().loadSection(stateN("Document.File.Query"))).ok());
        // The seals fail a second time. The entry is updated where it stands: still two entries,
        // the seals first, not moved behind the files.
        QVERIFY(awaitTask(state.sections().loadSection(stateN("Document.Seal.Query"))).ok());
        QCOMPARE(state.sections().sectionErrors().size(), 2);
        QCOMPARE(state.sections().sectionErrors().at(0).first, stateN("Document.Seal.Query"));
        QCOMPARE(state.sections().sectionErrors().at(1).first, stateN("Document.File.Query"));
    }

    // Both calls end well without sending anything, so callers need not check for a number first.
    void documentWithoutNumberReadsNothing()
    {
        DocumentFormDialogState state(Row{{stateN("Nome"), stateN("Sem número")}}, false, m_fx->callbacks());
        QVERIFY(awaitTask(state.reloadDocument()).ok());
        QVERIFY(awaitTask(state.sections().loadSection(stateN("Document.Tax.Query"))).ok());
        QVERIFY(m_fx->actions().isEmpty());
    }

    // The same action serves the company's addresses and the entity's, so one failure empties both
    // lists. The other value lists still load, and no error is shown.
    void failedAddressesEmptyTheListSilently()
    {
        failWhileSet(stateN("Entity.Address.Query"), stateN("Moradas indisponíveis."));
        DocumentFormDialogState state(Row{{stateN("Entidade"), stateN("C0001")}}, true, m_fx->callbacks());
        state.open();
        QTRY_VERIFY(state.lookups().loaded());
        QVERIFY(state.lookups().lists().companyAddresses.isEmpty());
        QVERIFY(!state.lookups().lists().documentTypes.isEmpty());
        QVERIFY(state.lookups().entityAddresses().isEmpty());
        QVERIFY(!state.error());
    }

    // Closing the dialog with six requests unanswered and four still queued must not let a late
    // reply touch the destroyed state or start a further read.
    void closedWhileRepliesAreHeld()
    {
        const Row row = m_fx->openedRow(m_fx->openInvoice());
        m_fx->hold();
        auto asked = std::make_shared<QStringList>();
        // Created with new because the test has to destroy it at a chosen moment, while the
        // replies are held.
        auto *dialog = new DocumentFormDialog(row, false, recording(asked));
        // A QPointer turns null when its object is destroyed, which makes the check after the
        // delete possible without reading freed memory.
        QPointer<DocumentFormDialogState> state = dialog->state();
        QTRY_COMPARE(asked->size(), 10);
        QTRY_COMPARE(m_fx->backend.heldCount(), 6);
        delete dialog;
        QVERIFY(!state);
        m_fx->stopHolding();
        // The released row has a number, a code and a total, so there would be something to apply
        // if anything were still listening.
        m_fx->release({{{stateN("Documento"), stateN("1")}, {stateN("Codigo"), stateN("A")}, {stateN("Valor_Total"), stateN("9")}}});
        // The four queued requests still go out after the dialog is gone: closing drops the
        // answers, not the requests.
        QTRY_COMPARE(m_fx->actions().size(), 10);
        settle();
        // Nothing follows: no further value list, no series, no tax reload.
        QCOMPARE(asked->size(), 10);
        // Ten from the opening plus the one that settle() sends itself.
        QCOMPARE(m_fx->actions().size(), 10 + 1);
    }
};

// As Q_OBJECT is used in a .cpp, the generated .moc is included below the class; without it the
// test would not link.
QTEST_MAIN(TestDocumentFormState)
#include "tst_document_form_state.moc"
