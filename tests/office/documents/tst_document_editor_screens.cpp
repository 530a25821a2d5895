// The document editor's screens on the sample back end: the new-document form and its
// create, the header of an existing document on both views, the delivery summary, the
// action bar and the save.
#include "controls/jq_value_list.h"
#include "controls/value_list_dialog.h"
#include "office/documents/editor/document_action_bar.h"
#include "office/documents/editor/sections/document_delivery_summary.h"
#include "office/documents/editor/document_form_dialog.h"
#include "office/documents/editor/document_form_dialog_state.h"
#include "office/documents/editor/document_header_view.h"
#include "office/documents/editor/document_lookup_input.h"
#include "office/documents/editor/document_main_view.h"
#include "office/documents/editor/document_summary_box.h"
#include "office/documents/editor/document_text_input.h"
#include "office/documents/editor/document_top_tabs.h"

#include "await_task.h"
#include "document_editor_fixture.h"
#include "sample_backend.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {
// Decodes the literal as UTF-8, so accented texts such as "Obrigatório" compare equal to what the
// screens show.
QString screensN(const char *text)
{
    return QString::fromUtf8(text);
}

using Lookup = std::function<QCoro::Task<Rows>(QString, QString)>;
using Execute = std::function<QCoro::Task<Rows>(QString, QString, Row)>;

// The host's save as the workspace makes it: a create (empty fields left out) or an update
// (empty fields sent) with the document's number, the saved document read back and merged
// into what was sent. After a create the host calls `created` with the new number.
QCoro::Task<Row> hostSave(Execute execute, Lookup lookup, bool isNew, std::function<void(QString)> created, Row fields)
{
    // `firstNonBlank` is asked for "Documento" before "Numero". A row from `newDocumentRow()`
    // carries neither, so a create goes out with no number of its own.
    const QString number = fields.firstNonBlank({screensN("Documento"), screensN("Numero")});
    const QString action = isNew ? screensN("Document.Create") : screensN("Document.Update");
    const Rows reply = co_await execute(action, number, fields);
    // The number is taken from the reply, not from the fields sent, because a create learns it
    // only here. A reply that names none leaves `saved` blank and the read-back below is skipped.
    const QString saved = reply.value(0).firstNonBlank({screensN("Documento"), screensN("Numero"), screensN("Codigo")});
    Row merged = fields;
    if (!saved.trimmed().isEmpty()) {
        const QString readAction = screensN("Document.Read");
        const Rows read = co_await lookup(readAction, saved);
        // The stored values go in on top of the sent ones; a field the read does not return stays
        // as it was sent.
        for (const Row::Entry &entry : read.value(0)) {
            merged.insert(entry.first, entry.second);
        }
    }
    // This comes last because `created` may delete the editor that asked for the save; after it
    // only the local `merged` is touched. The check on `created` matters since `hostCallbacks()`
    // defaults it to an empty function, and calling that would throw. A create that yielded no
    // number still gets here, with a blank `saved`.
    if (isNew && created) {
        created(saved);
    }
    co_return merged;
}

template <typename T>
T *named(QObject *parent, const QString &name)
{
    // Searches the whole subtree by type and object name, and gives null when either does not
    // match. Many callers dereference the result at once, so renaming a widget crashes those tests
    // instead of failing them.
    return parent->findChild<T *>(name);
}
} // namespace

// Each test builds its own dialog on a fresh fixture and drives it through real widgets or through
// `state()`, then checks three places: the widgets, the state and the requests the back end
// received. Waits use the QTRY macros because replies arrive through the event loop; a plain
// QCOMPARE right after an action also asserts that the effect is immediate.
class TestDocumentEditorScreens : public QObject
{
    Q_OBJECT

private:
    // Made in `init()` and dropped in `cleanup()`, so it is renewed for every test and for every
    // data row. Dialogs use its callbacks and therefore have to be gone before it is.
    std::unique_ptr<DocumentEditorFixture> m_fx;

    // Keeps the fixture's callbacks as they are and replaces only `saveDocument`, which runs
    // `hostSave()` over the fixture's own `execute` and `lookup`. `isNew` must agree with the flag
    // given to the dialog, or the save would send the wrong action.
    WorkspaceEditorCallbacks hostCallbacks(bool isNew, std::function<void(QString)> created = {})
    {
        WorkspaceEditorCallbacks callbacks = m_fx->callbacks();
        const Execute execute = callbacks.execute;
        const Lookup lookup = callbacks.lookup;
        // The lambda is not a coroutine itself. It hands copies to `hostSave()`, whose parameters
        // are by value, so the suspended save owns what it needs even if this lambda is destroyed
        // together with the editor.
        callbacks.saveDocument = [execute, lookup, isNew, created](Row fields) {
            return hostSave(execute, lookup, isNew, created, std::move(fields));
        };
        return callbacks;
    }

    // A new document of Ana Martins, as the workspace prepares it.
    static Row newDocumentRow()
    {
        // "Data" is the day pinned in `init()` and the due date is 30 days later. There is no
        // document number, which is what makes the row a new document.
        return Row{{screensN("Estado"), screensN("Novo")},      {screensN("Entidade"), screensN("C0001")},       {screensN("Nome"), screensN("Ana Martins")},
                   {screensN("Morada"), screensN("1")},         {screensN("Tipo"), screensN("FT")},              {screensN("Serie"), screensN("E")},
                   {screensN("Moeda"), screensN("EUR")},        {screensN("DescontoGeral1"), screensN("0.00")}, {screensN("DescontoGeral2"), screensN("0.00")},
                   {screensN("Data"), screensN("2026-03-02")}, {screensN("Data_Vencimento"), screensN("2026-04-01")}};
    }

    // The list is returned by value, so callers copy the request out of `constFirst()`; a
    // reference to it would dangle after the statement. Tests that count requests call
    // `clearRequests()` just before the action, otherwise those from loading the form could be
    // included.
    QList<FakeBackend::Request> sent(const QString &action) const { return m_fx->backend.requestsFor(action); }

    // Picks a code the way a user would: opens the list with a click, then answers its dialog. A
    // failed QVERIFY in here returns only from this helper, so the calling test carries on
    // although the failure is recorded.
    static void choose(DocumentLookupInput *input, const QString &code)
    {
        JqValueList *list = input->valueList();
        QVERIFY(list && list->isEnabled());
        QTest::mouseClick(list, Qt::LeftButton);
        QTRY_VERIFY(list->openDialog());
        const QList<JqValueListItem> items = list->items();
        // Searches by code, not by label. The check below has to come before `found` is
        // dereferenced, and it prints the missing code.
        const auto found = std::find_if(items.cbegin(), items.cend(),
                                        [&code](const JqValueListItem &item) { return item.value.toString() == code; });
        QVERIFY2(found != items.cend(), qPrintable(code));
        ValueListDialog *dialog = list->openDialog();
        // The dialog's answer is given directly instead of clicking a row: first the value is
        // announced, then the dialog is closed as accepted.
        Q_EMIT dialog->chosen(found->value);
        dialog->accept();
    }

private Q_SLOTS:
    // Runs once before the first `init()`, so the test certificate authority is already trusted
    // when the first fixture is built.
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    void init()
    {
        // The day is pinned before any form exists, so results that depend on today do not change
        // with the date of the run.
        DocumentFormDialogState::setTodayForTesting(QDate(2026, 3, 2));
        m_fx = std::make_unique<DocumentEditorFixture>();
    }
    void cleanup()
    {
        // `cleanup()` runs after a failed test as well, so the pinned day does not leak into the
        // next one.
        m_fx.reset();
        DocumentFormDialogState::setTodayForTesting(std::nullopt);
    }

    void newDocumentFormOffersTheListsAndReadsTheSeriesOfAChosenType()
    {
        DocumentFormDialog dialog(newDocumentRow(), true, hostCallbacks(true));
        dialog.resize(1300, 900);
        dialog.show();
        QTRY_VERIFY(dialog.state()->lookups().loaded());
        // These three lists must be editable but without a search box. The field name is the
        // failure message, which tells which of them broke.
        for (const char *field : {"Moeda", "Tipo", "Serie"}) {
            auto *input = named<DocumentLookupInput>(&dialog, screensN("lookup_") + QLatin1String(field));
            QVERIFY2(input && input->valueList() && !input->valueList()->searchable(), field);
        }
        auto *type = named<DocumentLookupInput>(&dialog, screensN("lookup_Tipo"));
        // Until the reply arrives only the current code is offered, so more than one entry shows
        // that the back end's list is in use.
        QVERIFY(type->offered().size() > 1);
        QVERIFY(named<DocumentTextInput>(&dialog, screensN("input_Data")));
        QVERIFY(named<DocumentTextInput>(&dialog, screensN("input_Nome"))->lineEdit()->isReadOnly());
        // `isVisibleTo()` asks whether the slot would show along with the dialog. A new document
        // is created with the form's own "createDocument" button, so the slot has to be hidden.
        QVERIFY(!dialog.actionBarSlot()->isVisibleTo(&dialog));

        // Drops the requests made while loading, so the single series query counted below belongs
        // to the choice of "NC".
        m_fx->backend.clearRequests();
        choose(type, screensN("NC"));
        QTRY_COMPARE(dialog.state()->field(screensN("Tipo")), screensN("NC"));
        QTRY_COMPARE(sent(screensN("Lookup.DocumentSeries")).size(), 1);
        QCOMPARE(sent(screensN("Lookup.DocumentSeries")).constFirst().field(screensN("Query")), screensN("NC"));
        const QList<LookupValue> series = dialog.state()->lookups().lists().series;
        QVERIFY(!series.isEmpty());
        // The widget is compared with the state and not with a fixed series, so the check holds
        // for whichever series the new type ends up with.
        QTRY_COMPARE(named<DocumentLookupInput>(&dialog, screensN("lookup_Serie"))->valueList()->value().toString(),
                     dialog.state()->field(screensN("Serie")));
    }

    // "CRIAR DOCUMENTO": a create without empty fields; the host then drops this editor, so
    // nothing reaches it; the document is listed and kept on the database file.
    void createdDocumentIsListedAndKept()
    {
        // Becomes null when the dialog is deleted, which is how the test learns that the host has
        // dropped the editor. It is declared before the callbacks because they capture it, and is
        // filled once the dialog exists.
        QPointer<DocumentFormDialog> guard;
        QString created;
        WorkspaceEditorCallbacks callbacks = hostCallbacks(true, [&created, &guard](QString number) {
            created = number;
            delete guard.data();
        });
        // On the heap because the host's `created` callback deletes it; a dialog on the stack
        // would be destroyed twice.
        auto *dialog = new DocumentFormDialog(newDocumentRow(), true, callbacks);
        guard = dialog;
        dialog->resize(1300, 900);
        dialog->show();
        QTRY_VERIFY(dialog->state()->lookups().loaded());
        dialog->state()->setField(screensN("Referencia"), screensN("PED-77"));
        m_fx->backend.clearRequests();
        QTest::mouseClick(named<QPushButton>(dialog, screensN("createDocument")), Qt::LeftButton);
        // The save is still running when the click returns, so this waits for the deletion. From
        // here on `dialog` dangles and must not be used.
        QTRY_VERIFY(guard.isNull());
        QVERIFY(!created.isEmpty());

        QCOMPARE(sent(screensN("Document.Create")).size(), 1);
        const FakeBackend::Request create = sent(screensN("Document.Create")).constFirst();
        // No field of a create may be blank, except "Query" and "Page". A field holding "0", such
        // as "Total_Linhas" below, is not blank and is still sent.
        for (const SoapNode &field : create.job.children) {
            QVERIFY2(!field.text.trimmed().isEmpty() || field.name == u"Query" || field.name == u"Page", qPrintable(field.name));
        }
        QCOMPARE(create.field(screensN("Referencia")), screensN("PED-77"));
        QCOMPARE(create.field(screensN("Total_Linhas")), screensN("0"));
        QVERIFY(!create.job.has(screensN("Documento")));
        // The dropped editor reads nothing after the host's own read.
        QCOMPARE(sent(screensN("Document.Line.Query")).size(), 0);

        const auto listed = awaitTask(m_fx->service.execute(m_fx->session, screensN("Document.Query"), created));
        QVERIFY(listed.ok());
        const Rows rows = *listed.value;
        QVERIFY(std::any_of(rows.cbegin(), rows.cend(), [&created](const Row &row) { return row.value(screensN("Documento")) == created; }));

        // A second back end is opened on the same database file, so the query below sees what was
        // written to the file and not what the first one holds in memory.
        const QString file = m_fx->sample->database().databaseName();
        SampleBackend reopened;
        reopened.setLog([](const QString &) {});
        QVERIFY(reopened.open(file));
        QSqlQuery query(reopened.database());
        QVERIFY(query.exec(screensN("SELECT entity, document_type, series, issued_on FROM office_documents WHERE id = ") + created));
        // Moves onto the first row; no value can be read before this, and it fails if the document
        // was not stored. The column numbers below follow the order of the SELECT.
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toString(), screensN("C0001"));
        QCOMPARE(query.value(1).toString(), screensN("FT"));
        QCOMPARE(query.value(2).toString(), screensN("E"));
        QCOMPARE(query.value(3).toString(), screensN("2026-03-02"));
    }

    void headerIsReadOnlyOnDocumentsAndEditableOnComplementaryData()
    {
        DocumentFormDialog dialog(m_fx->openedRow(m_fx->openInvoice()), false, hostCallbacks(false));
        dialog.resize(1300, 900);
        dialog.show();
        QTRY_VERIFY(dialog.state()->lookups().loaded());
        const QStringList dates{screensN("Data"), screensN("Data_Vencimento")};
        const QStringList lists{screensN("Vendedor"), screensN("Morada"), screensN("Serie"), screensN("Tipo")};
        for (const QString &field : dates) {
            // Fields are looked up under `dialog.view()`, the view shown at the moment, since both
            // views name their inputs alike.
            auto *input = named<DocumentTextInput>(dialog.view(), screensN("input_") + field);
            QVERIFY(input->lineEdit()->isReadOnly());
            QVERIFY(!input->button()->isEnabled());
        }
        QVERIFY(named<DocumentTextInput>(dialog.view(), screensN("input_Referencia"))->lineEdit()->isReadOnly());
        for (const QString &field : lists) {
            // A lookup input without a value list is the read-only form: it shows text and offers
            // nothing to choose.
            QVERIFY2(!named<DocumentLookupInput>(dialog.view(), screensN("lookup_") + field)->valueList(), qPrintable(field));
        }
        // The header shows the label, not the code "FT". With the code emptied below, the
        // placeholder takes its place, and it does so at once, without waiting.
        QCOMPARE(named<DocumentLookupInput>(dialog.view(), screensN("lookup_Tipo"))->shownText(), screensN("Fatura"));
        dialog.state()->setField(screensN("Vendedor"), QString());
        QCOMPARE(named<DocumentLookupInput>(dialog.view(), screensN("lookup_Vendedor"))->shownText(), screensN("Sem descrição"));

        QTest::mouseClick(dialog.actionBar()->tabs()->tab(DocumentTopTabs::complementKey), Qt::LeftButton);
        QCOMPARE(dialog.state()->sections().selectedTab(), DocumentTopTabs::complementKey);
        QVERIFY(dialog.actionBar()->tabs()->tab(DocumentTopTabs::complementKey)->isChecked());
        // The main view is no longer among the dialog's children, so it is replaced and not just
        // hidden. Pointers into it must not be kept across a tab change, which is why the fields
        // are looked up again.
        QVERIFY(!named<DocumentMainView>(&dialog, screensN("documentMainView")));
        for (const QString &field : dates) {
            auto *input = named<DocumentTextInput>(dialog.view(), screensN("input_") + field);
            QVERIFY(!input->lineEdit()->isReadOnly());
            QVERIFY(input->button()->isEnabled());
        }
        QVERIFY(!named<DocumentTextInput>(dialog.view(), screensN("input_Referencia"))->lineEdit()->isReadOnly());
        for (const QString &field : lists) {
            // "Tipo" stays fixed even here: the expected value is false for it and true for
            // "Vendedor", "Morada" and "Serie".
            const bool editable = field != u"Tipo";
            QCOMPARE(named<DocumentLookupInput>(dialog.view(), screensN("lookup_") + field)->valueList() != nullptr, editable);
        }
        // Typing in the header writes the document's field.
        QLineEdit *reference = named<DocumentTextInput>(dialog.view(), screensN("input_Referencia"))->lineEdit();
        // `keyClicks()` adds to the text already there, so the field is emptied first to make
        // "REF-9" the whole value.
        reference->clear();
        QTest::keyClicks(reference, screensN("REF-9"));
        QCOMPARE(dialog.state()->field(screensN("Referencia")), screensN("REF-9"));

        QTest::mouseClick(dialog.actionBar()->tabs()->tab(DocumentTopTabs::mainKey), Qt::LeftButton);
        QVERIFY(named<DocumentMainView>(&dialog, screensN("documentMainView")));
    }

    void listsOfferOnlyTheCurrentCodeUntilTheyArrive()
    {
        // Set before the dialog is built, because the dialog asks for its lists without further
        // prompting and the reply would otherwise get through.
        m_fx->hold(screensN("Lookup.DocumentType"));
        DocumentFormDialog dialog(newDocumentRow(), true, hostCallbacks(true));
        QTRY_COMPARE(m_fx->backend.heldCount(), 1);
        auto *type = named<DocumentLookupInput>(&dialog, screensN("lookup_Tipo"));
        // With the types still missing, the one entry is the row's own "FT" with the placeholder
        // label, so the current value stays selectable.
        QCOMPARE(type->offered(), (QList<LookupValue>{{screensN("FT"), screensN("Sem descrição")}}));
        QCOMPARE(type->shownText(), screensN("Sem descrição"));
        // Holding ends before the waiting request is released. The wait that follows lets loading
        // finish before the dialog goes out of scope.
        m_fx->stopHolding();
        m_fx->release({});
        QTRY_VERIFY(dialog.state()->lookups().loaded());
    }

    void deliverySummaryAndDiscounts_data()
    {
        QTest::addColumn<QString>("loadCode");
        QTest::addColumn<QString>("loadShown");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("discountShown");
        // An address code that matches nothing is shown itself, trimmed and in lower case, and an
        // empty discount reads as zero.
        QTest::newRow("unknown code, empty discount") << screensN(" ARM-Norte ") << screensN("arm-norte") << QString() << screensN("Desc. 1 0,00%");
        QTest::newRow("no code, a discount") << QString() << screensN("—") << screensN("5.00") << screensN("Desc. 1 5,00%");
        // The comma is accepted as the decimal sign, and "12,5" is filled up to two decimals as
        // "12,50". In the next row "n/d" cannot be read as a number and is shown as typed, with
        // the percent sign added.
        QTest::newRow("discount with a comma") << QString() << screensN("—") << screensN("12,5") << screensN("Desc. 1 12,50%");
        QTest::newRow("discount not a number") << QString() << screensN("—") << screensN("n/d") << screensN("Desc. 1 n/d%");
    }
    void deliverySummaryAndDiscounts()
    {
        QFETCH(QString, loadCode);
        QFETCH(QString, loadShown);
        QFETCH(QString, discount);
        QFETCH(QString, discountShown);
        DocumentFormDialog dialog(m_fx->openedRow(m_fx->openInvoice()), false, hostCallbacks(false));
        QTRY_VERIFY(dialog.state()->lookups().loaded());
        // Waits for the lines as well as the lists, so the document has arrived before its fields
        // are overwritten.
        QTRY_VERIFY(!dialog.state()->lines().isEmpty());
        // All six fields change within one update. The load date and time are both set and appear
        // joined by a space; the delivery pair is empty and appears as a dash.
        dialog.state()->update([&](DocumentFormValues &values) {
            values.setField(screensN("Codigo_Morada_Carga"), loadCode);
            values.setField(screensN("DescontoGeral1"), discount);
            values.setField(screensN("Data_Carga"), screensN("2026-03-05"));
            values.setField(screensN("Hora_Carga"), screensN("09:30"));
            values.setField(screensN("Data_Entrega"), QString());
            values.setField(screensN("Hora_Entrega"), QString());
        });
        // Gives null if the dialog is showing another view, so the check below guards the calls
        // after it.
        auto *view = qobject_cast<DocumentMainView *>(dialog.view());
        QVERIFY(view);
        QCOMPARE(view->deliverySummary()->shown(DocumentDeliverySummary::Box::loadAddress), loadShown);
        QCOMPARE(view->deliverySummary()->shown(DocumentDeliverySummary::Box::loadTime), screensN("2026-03-05 09:30"));
        QCOMPARE(view->deliverySummary()->shown(DocumentDeliverySummary::Box::deliveryTime), screensN("—"));
        QCOMPARE(view->header()->discountText(1), discountShown);
    }

    void loadAddressOfTheCompanyShowsItsLabel()
    {
        DocumentFormDialog dialog(m_fx->openedRow(m_fx->openInvoice()), false, hostCallbacks(false));
        QTRY_VERIFY(dialog.state()->lookups().loaded());
        const QList<LookupValue> own = dialog.state()->lookups().lists().companyAddresses;
        QVERIFY(!own.isEmpty());
        // Upper case and a trailing space are added on purpose: the code must still be recognised
        // and its label shown. Compare the unknown code in the data above, which is shown as
        // itself.
        dialog.state()->setField(screensN("Codigo_Morada_Carga"), own.constFirst().code.toUpper() + screensN(" "));
        auto *view = qobject_cast<DocumentMainView *>(dialog.view());
        QCOMPARE(view->deliverySummary()->shown(DocumentDeliverySummary::Box::loadAddress), own.constFirst().label);
    }

    void actionBarIsOneRowFrom1100Pixels()
    {
        DocumentFormDialog dialog(m_fx->openedRow(m_fx->openInvoice()), false, hostCallbacks(false));
        DocumentActionBar *bar = dialog.actionBar();
        dialog.resize(1500, 900);
        dialog.show();
        // The bar gets its width only once the layout has run, so the row checks wait for it to
        // reach `wideFrom`.
        QTRY_VERIFY(bar->width() >= DocumentActionBar::wideFrom);
        QTRY_VERIFY(bar->isOneRow());
        QPushButton *back = bar->backButton();
        QPushButton *save = bar->saveButton();
        QCOMPARE(back->text(), screensN("VOLTAR"));
        QCOMPARE(save->text(), screensN("GRAVAR"));
        // `mapTo(bar, QPoint())` gives a widget's top left corner in the bar's coordinates, which
        // makes positions comparable even between widgets with different parents. Equal y means
        // the same row.
        QTRY_COMPARE(back->mapTo(bar, QPoint()).y(), save->mapTo(bar, QPoint()).y());
        QTRY_VERIFY(bar->tabs()->mapTo(bar, QPoint()).x() < back->mapTo(bar, QPoint()).x());
        QVERIFY(save->mapTo(bar, QPoint()).x() > back->mapTo(bar, QPoint()).x());
        // The document's actions follow "GRAVAR" in their order; "A4" only on a closed one.
        auto *cancel = named<QPushButton>(bar, screensN("documentCancel"));
        auto *finish = named<QPushButton>(bar, screensN("documentClose"));
        QCOMPARE(cancel->text(), screensN("ANULAR"));
        QCOMPARE(finish->text(), screensN("FINALIZAR"));
        QTRY_VERIFY(cancel->mapTo(bar, QPoint()).x() > save->mapTo(bar, QPoint()).x());
        QVERIFY(finish->mapTo(bar, QPoint()).x() > cancel->mapTo(bar, QPoint()).x());
        // The opened invoice is not closed, so the print button has to be hidden.
        QVERIFY(!named<QPushButton>(bar, screensN("documentPrintA4"))->isVisibleTo(bar));

        dialog.resize(700, 900);
        QTRY_VERIFY(!bar->isOneRow());
        // The tabs above, the buttons in a run aligned to the right.
        QTRY_VERIFY(back->mapTo(bar, QPoint()).y() > bar->tabs()->mapTo(bar, QPoint()).y());
        // The gap between the last button's right edge and the bar's. In a bar 700 wide, a button
        // ending at 698 leaves 2 and passes, while one ending at 690 leaves 10 and fails.
        QTRY_VERIFY(bar->width() - (finish->mapTo(bar, QPoint()).x() + finish->width()) < 4);
        QTRY_VERIFY(dialog.state()->lookups().loaded());

        // "VOLTAR" leaves; "GRAVAR" is off for a closed document.
        bool closed = false;
        // The callbacks are built in place, by a lambda called at once, so that `close` can be
        // replaced. `closed` is declared before the dialog because the callback writes to it by
        // reference.
        DocumentFormDialog other(m_fx->openedRow(m_fx->openInvoice()), false, [&] {
            WorkspaceEditorCallbacks callbacks = hostCallbacks(false);
            callbacks.close = [&closed] { closed = true; };
            return callbacks;
        }());
        QTest::mouseClick(other.actionBar()->backButton(), Qt::LeftButton);
        QVERIFY(closed);
        // Only the state changes here; the bar has to follow at once, turning the save off and
        // leaving the way back usable.
        other.state()->setField(screensN("Estado"), screensN("Fechado"));
        QVERIFY(!other.actionBar()->saveButton()->isEnabled());
        QVERIFY(other.actionBar()->backButton()->isEnabled());
        QTRY_VERIFY(other.state()->lookups().loaded());
    }

    void saveWithAnEmptyDueDateSendsNothing()
    {
        DocumentFormDialog dialog(m_fx->openedRow(m_fx->openInvoice()), false, hostCallbacks(false));
        dialog.resize(1300, 900);
        dialog.show();
        QTRY_VERIFY(dialog.state()->lookups().loaded());
        QTRY_VERIFY(!dialog.state()->lines().isEmpty());
        // Two spaces, not an empty text: a value of blanks must count as missing.
        dialog.state()->setField(screensN("Data_Vencimento"), screensN("  "));
        m_fx->backend.clearRequests();
        QTest::mouseClick(dialog.actionBar()->saveButton(), Qt::LeftButton);
        auto *due = named<DocumentTextInput>(dialog.view(), screensN("input_Data_Vencimento"));
        // Checked without waiting, because the refusal happens within the click, before anything
        // is handed to the host. `isVisible()` below is true only because the dialog itself is
        // shown.
        QCOMPARE(due->errorText(), std::optional<QString>(screensN("Obrigatório")));
        QVERIFY(named<QLabel>(due, screensN("error_Data_Vencimento"))->isVisible());
        QVERIFY(!dialog.state()->busy());
        QCOMPARE(sent(screensN("Document.Update")).size(), 0);
    }

    // A document left with one line is saved whole, empty fields included, and read again:
    // the back end keeps that one line.
    void oneLineSaveSendsTheLineAndRereads()
    {
        const QString number = m_fx->openInvoice();
        DocumentFormDialog dialog(m_fx->openedRow(number), false, hostCallbacks(false));
        dialog.resize(1300, 900);
        dialog.show();
        QTRY_VERIFY(dialog.state()->lookups().loaded());
        QTRY_COMPARE(dialog.state()->lines().size(), 3);
        // The tax query belongs to loading. Waiting for it keeps late loading requests from
        // landing after `clearRequests()` and upsetting the order checked below.
        QTRY_VERIFY(!m_fx->backend.requestsFor(screensN("Document.Tax.Query")).isEmpty());
        dialog.state()->update([](DocumentFormValues &values) { values.lines = values.lines.mid(0, 1); });
        // A copy, because the lines in the state are read again after the save and these values
        // are what the request and the new lines are compared with.
        const Row line = dialog.state()->lines().constFirst();
        dialog.state()->setField(screensN("Observacoes"), screensN("Entregar à tarde"));
        m_fx->backend.clearRequests();
        QTest::mouseClick(dialog.actionBar()->saveButton(), Qt::LeftButton);
        // The save is under way as soon as the click returns, and the button is off until it ends,
        // so a second click cannot send the document twice.
        QVERIFY(dialog.state()->busy());
        QVERIFY(!dialog.actionBar()->saveButton()->isEnabled());
        QTRY_VERIFY(!dialog.state()->busy());
        QCOMPARE(dialog.errorLines(), QStringList());

        QCOMPARE(sent(screensN("Document.Update")).size(), 1);
        const FakeBackend::Request update = sent(screensN("Document.Update")).constFirst();
        QCOMPARE(update.field(screensN("Query")), number);
        QCOMPARE(update.field(screensN("Total_Linhas")), screensN("1"));
        // Asks only that the field is present, whatever its value, since an update also sends
        // empty fields.
        QVERIFY(update.job.has(screensN("Contribuinte")));
        // Line fields carry the line's position, counted from 1. With one line left there is a
        // "Referencia_1" and no "Referencia_2".
        QCOMPARE(update.field(screensN("Referencia_1")), line.value(screensN("Referencia")));
        QCOMPARE(update.field(screensN("Quantidade_1")), line.value(screensN("Quantidade")));
        QVERIFY(!update.job.has(screensN("Referencia_2")));
        const QStringList after = m_fx->actions();
        // `indexOf()` gives -1 for an action that was not sent, so a missing re-read fails here as
        // well as one that came too early.
        QVERIFY(after.indexOf(screensN("Document.Line.Query")) > after.indexOf(screensN("Document.Update")));

        // The back end kept the line and the note.
        const auto read = awaitTask(m_fx->service.query(m_fx->session, screensN("Document.Read"), number));
        QCOMPARE(read.value->value(0).value(screensN("Observacoes")), screensN("Entregar à tarde"));
        QCOMPARE(dialog.state()->lines().size(), 1);
        QCOMPARE(dialog.state()->lines().constFirst().value(screensN("Referencia")), line.value(screensN("Referencia")));
        QCOMPARE(dialog.state()->field(screensN("Observacoes")), screensN("Entregar à tarde"));
        // 5 × 1.60 at 23 %: the totals follow the one line left.
        QCOMPARE(dialog.state()->field(screensN("Total")), screensN("9.84"));
        // 8.00 plus 1.84 of tax gives 9.84. The state keeps the decimal point; the summary box
        // shows a comma.
        QCOMPARE(dialog.summaryBox()->shown(screensN("Total")), screensN("9,84"));
    }

    void impossibleDueDateIsRefusedAtItsFieldAndKeepsWhatWasTyped()
    {
        DocumentFormDialog dialog(m_fx->openedRow(m_fx->openInvoice()), false, hostCallbacks(false));
        dialog.resize(1300, 900);
        dialog.show();
        QTRY_VERIFY(dialog.state()->lookups().loaded());
        QTRY_VERIFY(!dialog.state()->lines().isEmpty());
        // The whole list of actions is kept for comparison, so a request of any kind would be
        // noticed, not just an update.
        const QStringList before = m_fx->actions();
        // Well formed but impossible, as February 2026 has 28 days. It is not blank, so it gets
        // past the check for a missing date and has to be refused as a date.
        dialog.state()->setField(screensN("Data_Vencimento"), screensN("2026-02-30"));
        dialog.state()->setField(screensN("Observacoes"), screensN("Nota nova"));
        QTest::mouseClick(dialog.actionBar()->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!dialog.state()->busy());
        auto *due = named<DocumentTextInput>(dialog.view(), screensN("input_Data_Vencimento"));
        // With no error at all, `value_or()` gives an empty text, so the comparison fails instead
        // of reading an empty optional.
        QCOMPARE(due->errorText().value_or(QString()), screensN("Esta data não existe."));
        // Nothing reached the back end.
        QCOMPARE(m_fx->actions(), before);
        QCOMPARE(dialog.state()->field(screensN("Data_Vencimento")), screensN("2026-02-30"));
        QCOMPARE(dialog.state()->field(screensN("Observacoes")), screensN("Nota nova"));
        QCOMPARE(due->text(), screensN("2026-02-30"));
        // The refusal must leave the button on, so the date can be corrected and saved again.
        QVERIFY(dialog.actionBar()->saveButton()->isEnabled());
    }
};

// Supplies a `main()` with the application object that widgets need. The moc file is included
// after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestDocumentEditorScreens)
#include "tst_document_editor_screens.moc"
