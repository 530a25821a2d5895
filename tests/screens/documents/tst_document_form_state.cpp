// The editor's state on the sample back end: what opening sends and when, the value lists,
// the series guard, reloads and their error lines, and answers that arrive too late.
#include "screens/documents/editor/document_form_dialog.h"
#include "screens/documents/editor/document_form_dialog_state.h"
#include "services/quenzor_error_text.h"

#include "await_task.h"
#include "document_editor_fixture.h"
#include "office_backend_fixture.h"

#include <QPointer>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {
// Reads the literal as UTF-8, so that accented texts such as "Sem descrição" compare equal to what
// the editor holds.
QString n(const char *text)
{
    return QString::fromUtf8(text);
}

// The failure travels inside the data: a single row whose Erro is "1", with the text and code
// beside it. Tests that use it therefore check that the editor looks into the rows before taking
// them as a result.
FakeBackend::Reply errorRow(const QString &text)
{
    return OfficeBackendFixture::rowsReply(
        {Row{{n("Erro"), n("1")}, {n("Erro_Texto"), text}, {n("Codigo_Erro"), n("SERVICE_ERROR")}}});
}

// Keeps the order and drops the labels, for checks where only the codes count.
QStringList codes(const QList<LookupValue> &list)
{
    QStringList out;
    for (const LookupValue &item : list) {
        out << item.code;
    }
    return out;
}

// The position of a name matters. valueListsComeOneAfterAnother() compares the i-th request with
// the i-th entry and answers it with the code "K" plus i, so line types get K1, series K2,
// destinations K13 and company addresses K14. Moving an entry moves those expected codes too.
const QStringList kLookupOrder{n("Lookup.DocumentType"),     n("Lookup.DocumentLineType"), n("Lookup.DocumentSeries"),
                               n("Lookup.PaymentMethod"),    n("DebtReceipt.Lookup"),      n("Lookup.Vat"),
                               n("Lookup.Currency"),         n("Lookup.Seller"),           n("Lookup.Warehouse"),
                               n("Lookup.CODENT"),           n("Lookup.NATTRA"),           n("Lookup.TransportMode"),
                               n("Lookup.AEATInvoiceType"),  n("Lookup.DocumentDestination"),
                               n("Entity.Address.Query"),    n("Company.Header")};
} // namespace

// Each test builds a state, or a dialog that holds one, from a row, a flag for a new document and
// the fixture's callbacks, then compares the state with the requests that reached the fake back
// end. States made as locals are gone before cleanup() drops the fixture they call into.
class TestDocumentFormState : public QObject
{
    Q_OBJECT

private:
    // Made by init() and dropped by cleanup(), so handlers, held replies and recorded actions do
    // not pass from one test to the next.
    std::unique_ptr<DocumentEditorFixture> m_fx;

    // A reply of `action` that fails while `failing` is set and comes from the sample otherwise.
    std::shared_ptr<bool> failWhileSet(const QString &action, const QString &text)
    {
        // Shared with the handler, which outlives this call. A test clears the flag to let the
        // next request succeed; a test that ignores the returned pointer leaves the action failing
        // to its end.
        auto failing = std::make_shared<bool>(true);
        SampleBackend *sample = m_fx->sample;
        m_fx->backend.on(n("JQ"), action, [failing, sample, text](const FakeBackend::Request &request) {
            return *failing ? errorRow(text) : sample->handle(request);
        });
        return failing;
    }

    // The fixture's callbacks, noting each action when the editor asks for it.
    WorkspaceEditorCallbacks recording(std::shared_ptr<QStringList> asked)
    {
        // This is a copy, so the wrappers below leave the fixture's own callbacks as they were.
        WorkspaceEditorCallbacks callbacks = m_fx->callbacks();
        // The capture takes the original callback before the member is replaced; reading the
        // member inside the lambda would make it call itself. Names are noted when the editor
        // asks, which may be earlier than the back end sees them, as the client limits how many it
        // sends at once.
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
        // The companies request is itself recorded by the back end, so counts taken after this
        // call are one higher. A failing check leaves only this helper: the test is marked as
        // failed but its remaining lines still run.
        QVERIFY(awaitTask(m_fx->service.companies(m_fx->session)).ok());
    }

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    void init() { m_fx = std::make_unique<DocumentEditorFixture>(); }
    // Without the reset, init() would build the next fixture while the old one is still alive,
    // because the assignment drops the old one last.
    void cleanup() { m_fx.reset(); }

    void openingStartsEveryReadTogether()
    {
        // The invoice must be opened before hold(), since opening it needs answers from the back
        // end.
        const Row row = m_fx->openedRow(m_fx->openInvoice());
        m_fx->hold();
        auto asked = std::make_shared<QStringList>();
        DocumentFormDialogState state(row, false, recording(asked));
        state.open();
        // All ten are asked for before any answer; the client sends six at a time.
        QTRY_COMPARE(asked->size(), 10);
        QTRY_COMPARE(m_fx->backend.heldCount(), 6);
        const QStringList sent = *asked;
        // The value lists run as a chain, so only its first link is among the ten; the other nine
        // are the document, its lines, its sections and the entity's addresses.
        QCOMPARE(sent.first(), n("Lookup.DocumentType"));
        // Compared as sets because only the first place is fixed. Ten different names against a
        // size of ten also shows that nothing was asked for twice.
        QCOMPARE(QSet<QString>(sent.cbegin(), sent.cend()),
                 QSet<QString>({n("Lookup.DocumentType"), n("Document.Read"), n("Document.Line.Query"),
                                n("Document.Duplicate.Query"), n("Document.File.Query"), n("Document.Seal.Query"),
                                n("Document.Payment.Query"), n("Document.Tax.Query"), n("Document.Import.Query"),
                                n("Entity.Address.Query")}));
        // Holding has to stop before the release. Otherwise the four requests still waiting in the
        // client, and every later value list, would be held in turn and the lists would never
        // finish loading.
        m_fx->stopHolding();
        m_fx->release();
        QTRY_VERIFY(state.lookupsLoaded());
    }

    void valueListsComeOneAfterAnother()
    {
        // A new document without an entity: only the value lists are asked for.
        m_fx->hold();
        DocumentFormDialogState state(Row{{n("Estado"), n("Novo")}, {n("Tipo"), n("FT")}}, true, m_fx->callbacks());
        QSignalSpy applied(&state, &DocumentFormDialogState::lookupsChanged);
        state.open();
        for (qsizetype i = 0; i < kLookupOrder.size(); ++i) {
            // One held request at each step shows that the next list is asked for only after the
            // previous answer has come.
            QTRY_COMPARE(m_fx->backend.heldCount(), 1);
            QCOMPARE(m_fx->actions().size(), i + 1);
            QCOMPARE(m_fx->actions().last(), kLookupOrder.at(i));
            QVERIFY(!state.lookupsLoaded());
            QVERIFY(!state.companyHeader());
            // The lists are published together at the end: until the last reply the signal stays
            // silent and the header has no value.
            QCOMPARE(applied.count(), 0);
            // One row shape serves all sixteen requests: Codigo gives the code, Kind marks it as
            // an account for the payment lists, and Cabecalho is read by the company header.
            m_fx->release({{{n("Codigo"), n("K%1").arg(i)}, {n("Kind"), n("Account")}, {n("Cabecalho"), n("<p>H</p>")}}});
        }
        QTRY_VERIFY(state.lookupsLoaded());
        // The reply had no description, so the label falls back to the fixed text.
        QCOMPARE(state.lookups().lineTypes, QList<LookupValue>({{n("K1"), n("Sem descrição")}}));
        QCOMPARE(codes(state.lookups().destinations), QStringList{n("K13")});
        QCOMPARE(codes(state.lookups().companyAddresses), QStringList{n("K14")});
        QCOMPARE(state.companyHeader(), std::optional<QString>(n("<p>H</p>")));
        // The opening row names no series, so the first one offered, K2 from the third request, is
        // filled in.
        QCOMPARE(state.field(n("Serie")), n("K2"));
        QCOMPARE(m_fx->actions(), kLookupOrder);
    }

    void everyListFillsFromTheSample()
    {
        const QString number = m_fx->openInvoice();
        QVERIFY(!number.isEmpty());
        DocumentFormDialogState state(m_fx->openedRow(number), false, m_fx->callbacks());
        state.open();
        QTRY_VERIFY(state.lookupsLoaded());
        QTRY_VERIFY(!state.entityAddresses().isEmpty());
        // The tax read is sent twice: once with the other sections on opening, and again after the
        // document has been applied. Waiting for the second keeps the checks below from running
        // between the two; settle() then lets its reply arrive.
        QTRY_VERIFY(state.sectionErrors().isEmpty() && m_fx->actions().count(n("Document.Tax.Query")) == 2);
        settle();

        const DocumentFormLookups &lists = state.lookups();
        // Only the first entry spells out std::pair; the others convert to its type. The name is
        // there for the failure message, which would otherwise not tell which list was empty.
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
        QCOMPARE(lists.sellers.first(), LookupValue({n("demo"), n("demo")}));
        QCOMPARE(lists.paymentAccounts, QList<LookupValue>({{n("CX"), n("Caixa")}, {n("BCO1"), n("Banco, conta à ordem")}}));
        QCOMPARE(lists.companyAddresses, QList<LookupValue>({{n("SEDE"), n("Sede")}, {n("ARM1"), n("Armazém")}}));
        // The header is held as markup, so an ampersand is still written as its entity. The first
        // half guards the access to an optional that may be empty.
        QVERIFY(state.companyHeader() && state.companyHeader()->contains(n("&amp;")));
        // Case is ignored because a series already in the field keeps its own spelling when the
        // list offers it in another.
        QVERIFY(codes(lists.series).contains(state.field(n("Serie")), Qt::CaseInsensitive));

        // The document as stored: three lines whose totals make the header's.
        QCOMPARE(state.lines().size(), 3);
        QCOMPARE(state.lines().at(1).value(n("Referencia")), n("PRA001"));
        QCOMPARE(state.lines().at(1).value(n("Taxa_IVA")), n("13"));
        // The stored total keeps the server's decimal point, while the duplicate value derived
        // from it is written by the editor with a comma.
        QCOMPARE(state.field(n("Total")), n("36.54"));
        QCOMPARE(state.field(n("Duplicata_Valor")), n("36,54"));
        QCOMPARE(state.field(n("Tipo")), n("FT"));
        QCOMPARE(state.field(n("Estado")), QString());
        // Recalculated on a copy, so the state under test stays as the server filled it. The
        // result agrees with the stored total: 32,00 net and 4,54 tax make 36,54.
        DocumentFormValues recomputed = state.values();
        DocumentForm::recalculateTotals(recomputed);
        QCOMPARE(recomputed.field(n("Total")), n("36,54"));
        QCOMPARE(recomputed.field(n("IVA_Total")), n("4,54"));
        QVERIFY(state.addressTexts().value(n("1")).contains(n(",")));
        for (const QString &action : DocumentFormDialogState::sectionActions()) {
            // No section error was left above, so an empty section here means a read that found
            // nothing, not one that failed.
            QVERIFY2(state.section(action).isEmpty(), qPrintable(action));
        }
        QVERIFY(!state.error());
    }

    void newDocumentReadsNoDocument()
    {
        DocumentFormDialogState state(
            Row{{n("Estado"), n("Novo")}, {n("Entidade"), n("C0001")}, {n("Tipo"), n("FT")}, {n("Serie"), n("")}}, true,
            m_fx->callbacks());
        state.open();
        QTRY_VERIFY(state.lookupsLoaded());
        QTRY_VERIFY(!state.entityAddresses().isEmpty());
        settle();
        const QStringList sent = m_fx->actions();
        for (const QString &action : sent) {
            // The dot matters: value lists such as "Lookup.DocumentType" are allowed, and only
            // reads that start with "Document." need a stored document.
            QVERIFY2(!action.startsWith(n("Document.")), qPrintable(action));
        }
        // One request is for the customer C0001, the other is the company's own addresses in the
        // chain of value lists.
        QCOMPARE(sent.count(n("Entity.Address.Query")), 2);
        // A blank series counts as none, so the first one offered is taken. value(0) gives an
        // empty entry for an empty list, which would make this comparison pass on nothing; the
        // next check rules that out.
        QCOMPARE(state.field(n("Serie")), state.lookups().series.value(0).code);
        QVERIFY(!state.field(n("Serie")).isEmpty());
    }

    void seriesOfAChangedTypeIsDropped()
    {
        m_fx->hold(n("Lookup.DocumentSeries"));
        DocumentFormDialogState state(Row{{n("Tipo"), n("FT")}, {n("Serie"), n("X")}}, true, m_fx->callbacks());
        state.open();
        QTRY_COMPARE(m_fx->backend.heldCount(), 1);
        // The type changes while the series of FT are still on their way. The reply then belongs
        // to a type no longer chosen, so Z must reach neither the list nor the field.
        state.setField(n("Tipo"), n("FS"));
        m_fx->stopHolding();
        m_fx->release({{{n("Serie"), n("Z")}}});
        QTRY_VERIFY(state.lookupsLoaded());
        QVERIFY(state.lookups().series.isEmpty());
        QCOMPARE(state.field(n("Serie")), n("X"));
        // Only the late series are dropped; the rest of the chain goes on and is applied.
        QVERIFY(!state.lookups().documentTypes.isEmpty());
    }

    void seriesReload_data()
    {
        QTest::addColumn<QString>("serie");
        QTest::addColumn<Rows>("reply");
        QTest::addColumn<QString>("expected");
        // "b" matches the offered "B" without regard to case, and the field is not rewritten to
        // the list's spelling.
        QTest::newRow("kept in its own case") << n("b") << Rows{{{n("Serie"), n("A")}}, {{n("Serie"), n("B")}}} << n("b");
        // X is not among A and B, so the first offered series replaces it; in the next case
        // nothing is offered and X stays.
        QTest::newRow("not offered") << n("X") << Rows{{{n("Serie"), n("A")}}, {{n("Serie"), n("B")}}} << n("A");
        QTest::newRow("empty list") << n("X") << Rows{} << n("X");
        // A blank counts as no series, and the code is taken from Codigo when the row has no
        // Serie.
        QTest::newRow("blank series") << n(" ") << Rows{{{n("Codigo"), n("C")}}} << n("C");
    }
    void seriesReload()
    {
        QFETCH(QString, serie);
        QFETCH(Rows, reply);
        QFETCH(QString, expected);
        m_fx->backend.on(n("JQ"), n("Lookup.DocumentSeries"),
                         [reply](const FakeBackend::Request &) { return OfficeBackendFixture::rowsReply(reply); });
        DocumentFormDialogState state(Row{{n("Tipo"), n("FT")}, {n("Serie"), serie}}, true, m_fx->callbacks());
        // The reload works without open(), so no other request can touch the field meanwhile.
        QVERIFY(awaitTask(state.reloadSeriesForType()).ok());
        QCOMPARE(state.field(n("Serie")), expected);
        QCOMPARE(state.lookups().series.size(), reply.size());
    }

    void reloadAppliesTheRowWhenTheReadIsEmpty()
    {
        const QString number = m_fx->openInvoice();
        // Replaces the sample's answer for this one action; the lines still come from the sample.
        m_fx->backend.on(n("JQ"), n("Document.Read"),
                         [](const FakeBackend::Request &) { return OfficeBackendFixture::rowsReply({}); });
        Row row{{n("Documento"), number}, {n("Tipo"), n("FT")}, {n("Valor_Total"), n("0")}};
        DocumentFormDialogState state(row, false, m_fx->callbacks());
        // Building the state reads nothing, so the three lines below can only come from the
        // reload.
        QVERIFY(state.lines().isEmpty());
        QVERIFY(awaitTask(state.reloadDocument()).ok());
        QCOMPARE(state.lines().size(), 3);
        // The row carries no totals, so the lines' own amounts make them.
        QCOMPARE(state.field(n("Total")), n("36,54"));
        QCOMPARE(state.field(n("Sub_Total")), n("32,00"));
        // The first two requests are the document and its lines. The series and tax reads follow
        // only once the document has been applied.
        QCOMPARE(m_fx->actions().mid(2), QStringList({n("Lookup.DocumentSeries"), n("Document.Tax.Query")}));
    }

    void reloadWithNothingReadAppliesNothing()
    {
        for (const char *action : {"Document.Read", "Document.Line.Query"}) {
            m_fx->backend.on(n("JQ"), n(action), [](const FakeBackend::Request &) { return OfficeBackendFixture::rowsReply({}); });
        }
        // The row is chosen to show up if it were applied: Referencia_1 would become a line, and
        // Serie Q could be replaced by a series reload.
        const Row row{{n("Documento"), m_fx->openInvoice()}, {n("Referencia_1"), n("A")}, {n("Serie"), n("Q")}};
        DocumentFormDialogState state(row, false, m_fx->callbacks());
        const DocumentFormValues before = state.values();
        QVERIFY(awaitTask(state.reloadDocument()).ok());
        QCOMPARE(state.values(), before);
        // With nothing applied the series are not reloaded, but the tax section still is.
        QCOMPARE(m_fx->actions().mid(2), QStringList{n("Document.Tax.Query")});
    }

    void failedReadKeepsItsErrorLine()
    {
        const QString number = m_fx->openInvoice();
        std::shared_ptr<bool> failing = failWhileSet(n("Document.Line.Query"), n("As linhas não foram lidas."));
        DocumentFormDialogState state(m_fx->openedRow(number), false, m_fx->callbacks());
        const DocumentFormValues before = state.values();
        // The task ends well even though a read failed; the failure shows only through error().
        QVERIFY(awaitTask(state.reloadDocument()).ok());
        // The header read succeeded, yet it is not applied without its lines, so header and lines
        // cannot come from different moments.
        QCOMPARE(state.values(), before);
        QVERIFY(state.error());
        const QString shown = *state.error();
        QVERIFY(!m_fx->actions().contains(n("Document.Tax.Query")));

        *failing = false;
        QVERIFY(awaitTask(state.reloadDocument()).ok());
        QCOMPARE(state.lines().size(), 3);
        // A later success fills the document but leaves the line of the earlier failure as it was.
        QCOMPARE(state.error(), std::optional<QString>(shown));
    }

    void failedTaxReadIsASectionErrorUntilASuccess()
    {
        std::shared_ptr<bool> failing = failWhileSet(n("Document.Tax.Query"), n("Impostos indisponíveis."));
        const QString number = m_fx->openInvoice();
        // The dialog opens its state by itself, so this test never calls open().
        DocumentFormDialog dialog(m_fx->openedRow(number), false, m_fx->callbacks());
        DocumentFormDialogState *state = dialog.state();
        QTRY_COMPARE(state->sectionErrors().size(), 1);
        QCOMPARE(state->sectionErrors().first().first, n("Document.Tax.Query"));
        QTRY_VERIFY(state->lookupsLoaded());
        // A section's line is built from the action, a colon and the error text; the general error
        // stays empty, so it adds no second line.
        QCOMPARE(dialog.errorLines(), QStringList{n("Document.Tax.Query: ") + state->sectionErrors().first().second});
        QVERIFY(!state->error());

        *failing = false;
        QVERIFY(awaitTask(state->loadSection(n("Document.Tax.Query"))).ok());
        QVERIFY(state->sectionErrors().isEmpty());
        QVERIFY(dialog.errorLines().isEmpty());
    }

    void sectionErrorsKeepTheirOrder()
    {
        failWhileSet(n("Document.Seal.Query"), n("Selos indisponíveis."));
        failWhileSet(n("Document.File.Query"), n("Ficheiros indisponíveis."));
        DocumentFormDialogState state(m_fx->openedRow(m_fx->openInvoice()), false, m_fx->callbacks());
        QVERIFY(awaitTask(state.loadSection(n("Document.Seal.Query"))).ok());
        QVERIFY(awaitTask(state.loadSection(n("Document.File.Query"))).ok());
        // The seal read fails again while it already has an entry. That entry keeps its first
        // place and is not added a second time, so the order is that of first failure.
        QVERIFY(awaitTask(state.loadSection(n("Document.Seal.Query"))).ok());
        QCOMPARE(state.sectionErrors().size(), 2);
        QCOMPARE(state.sectionErrors().at(0).first, n("Document.Seal.Query"));
        QCOMPARE(state.sectionErrors().at(1).first, n("Document.File.Query"));
    }

    void documentWithoutNumberReadsNothing()
    {
        DocumentFormDialogState state(Row{{n("Nome"), n("Sem número")}}, false, m_fx->callbacks());
        // Without a document number both calls end well before any request is made.
        QVERIFY(awaitTask(state.reloadDocument()).ok());
        QVERIFY(awaitTask(state.loadSection(n("Document.Tax.Query"))).ok());
        QVERIFY(m_fx->actions().isEmpty());
    }

    void failedAddressesEmptyTheListSilently()
    {
        // This one action serves the customer and the company, so both address lists fail here.
        // The chain still has to finish, fill the other lists and show no error.
        failWhileSet(n("Entity.Address.Query"), n("Moradas indisponíveis."));
        DocumentFormDialogState state(Row{{n("Entidade"), n("C0001")}}, true, m_fx->callbacks());
        state.open();
        QTRY_VERIFY(state.lookupsLoaded());
        QVERIFY(state.lookups().companyAddresses.isEmpty());
        QVERIFY(!state.lookups().documentTypes.isEmpty());
        QVERIFY(state.entityAddresses().isEmpty());
        QVERIFY(!state.error());
    }

    void closedWhileRepliesAreHeld()
    {
        const Row row = m_fx->openedRow(m_fx->openInvoice());
        m_fx->hold();
        auto asked = std::make_shared<QStringList>();
        auto *dialog = new DocumentFormDialog(row, false, recording(asked));
        // The guarded pointer turns null when its object is destroyed, which shows below that the
        // state goes with the dialog.
        QPointer<DocumentFormDialogState> state = dialog->state();
        QTRY_COMPARE(asked->size(), 10);
        QTRY_COMPARE(m_fx->backend.heldCount(), 6);
        delete dialog;
        QVERIFY(!state);
        m_fx->stopHolding();
        // The reply carries a number, a code and a total, so a surviving state would have
        // something to apply and would ask for more.
        m_fx->release({{{n("Documento"), n("1")}, {n("Codigo"), n("A")}, {n("Valor_Total"), n("9")}}});
        // The four requests still queued in the client are sent even though their dialog is gone,
        // so the back end sees all ten.
        QTRY_COMPARE(m_fx->actions().size(), 10);
        settle();
        // Nothing follows: no further value list, no series, no tax reload.
        QCOMPARE(asked->size(), 10);
        // The extra request is the one settle() makes; any other would mean that the closed editor
        // went on asking.
        QCOMPARE(m_fx->actions().size(), 10 + 1);
    }
};

QTEST_MAIN(TestDocumentFormState)
#include "tst_document_form_state.moc"
