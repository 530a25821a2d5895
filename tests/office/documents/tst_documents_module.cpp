/*
 * Drives the documents list of a workspace against a scripted back end and checks three things
 * together: the requests sent, the filter values and rows that result, and the record handed to
 * the editor when a new document is begun. A test enters the module, acts through the panel, the
 * customer picker or the module's own tasks, and then reads the state back. Replies are replaced
 * per action, and a replacement has to be in place before the step that sends the request. The
 * locale, the clock and the extension registry are shared by the whole process, so they are set
 * before the workspace opens and put back after it is gone.
 */
#include "controls/search_pick_dialog.h"
#include "controls/jq_value_list.h"
#include "core/client/quenzor_service.h"
#include "core/errors/quenzor_error_text.h"
#include "core/texts/pos_locale_controller.h"
#include "office/documents/document_filter_panel.h"
#include "office/documents/documents_module.h"
#include "office/shell/workspace_editor_host.h"
#include "office/shell/workspace_extensions.h"
#include "office/shell/workspace_list_content.h"
#include "office/shell/workspace_list_loader.h"
#include "office/shell/workspace_modules.h"
#include "office/shell/workspace_screen.h"
#include "office/shell/workspace_screen_state.h"
#include "platform/seams.h"
#include "platform/ui/navigator.h"

#include "await_task.h"
#include "fake_backend.h"
#include "office_backend_fixture.h"
#include "record_editor_plug.h"
#include "workspace_fixture.h"

#include <QAbstractItemModel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace {
// A request answered with this stays pending until releaseHeld() supplies its reply, which lets a
// test look at the state while one of two reads is still out.
FakeBackend::Reply documentsModuleHeld()
{
    FakeBackend::Reply reply;
    reply.hold = true;
    return reply;
}

FakeBackend::Reply documentsModuleFault()
{
    return FakeBackend::fault(QStringLiteral("Falha do servidor"));
}

// What the registered document editor was opened on.
struct DocumentsModuleEditors
{
    // The row and the new-record flag of each opening, in order.
    QList<std::pair<Row, bool>> opened;
    // Appended in the same call as `opened`, so one index speaks of the same editor in both lists.
    QList<bool> supplierSide;
};
} // namespace

// init() stops at the opened workspace and leaves entering the module to each test, because some
// must script the lookups before the first of them is sent.
class TestDocumentsModule : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<WorkspaceFixture> m_fx;
    // Copy of the registry as it was before the test editor was plugged in; cleanup() assigns it
    // back.
    WorkspaceExtensions m_savedExtensions;
    // Shared with the editor factory, which holds its own reference, so recording an opening does
    // not depend on this member. A fresh one per test makes the indexes start at zero.
    std::shared_ptr<DocumentsModuleEditors> m_editors;

    WorkspaceScreen *ws() const { return m_fx->workspace(); }
    WorkspaceScreenState *state() const { return ws()->state(); }
    const DocumentFilters &filters() const { return documents()->filterValues(); }
    DocumentFilterPanel *panel() const { return ws()->listContent()->findChild<DocumentFilterPanel *>(); }
    DocumentsModule *documents() const
    {
        return dynamic_cast<DocumentsModule *>(ws()->module(WorkspaceModules::documents));
    }
    // Gives the fields of the latest request for the action, or an empty row when none was sent. A
    // blank value can therefore mean an absent field as well as an absent request.
    Row lastFields(const QString &action) const
    {
        const QList<FakeBackend::Request> sent = m_fx->backend.requestsFor(action);
        return sent.isEmpty() ? Row() : OfficeBackendFixture::requestFields(sent.constLast());
    }
    // Cuts off everything up to and including "Page", leaving the fields particular to the action
    // in the order they were sent: Page, Entidade, Ver gives Entidade, Ver. Without a "Page" the
    // index is -1, the cut starts at 0 and all keys come back.
    QStringList fieldsAfterPage(const QString &action) const
    {
        const QStringList keys = lastFields(action).keys();
        return keys.mid(keys.indexOf(QStringLiteral("Page")) + 1);
    }
    // Selects the module and waits for all three reads, the rows and both filter lists; acting
    // while one is out would let its late reply overwrite what a test has just set.
    void enterDocuments()
    {
        ws()->select(WorkspaceModules::documents);
        QTRY_VERIFY(!state()->loading && !filters().loadingEntities && !filters().loadingTypes);
    }
    // Null when the top route is something else or there is none, so it also tells whether the
    // picker is open.
    SearchPickDialog *picker() const
    {
        return qobject_cast<SearchPickDialog *>(m_fx->navigator->topRoute());
    }
    // Answers the held request of `action` as the sample back end would.
    void releaseFromSample(const QString &action)
    {
        // Takes the last request without checking for one, so callers first wait until the request
        // is held.
        const FakeBackend::Request request = m_fx->backend.requestsFor(action).constLast();
        m_fx->backend.releaseHeld(m_fx->backend.useSampleBackend().handle(request));
    }

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }

    void init()
    {
        DeviceLocale::setForTesting(QStringLiteral("pt-PT"));
        // Milliseconds times 1000, as the clock counts in microseconds. The document date and due
        // date expected further down are worked out from this day, 31 May 2024.
        const qint64 fixed = QDateTime(QDate(2024, 5, 31), QTime(12, 0)).toMSecsSinceEpoch() * 1000;
        Clock::setForTesting([fixed] { return fixed; });
        // Must come before plugRecordEditor(), or the copy would already hold the test editor and
        // cleanup() would carry it into the next test.
        m_savedExtensions = workspaceExtensions();
        m_editors = std::make_shared<DocumentsModuleEditors>();
        const std::shared_ptr<DocumentsModuleEditors> editors = m_editors;
        m_fx = std::make_unique<WorkspaceFixture>();
        // Stands in for the document editor with a bare widget, so opening a document records what
        // it was opened on and sends nothing of its own. The widget is created without a parent
        // and passed to the caller.
        plugRecordEditor(QStringLiteral("Document"), [editors](Row row, bool isNew, WorkspaceEditorCallbacks callbacks) -> QWidget * {
            editors->opened.append({row, isNew});
            editors->supplierSide.append(callbacks.supplierSide);
            auto *editor = new QWidget;
            editor->setObjectName(QStringLiteral("testDocumentEditor"));
            return editor;
        });
        m_fx->openSample(QStringLiteral("x"));
        // The screen does not exist at once, so the null check comes first in the condition and
        // the state is touched only after it.
        QTRY_VERIFY(ws() && !state()->loading);
    }

    void cleanup()
    {
        // The workspace goes first, while the registry, clock and locale it was opened with are
        // still in place.
        m_fx.reset();
        workspaceExtensions() = m_savedExtensions;
        Clock::setForTesting({});
        PosLocaleController::followDevice();
        DeviceLocale::setForTesting(QString());
    }

    void enteringReadsBothListsBeforeTheFirstCustomersDocuments()
    {
        // Installed before the module is selected, since selecting it sends this lookup straight
        // away.
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("Document.OpenEntity.Query"),
                         [](const FakeBackend::Request &) { return documentsModuleHeld(); });
        ws()->select(WorkspaceModules::documents);
        QTRY_COMPARE(m_fx->backend.heldCount(), 1);
        // The types go out beside the held customers; the list waits for both.
        QTRY_COMPARE(m_fx->sent(QStringLiteral("Lookup.DocumentType")), 1);
        // Compares names and order together, so an extra field or a changed order fails here
        // before the values are looked at.
        QCOMPARE(fieldsAfterPage(QStringLiteral("Lookup.DocumentType")), (QStringList{"Empresa", "Cliente", "Activo", "Recibo"}));
        const Row typeFields = lastFields(QStringLiteral("Lookup.DocumentType"));
        QCOMPARE(typeFields.value(QStringLiteral("Empresa")), m_fx->sampleSession.company);
        QCOMPARE(typeFields.value(QStringLiteral("Cliente")), QStringLiteral("1"));
        QCOMPARE(typeFields.value(QStringLiteral("Activo")), QStringLiteral("1"));
        QCOMPARE(typeFields.value(QStringLiteral("Recibo")), QStringLiteral("0"));
        QTRY_VERIFY(!filters().loadingTypes);
        // Types are in and customers are still out: the list must count as loading, and no
        // document request may have left, because the customer it would filter on is not known
        // yet.
        QVERIFY(filters().loadingEntities);
        QVERIFY(state()->loading);
        QVERIFY(panel()->findChild<QWidget *>(QStringLiteral("documentEntitiesLoading"))->isVisibleTo(panel()));
        QCOMPARE(m_fx->sent(QStringLiteral("Document.Query")), 0);

        releaseFromSample(QStringLiteral("Document.OpenEntity.Query"));
        QTRY_VERIFY(!state()->loading);
        // One read in all, so the two lookups do not each start a list of their own.
        QCOMPARE(m_fx->sent(QStringLiteral("Document.Query")), 1);
        QCOMPARE(lastFields(QStringLiteral("Document.OpenEntity.Query")).value(QStringLiteral("Query")), QString());
        QCOMPARE(filters().entities.constFirst(),
                 (LookupValue{QStringLiteral("C0001"), QStringLiteral("Ana Martins"), QStringLiteral("123456789")}));
        // Nobody picked a customer: the first one of the reply becomes the filter.
        QCOMPARE(filters().entityCode, QStringLiteral("C0001"));
        QCOMPARE(filters().entityLabel, QStringLiteral("Ana Martins"));
        // No type chosen: the empty type fields are not sent, as no empty field is.
        QCOMPARE(fieldsAfterPage(QStringLiteral("Document.Query")), (QStringList{"Entidade", "Ver"}));
        const Row listFields = lastFields(QStringLiteral("Document.Query"));
        QCOMPARE(listFields.value(QStringLiteral("Entidade")), QStringLiteral("C0001"));
        QCOMPARE(listFields.value(QStringLiteral("Ver")), QStringLiteral("C0001"));
        // Checked before the loop, which would pass on an empty list without having compared
        // anything.
        QVERIFY(!state()->rows.isEmpty());
        for (const Row &row : state()->rows) {
            QCOMPARE(row.value(QStringLiteral("Entidade")), QStringLiteral("C0001"));
            QVERIFY(!row.value(QStringLiteral("Descricao_Tipo_Documento")).isEmpty());
        }
        // Only the company's customer types are offered: no table preview.
        QCOMPARE(filters().types.constFirst().code, QStringLiteral("<Todos>"));
        QVERIFY(std::any_of(filters().types.cbegin(), filters().types.cend(),
                            [](const LookupValue &item) { return item.code == QLatin1String("FT"); }));
        QVERIFY(std::none_of(filters().types.cbegin(), filters().types.cend(),
                             [](const LookupValue &item) { return item.code == QLatin1String("VM"); }));
        // The chosen customer shows with its code and tax id, so that two of one name are told apart.
        QCOMPARE(panel()->entityList()->displayedText(), QStringLiteral("Ana Martins · C0001 · NIF 123456789"));
        QVERIFY(panel()->clearEntityButton()->isVisibleTo(panel()));
    }

    void aChosenTypeIsSentAndKeepsItsRows()
    {
        enterDocuments();
        const int before = int(state()->rows.size());
        // The awaited task covers the reload of the list as well, so the request and the rows can
        // be checked right after it.
        QVERIFY(awaitTask(documents()->chooseDocumentType(QStringLiteral("FT"))).ok());
        // The type goes out under two names with the same code.
        QCOMPARE(fieldsAfterPage(QStringLiteral("Document.Query")), (QStringList{"Entidade", "Ver", "Tipo_Documento", "Tipo"}));
        QCOMPARE(lastFields(QStringLiteral("Document.Query")).value(QStringLiteral("Tipo_Documento")), QStringLiteral("FT"));
        QCOMPARE(lastFields(QStringLiteral("Document.Query")).value(QStringLiteral("Tipo")), QStringLiteral("FT"));
        // Strictly fewer rows than before, which shows that the customer has documents of other
        // types and that they were left out.
        QVERIFY(!state()->rows.isEmpty() && state()->rows.size() < before);
        for (const Row &row : state()->rows) {
            QCOMPARE(row.value(QStringLiteral("Tipo_Documento")), QStringLiteral("FT"));
        }
        QCOMPARE(panel()->typeList()->displayedText(), QStringLiteral("Fatura"));
        // The customer stays chosen across a module switch; the lists are read again.
        ws()->select(WorkspaceModules::home);
        enterDocuments();
        QCOMPARE(filters().entityCode, QStringLiteral("C0001"));
        QCOMPARE(filters().typeFilter, QStringLiteral("FT"));
        // One read for each of the two entries: the choices survive the switch, the lists they
        // were made from do not.
        QCOMPARE(m_fx->sent(QStringLiteral("Lookup.DocumentType")), 2);
    }

    void rowsOfOtherTypesAreDroppedAndNotCounted()
    {
        enterDocuments();
        // Set directly, as choosing through the module would start a load at once, before the
        // scripted reply is in place.
        documents()->filterValues().typeFilter = QStringLiteral("FACTURA");
        const auto row = [](const char *number, const char *type) {
            return Row{{QStringLiteral("Documento"), QString::fromLatin1(number)},
                       {QStringLiteral("Tipo_Documento"), QString::fromLatin1(type)}};
        };
        // A server that ignores the type sends every type: only the "fatura" rows stay.
        Row first = row("1", "fatura");
        first.insert(QStringLiteral("Total"), QStringLiteral("120"));
        // Four rows come back. "fatura" and "Fatura" match whatever their case, "FT" and "NC" do
        // not, so documents 1 and 3 remain.
        const Rows reply{first, row("2", "FT"), row("3", "Fatura"), row("4", "NC")};
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("Document.Query"),
                         [reply](const FakeBackend::Request &) { return OfficeBackendFixture::rowsReply(reply); });
        QVERIFY(awaitTask(ws()->loader()->load()).ok());
        // The filter's value is not what is sent: "FACTURA" goes out as "Fac".
        QCOMPARE(lastFields(QStringLiteral("Document.Query")).value(QStringLiteral("Tipo_Documento")), QStringLiteral("Fac"));
        QCOMPARE(state()->rows.size(), 2);
        // The count follows the rows kept, 2, and not the 4 of the reply.
        QCOMPARE(state()->totalCount, 2);
        QCOMPARE(state()->rows.at(1).value(QStringLiteral("Documento")), QStringLiteral("3"));
    }

    void failedListsAreSilent_data()
    {
        QTest::addColumn<bool>("typesFail");
        QTest::newRow("customers") << false;
        QTest::newRow("types") << true;
    }

    void failedListsAreSilent()
    {
        QFETCH(bool, typesFail);
        enterDocuments();
        // A type other than the default is chosen first, or a filter that was reset could not be
        // told from one left alone.
        QVERIFY(awaitTask(documents()->chooseDocumentType(QStringLiteral("NC"))).ok());
        const QString failing = typesFail ? QStringLiteral("Lookup.DocumentType") : QStringLiteral("Document.OpenEntity.Query");
        // Scripted after entering, so the first reads succeed and the refresh is what fails.
        m_fx->backend.on(QStringLiteral("JQ"), failing, [](const FakeBackend::Request &) { return documentsModuleFault(); });
        if (typesFail) {
            panel()->typesRefreshButton()->click();
            QTRY_VERIFY(!filters().loadingTypes);
            QCOMPARE(filters().types, (QList<LookupValue>{{QStringLiteral("<Todos>"), QStringLiteral("<Todos>")}}));
            // With the types gone NC is no longer on offer, so the filter falls back to all types.
            QCOMPARE(filters().typeFilter, QStringLiteral("<Todos>"));
        } else {
            panel()->entitiesRefreshButton()->click();
            QTRY_VERIFY(!filters().loadingEntities);
            QVERIFY(filters().entities.isEmpty());
            // Losing the customers empties their list but has no bearing on the type, which stays
            // NC.
            QCOMPARE(filters().typeFilter, QStringLiteral("NC"));
        }
        // Neither the state nor the list area carries a message, whichever lookup failed.
        QVERIFY(!state()->errorText);
        QCOMPARE(ws()->listContent()->shownMessage(), QString());
    }

    void aTypeGoneFromTheNextListResetsTheFilter()
    {
        enterDocuments();
        QVERIFY(awaitTask(documents()->chooseDocumentType(QStringLiteral("NC"))).ok());
        const Rows reply{Row{{QStringLiteral("Tipo_Documento"), QStringLiteral("FT")}, {QStringLiteral("Descricao"), QStringLiteral("Fatura")}}};
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("Lookup.DocumentType"),
                         [reply](const FakeBackend::Request &) { return OfficeBackendFixture::rowsReply(reply); });
        QVERIFY(awaitTask(documents()->loadDocumentTypes()).ok());
        QCOMPARE(filters().typeFilter, QStringLiteral("<Todos>"));
        // The entry for all types plus the single FT of the reply; NC is missing from it, hence
        // the reset above.
        QCOMPARE(filters().types.size(), 2);
    }

    void clearingAndSearchingAnotherCustomer()
    {
        enterDocuments();
        panel()->clearEntityButton()->click();
        QTRY_VERIFY(!state()->loading);
        // Clearing also reloads the list, now with no customer.
        QCOMPARE(lastFields(QStringLiteral("Document.Query")).value(QStringLiteral("Entidade")), QString());
        QCOMPARE(lastFields(QStringLiteral("Document.Query")).value(QStringLiteral("Ver")), QStringLiteral("<Todos>"));
        QCOMPARE(filters().entityLabel, QStringLiteral("<Todos>"));
        QVERIFY(!panel()->clearEntityButton()->isVisibleTo(panel()));
        QVERIFY(panel()->entityList()->displayedText().isEmpty());

        // "Pesquisar outro cliente" lists the customers with open documents at once.
        const int searches = m_fx->sent(QStringLiteral("Document.OpenEntity.Query"));
        panel()->otherEntityButton()->click();
        QTRY_VERIFY(picker());
        QTRY_COMPARE(m_fx->sent(QStringLiteral("Document.OpenEntity.Query")), searches + 1);
        QTRY_VERIFY(!picker()->searching() && !picker()->rows().isEmpty());
        const Rows offered = picker()->rows();
        QCOMPARE(offered.constFirst().value(QStringLiteral("Codigo")), QStringLiteral("C0001"));
        // Index 0 is C0001, the customer shown on entering, so the second row makes the pick a
        // real change.
        const Row second = offered.at(1);
        const int listReads = m_fx->sent(QStringLiteral("Document.Query"));
        // Ends the picker with this row as its result, without going through selection and the OK
        // button.
        picker()->finishWith(second);
        QTRY_COMPARE(m_fx->sent(QStringLiteral("Document.Query")), listReads + 1);
        QTRY_VERIFY(!state()->loading);
        QCOMPARE(filters().entityCode, second.value(QStringLiteral("Codigo")));
        // The whole picked row is kept beside its code, not just the code and label.
        QCOMPARE(filters().entityRow, std::optional<Row>(second));
        QCOMPARE(lastFields(QStringLiteral("Document.Query")).value(QStringLiteral("Entidade")), second.value(QStringLiteral("Codigo")));
    }

    void newOpensTheEditorOnTheCurrentCustomer()
    {
        enterDocuments();
        // Ana Martins pays in 30,5 days, stored as any saved customer field.
        QuenzorService service(&m_fx->client, m_fx->backend.url());
        // The half day matters: the due date checked below shows how a fraction is treated.
        const Row update{{QStringLiteral("Entidade"), QStringLiteral("C0001")},
                         {QStringLiteral("Nome"), QStringLiteral("Ana Martins")},
                         {QStringLiteral("Dias"), QStringLiteral("30,5")}};
        QVERIFY(awaitTask(service.saveEntity(m_fx->sampleSession, update, false)).ok());

        panel()->newButton()->click();
        QTRY_VERIFY(picker());
        // The picker starts with the current customer as its single row, already selected, so OK
        // alone is enough.
        QCOMPARE(picker()->rows().size(), 1);
        QCOMPARE(picker()->selectedRow()->value(QStringLiteral("Codigo")), QStringLiteral("C0001"));
        QCOMPARE(m_fx->sent(QStringLiteral("Entity.Query")), 0); // under three characters nothing is searched
        // A copy, as filters() returns a reference to the live values and would change along with
        // them.
        const DocumentFilters before = filters();
        const int listedBefore = int(state()->rows.size());
        QVERIFY(listedBefore > 0);
        picker()->okButton()->click();
        QTRY_VERIFY(state()->openOf(QStringLiteral("Document")));
        QVERIFY(state()->openOf(QStringLiteral("Document"))->isNew);
        const Row row = state()->openOf(QStringLiteral("Document"))->row;
        QCOMPARE(row.value(QStringLiteral("Entidade")), QStringLiteral("C0001"));
        QCOMPARE(row.value(QStringLiteral("Nome")), QStringLiteral("Ana Martins"));
        QVERIFY(!row.value(QStringLiteral("Contribuinte")).isEmpty());
        QCOMPARE(row.value(QStringLiteral("Codigo_Morada")), QStringLiteral("1"));
        // No type chosen: the document takes the first real type; the list's filter is left as it was.
        const QString firstType = filters().types.at(1).code;
        QCOMPARE(row.value(QStringLiteral("Tipo_Documento")), firstType);
        QCOMPARE(filters().typeFilter, before.typeFilter);
        // The series are asked for the type the document takes, not for the list's filter, which
        // still stands at all types.
        QCOMPARE(lastFields(QStringLiteral("Lookup.DocumentSeries")).value(QStringLiteral("Query")), firstType);
        QCOMPARE(row.value(QStringLiteral("Serie")), QStringLiteral("A"));
        QCOMPARE(row.value(QStringLiteral("Data")), QStringLiteral("2024-05-31"));
        // 31 May plus 30 days is 30 June; the half of "30,5" is dropped, as a 31st day would give
        // 1 July.
        QCOMPARE(row.value(QStringLiteral("Data_Vencimento")), QStringLiteral("2024-06-30"));
        QCOMPARE(lastFields(QStringLiteral("Entity.Address.Query")).value(QStringLiteral("Entidade")), QStringLiteral("C0001"));
        QTRY_COMPARE(m_editors->opened.size(), 1);
        // The editor receives the very row the state holds, so checking one covers the other.
        QCOMPARE(m_editors->opened.constFirst().first, row);
        QVERIFY(m_editors->opened.constFirst().second);
        QVERIFY(!m_editors->supplierSide.constFirst());
        QCOMPARE(ws()->listContent()->editorKey(), QStringLiteral("document-form-new"));
        // The editor takes the place of the filter panel in the list area while it is open.
        QVERIFY(!panel()->isVisibleTo(ws()->listContent()));
        QVERIFY(!state()->errorText);
        // Back on the list unsaved: every type of the customer's documents is listed, as before.
        ws()->editorHost()->closeShown();
        QVERIFY(awaitTask(ws()->loader()->load()).ok());
        QCOMPARE(filters().typeFilter, before.typeFilter);
        QCOMPARE(before.typeFilter, QStringLiteral("<Todos>"));
        // Had the type of the abandoned document slipped into the filter, it would be sent here
        // and the list would come back shorter.
        QVERIFY(lastFields(QStringLiteral("Document.Query")).value(QStringLiteral("Tipo_Documento")).isEmpty());
        QCOMPARE(int(state()->rows.size()), listedBefore);
    }

    void cancellingThePickerChangesNothing()
    {
        enterDocuments();
        const DocumentFilters before = filters();
        // Counts requests of any action, so neither opening the picker nor leaving it may send
        // one.
        const int requests = int(m_fx->backend.requests().size());
        panel()->newButton()->click();
        QTRY_VERIFY(picker());
        picker()->reject();
        QTRY_VERIFY(!picker());
        QVERIFY(!state()->openOf(QStringLiteral("Document")));
        QVERIFY(!state()->errorText);
        QCOMPARE(filters().entityCode, before.entityCode);
        QCOMPARE(filters().typeFilter, before.typeFilter);
        QCOMPARE(int(m_fx->backend.requests().size()), requests);
    }

    void withoutTypesNewRefusesAfterThePick()
    {
        // Scripted before entering, so the module never had a real type: its list holds just the
        // entry for all types.
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("Lookup.DocumentType"),
                         [](const FakeBackend::Request &) { return documentsModuleFault(); });
        enterDocuments();
        panel()->newButton()->click();
        QTRY_VERIFY(picker());
        // The refusal comes after the pick; until then the picker opens as usual and no error is
        // set.
        QVERIFY(!state()->errorText);
        picker()->okButton()->click();
        QTRY_VERIFY(state()->errorText);
        // The expected text goes through the same localisation and error code as the message
        // itself, so the comparison does not depend on the wording shown in a given language.
        QCOMPARE(*state()->errorText, QuenzorErrorText::localize(QStringLiteral("Escolha um tipo de documento antes de criar."),
                                                                 QStringLiteral("INVALID_REQUEST")));
        QVERIFY(!state()->openOf(QStringLiteral("Document")));
        // Without a type there is nothing to ask the series for, so the refusal comes before that
        // request.
        QCOMPARE(m_fx->sent(QStringLiteral("Lookup.DocumentSeries")), 0);
        QTRY_VERIFY(ws()->listContent()->shownMessage().contains(QStringLiteral("Escolha um tipo de documento")));
    }

    void anEmptySeriesReplyGivesB()
    {
        // An answer without rows is not a failure: the new document falls back to series B, where
        // the sample's own reply gives A.
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("Lookup.DocumentSeries"),
                         [](const FakeBackend::Request &) { return OfficeBackendFixture::rowsReply({}); });
        enterDocuments();
        // With a type filter set, the new document takes that type instead of the first one on
        // offer.
        QVERIFY(awaitTask(documents()->chooseDocumentType(QStringLiteral("FT"))).ok());
        panel()->newButton()->click();
        QTRY_VERIFY(picker());
        picker()->okButton()->click();
        QTRY_VERIFY(state()->openOf(QStringLiteral("Document")));
        QCOMPARE(state()->openOf(QStringLiteral("Document"))->row.value(QStringLiteral("Tipo")), QStringLiteral("FT"));
        QCOMPARE(state()->openOf(QStringLiteral("Document"))->row.value(QStringLiteral("Serie")), QStringLiteral("B"));
    }

    void aCustomerWithoutOpenDocumentsIsListedFirstAfterANew()
    {
        enterDocuments();
        panel()->newButton()->click();
        QTRY_VERIFY(picker());
        // Shortens the pause between typing and searching so that the test does not wait for it.
        picker()->debounce()->setInterval(1);
        // Five letters, past the three-character threshold under which nothing is searched.
        QTest::keyClicks(picker()->searchField(), QStringLiteral("Marta"));
        QTRY_COMPARE(m_fx->sent(QStringLiteral("Entity.Query")), 1);
        QCOMPARE(lastFields(QStringLiteral("Entity.Query")).value(QStringLiteral("Limite")), QStringLiteral("50"));
        QTRY_VERIFY(!picker()->searching());
        Row marta;
        for (const Row &row : picker()->rows()) {
            // Picked by code, since a search by name may bring other customers too and their order
            // is not given.
            if (row.value(QStringLiteral("Entidade")) == QLatin1String("E1004")) {
                marta = row;
            }
        }
        QVERIFY(!marta.isEmpty());
        picker()->finishWith(marta);
        QTRY_VERIFY(state()->openOf(QStringLiteral("Document")));
        QCOMPARE(state()->openOf(QStringLiteral("Document"))->row.value(QStringLiteral("Entidade")), QStringLiteral("E1004"));
        QVERIFY(awaitTask(documents()->loadDocumentEntities()).ok());
        // After the reload the customer just chosen stands ahead of C0001, which led the list
        // before, so she can still be selected there.
        QCOMPARE(filters().entities.constFirst().code, QStringLiteral("E1004"));
        QCOMPARE(filters().entities.at(1).code, QStringLiteral("C0001"));
    }

    void theSupplierWorkspaceListsTheSuppliersDocuments()
    {
        // Supplier documents open as a second workspace screen on top of the navigator. The
        // accessors of this class still read the first one, so the checks below go through
        // `supplier`.
        ws()->select(WorkspaceModules::supplierDocuments);
        QTRY_VERIFY(qobject_cast<WorkspaceScreen *>(m_fx->navigator->topRoute()));
        auto *supplier = qobject_cast<WorkspaceScreen *>(m_fx->navigator->topRoute());
        QVERIFY(supplier->supplierDocumentsMode());
        QTRY_VERIFY(m_fx->sent(QStringLiteral("Supplier.Document.Query")) == 1 && !supplier->state()->loading);
        QCOMPARE(m_fx->sent(QStringLiteral("Supplier.Document.OpenEntity.Query")), 1);
        QCOMPARE(m_fx->sent(QStringLiteral("Supplier.Lookup.DocumentType")), 1);
        QCOMPARE(lastFields(QStringLiteral("Supplier.Lookup.DocumentType")).value(QStringLiteral("Cliente")), QStringLiteral("1"));
        // A reference to the second screen's own filters, which are separate from those that
        // filters() returns.
        const DocumentFilters &f =
            dynamic_cast<DocumentsModule *>(supplier->module(WorkspaceModules::documents))->filterValues();
        QCOMPARE(f.entityCode, QStringLiteral("F0001"));
        QCOMPARE(f.entities.size(), 3);
        // The supplier types say nothing of customers and are offered; the receipt type is not.
        QCOMPARE(f.types.size(), 4);
        QCOMPARE(f.types.at(1), (LookupValue{QStringLiteral("FT"), QStringLiteral("Fatura")}));
        const Rows &rows = supplier->state()->rows;
        // Makes sure the loop below has rows to compare.
        QVERIFY(rows.size() > 20);
        for (const Row &row : rows) {
            QCOMPARE(row.value(QStringLiteral("Entidade")), QStringLiteral("F0001"));
        }
        // No type is chosen, so types other than invoices are listed as well.
        QVERIFY(std::any_of(rows.cbegin(), rows.cend(),
                            [](const Row &row) { return row.value(QStringLiteral("Tipo_Documento")) == u"GR"; }));
        // The supplier actions replace the customer ones; no customer list is read on the way.
        QCOMPARE(m_fx->sent(QStringLiteral("Document.Query")), 0);

        // Its entities are named suppliers.
        auto *filter = supplier->listContent()->findChild<JqValueList *>(QStringLiteral("documentEntityFilter"));
        QVERIFY(filter);
        QCOMPARE(filter->decoration().labelText, QStringLiteral("Fornecedor"));
        const QAbstractItemModel *columns = supplier->listContent()->table()->model();
        QStringList headings;
        // Collects the headings as the table shows them, so that a failure below can print the
        // whole set.
        for (int column = 0; column < columns->columnCount(); ++column) {
            headings << columns->headerData(column, Qt::Horizontal).toString();
        }
        QVERIFY2(headings.contains(QStringLiteral("Fornecedor")) && !headings.contains(QStringLiteral("Cliente")),
                 qPrintable(headings.join(u',')));
        // A purchase opens: its header read under the supplier workspace's name.
        QVERIFY(awaitTask(supplier->editorHost()->openRead(QStringLiteral("Document"), rows.first())).ok());
        QCOMPARE(m_fx->sent(QStringLiteral("Supplier.Document.Read")), 1);
        QVERIFY(supplier->state()->openOf(QStringLiteral("Document")));
        QCOMPARE(supplier->state()->openOf(QStringLiteral("Document"))->row.value(QStringLiteral("Entidade")), QStringLiteral("F0001"));
        QVERIFY(!supplier->state()->errorText);
        // The last opening is the one just made from the supplier screen.
        QCOMPARE(m_editors->supplierSide.constLast(), true); // the editor names its party a supplier
    }
};

QTEST_MAIN(TestDocumentsModule)
#include "tst_documents_module.moc"
