// The document editor as the documents module opens, creates, deletes and takes over documents.
#include "workspace_editors_fixture.h"

using namespace WorkspaceEditorsTest;

// Runs the documents module through reading, creating, updating and deleting a document and
// through issuing one from a repair, against a fake back end. Each editor the workspace builds is
// recorded in m_built, and last() gives the newest one, whose callbacks the tests call in place of
// the editor's own buttons. Results are then checked in the requests sent, in state() with its
// open record and rows, and in what content() shows. Handlers that replace a reply, and counts of
// earlier requests, have to be set up before the step they are about.
class TestWorkspaceDocumentEditors : public WorkspaceEditorsFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    void init() { setUpEditors(); }
    void cleanup() { tearDownEditors(); }

    void aDocumentTapMergesItsHeader()
    {
        openModule(2);
        const Row listed = state()->rows.constFirst();
        const QString number = listed.value(QStringLiteral("Documento"));
        // The reply differs from the list row in two ways: a name of one blank and a remark the
        // list does not have. The number is captured by value, since the handler outlives this
        // statement.
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("Document.Read"), [number](const FakeBackend::Request &) {
            return OfficeBackendFixture::rowsReply({Row{{QStringLiteral("Documento"), number},
                                                        {QStringLiteral("Nome"), QStringLiteral(" ")},
                                                        {QStringLiteral("Observacoes"), QStringLiteral("Lida")}}});
        });
        QVERIFY(awaitTask(host()->openRead(QStringLiteral("Document"), listed)).ok());
        QCOMPARE(editorFieldsOf(m_fx->backend.requestsFor(QStringLiteral("Document.Read")).last()).value(QStringLiteral("Query")),
                 number);
        QVERIFY(state()->openOf(QStringLiteral("Document")) && !state()->openOf(QStringLiteral("Document"))->isNew);
        const Row open = state()->openOf(QStringLiteral("Document"))->row;
        QCOMPARE(open.value(QStringLiteral("Observacoes")), QStringLiteral("Lida"));
        // Without a name in the list row the next comparison could pass with two empty strings.
        QVERIFY(!listed.firstNonBlank({"Nome", "Nome_Entidade", "Nome_Cliente", "Cliente", "Entidade"}).isEmpty());
        // The blank name from the read does not replace the one in the list, while "Lida" above
        // does come from the read. The name is the first non-blank of the listed alternatives,
        // trimmed.
        QCOMPARE(open.value(QStringLiteral("Nome")),
                 listed.firstNonBlank({"Nome", "Nome_Entidade", "Nome_Cliente", "Cliente", "Entidade"}).trimmed());
        QCOMPARE(content()->editorKey(), QStringLiteral("document-form-") + number);
        QCOMPARE(last().kind, EditorKind::document);
        // A delete callback is there because the document exists; a new one gets none, as the next
        // test shows.
        QVERIFY(last().callbacks.remove);
        QCOMPARE(last().callbacks.languageCode, m_fx->sampleSession.language);
    }

    void aCreatedDocumentOpensUnderItsNumber()
    {
        openModule(2);
        // The record is set straight into the state, so notify() is needed for the content to
        // build the editor. The last value, true, marks it as new.
        state()->openRecord = OpenRecord{QStringLiteral("Document"), Row{{QStringLiteral("Tipo_Documento"), QStringLiteral("FT")}}, true};
        state()->notify();
        QCOMPARE(content()->editorKey(), QStringLiteral("document-form-new"));
        QVERIFY(!last().callbacks.remove);
        // A QPointer turns null when its widget is destroyed, which is how the test sees below
        // that the first editor is really gone.
        const QPointer<QWidget> first = last().widget;
        const int listReads = m_fx->sent(QStringLiteral("Document.Query"));
        // The list was filtered on another type than the one the document is made as.
        documents()->filterValues().typeFilter = QStringLiteral("NC");
        const QString customer = documents()->filterValues().entityCode;
        QVERIFY(!customer.isEmpty());
        const Row values{{QStringLiteral("Tipo_Documento"), QStringLiteral("FT")},
                         {QStringLiteral("Serie"), QStringLiteral("A")},
                         {QStringLiteral("Entidade"), customer},
                         {QStringLiteral("Observacoes"), QString()}};
        // One call does the whole sequence: create, read by the number the reply gave, open under
        // that number and reload the list.
        const auto saved = awaitTask(last().callbacks.saveDocument(values));
        QVERIFY2(saved.ok(), saved.what().c_str());
        const Row create = editorFieldsOf(m_fx->backend.requestsFor(QStringLiteral("Document.Create")).last());
        QVERIFY(!create.contains(QStringLiteral("Observacoes"))); // a create drops empty fields
        const QString number = saved.value->value(QStringLiteral("Documento"));
        QVERIFY(!number.isEmpty());
        QCOMPARE(editorFieldsOf(m_fx->backend.requestsFor(QStringLiteral("Document.Read")).last()).value(QStringLiteral("Query")),
                 number);
        QCOMPARE(content()->editorKey(), QStringLiteral("document-form-") + number);
        // The second editor is a new widget built for the numbered document; the blank one is not
        // reused.
        QCOMPARE(m_built->size(), 2);
        QVERIFY(!last().isNew);
        QCOMPARE(last().row, *saved.value);
        QVERIFY(last().callbacks.remove);
        // This is waited for, since the old widget may go only after the save has ended.
        QTRY_VERIFY(!first);
        // Exactly one reload is expected, even though the type filter changes and a new record is
        // opened.
        QCOMPARE(m_fx->sent(QStringLiteral("Document.Query")), listReads + 1);
        // The list it returns to shows it.
        QCOMPARE(documents()->filterValues().typeFilter, QStringLiteral("<Todos>"));
        QVERIFY(std::any_of(state()->rows.cbegin(), state()->rows.cend(),
                            [&number](const Row &row) { return row.value(QStringLiteral("Documento")) == number; }));

        // Saving it again updates it and sends its empty fields.
        const auto updated = awaitTask(last().callbacks.saveDocument(*saved.value));
        QVERIFY2(updated.ok(), updated.what().c_str());
        const Row update = editorFieldsOf(m_fx->backend.requestsFor(QStringLiteral("Document.Update")).last());
        QCOMPARE(update.value(QStringLiteral("Query")), number);
        QVERIFY(update.contains(QStringLiteral("Observacoes")));
        // Still one create in all, so the second save did not make another document.
        QCOMPARE(m_fx->sent(QStringLiteral("Document.Create")), 1);
    }

    void aCreateWithoutANumberFails_data()
    {
        // Three ways for a reply to lack a usable number: no row at all, a row without the field,
        // and a field holding only a blank, which has to count as empty.
        QTest::addColumn<Rows>("reply");
        QTest::newRow("no rows") << Rows{};
        QTest::newRow("no number field") << Rows{Row{{QStringLiteral("Erro"), QStringLiteral("0")}}};
        QTest::newRow("blank number") << Rows{Row{{QStringLiteral("Documento"), QStringLiteral(" ")}}};
    }

    void aCreateWithoutANumberFails()
    {
        QFETCH(Rows, reply);
        openModule(2);
        // The fixed reply replaces the sample back end for creates, so the call itself succeeds
        // and only the missing number can make the save fail.
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("Document.Create"),
                         [reply](const FakeBackend::Request &) { return OfficeBackendFixture::rowsReply(reply); });
        const Row values{{QStringLiteral("Tipo_Documento"), QStringLiteral("FT")}};
        state()->openRecord = OpenRecord{QStringLiteral("Document"), values, true};
        state()->notify();
        const int listReads = m_fx->sent(QStringLiteral("Document.Query"));
        const auto saved = awaitTask(last().callbacks.saveDocument(values));
        const auto error = saved.errorAs<QuenzorException>();
        QVERIFY(error);
        QCOMPARE(error->code, QStringLiteral("SERVICE_ERROR"));
        // The text sends the clerk to the list first, because without a number it is unknown
        // whether the document was stored, and saving again could make a second one.
        QCOMPARE(error->rawMessage, QStringLiteral("O servidor não confirmou a criação do documento. "
                                                   "Verifique a lista antes de gravar de novo."));
        // With no number there is nothing to read, and the failed save must not reload the list
        // either.
        QCOMPARE(m_fx->sent(QStringLiteral("Document.Read")), 0);
        QCOMPARE(m_fx->sent(QStringLiteral("Document.Query")), listReads);
        QCOMPARE(content()->editorKey(), QStringLiteral("document-form-new"));
        // The same editor stays open and still counts as new, so what was typed is not lost to a
        // rebuilt form.
        QCOMPARE(m_built->size(), 1);
        QVERIFY(state()->openOf(QStringLiteral("Document"))->isNew);
    }

    void theDeleteButtonAsksDeletesAndReloads()
    {
        // The document is made before the module opens, so the first load of the list already has
        // it.
        const QString number = createDocument();
        QVERIFY(!number.isEmpty());
        openModule(2);
        const int row = listRowOf(number);
        QVERIFY(row >= 0);
        const int column = content()->model()->deleteColumn();
        QCOMPARE(cell(row, column).data().toString(), QStringLiteral("Eliminar"));
        click(cell(row, column));
        QTRY_VERIFY(deleteDialog());
        // The number is marked as being deleted while the dialog is still open, before anything is
        // sent; this mark is what holds off a second delete.
        QCOMPARE(documents()->filterValues().deleting, number);
        QVERIFY(m_built->isEmpty()); // the tap on the button opens no editor

        // A second delete while the first runs is ignored.
        const auto second = awaitTask(documents()->editing()->deleteDocument(state()->rows.constFirst()));
        QVERIFY(second.ok());
        QCOMPARE(m_fx->window->findChildren<DocumentDeleteDialog *>().size(), 1);
        QCOMPARE(documents()->filterValues().deleting, number);

        const int listReads = m_fx->sent(QStringLiteral("Document.Query"));
        QTest::mouseClick(deleteDialog()->findChild<QPushButton *>(QStringLiteral("deleteConfirm")), Qt::LeftButton);
        // The mark is cleared at the end of the whole run, so the checks below need no waiting of
        // their own: the delete, the reload and the message are done by then.
        QTRY_VERIFY(!documents()->filterValues().deleting);
        QCOMPARE(m_fx->sent(QStringLiteral("Document.Delete")), 1);
        QCOMPARE(editorFieldsOf(m_fx->backend.requestsFor(QStringLiteral("Document.Delete")).last()).value(QStringLiteral("Documento")),
                 number);
        QCOMPARE(m_fx->sent(QStringLiteral("Document.Query")), listReads + 1);
        QCOMPARE(SnackBar::currentText(ws()), QStringLiteral("Documento eliminado."));
        // listRowOf() gives -1 for a number that is not in the list.
        QCOMPARE(listRowOf(number), -1);
    }

    // "Eliminar" on a closed document is greyed and does nothing: the back end would refuse it.
    void theDeleteButtonIsOffOnAClosedDocument()
    {
        openModule(2);
        int row = -1;
        // The search runs over the sorted model, because the row found is clicked in the table as
        // shown. It stops at the first closed document, and with none the row stays -1 and the
        // next check fails.
        for (int r = 0; r < content()->sortModel()->rowCount() && row < 0; ++r) {
            const std::optional<Row> record = content()->rowAt(content()->sortModel()->index(r, 0));
            if (record && record->value(QStringLiteral("Fechado")) == u"1") {
                row = r;
            }
        }
        QVERIFY(row >= 0);
        const int column = content()->model()->deleteColumn();
        auto *remove = qobject_cast<DocumentDeleteDelegate *>(content()->table()->itemDelegateForColumn(column));
        QVERIFY(remove);
        // The spy listens before the click, so it shows that the delegate itself stays silent and
        // not merely that no dialog came of it.
        QSignalSpy clicked(remove, &DocumentDeleteDelegate::clicked);
        click(cell(row, column));
        // Pending events are run, so that a dialog or editor opened with a delay would show up in
        // the checks below.
        QCoreApplication::processEvents();
        QCOMPARE(clicked.size(), 0);
        QVERIFY(!deleteDialog());
        QVERIFY(m_built->isEmpty());
        QVERIFY(!documents()->filterValues().deleting);
        QCOMPARE(m_fx->sent(QStringLiteral("Document.Delete")), 0);
    }

    void theEditorsRemoveEndsAfterTheDelete()
    {
        const QString number = createDocument();
        QVERIFY(!number.isEmpty());
        openModule(2);
        const int row = listRowOf(number);
        QVERIFY(row >= 0);
        // Column 1 is an ordinary cell, so the click opens the document instead of asking to
        // delete it.
        click(cell(row, 1));
        QTRY_COMPARE(content()->editorKey(), QStringLiteral("document-form-") + number);
        // The copy stays valid for the rest of the test, whatever becomes of the editor it came
        // from.
        const auto remove = last().callbacks.remove;
        QVERIFY(remove);
        auto done = std::make_shared<int>(0);
        // The task is started without waiting for it: it ends only after the dialog is answered,
        // and the test has to press that button itself. The counter goes from 0 to 1 when it is
        // done.
        TaskRunner::run(this, track(remove(), done));
        QTRY_VERIFY(deleteDialog());
        // The callback is still pending while the dialog waits, so an editor awaiting it cannot
        // take the document for deleted too early.
        QCOMPARE(*done, 0);
        QTest::mouseClick(deleteDialog()->findChild<QPushButton *>(QStringLiteral("deleteConfirm")), Qt::LeftButton);
        QTRY_COMPARE(*done, 1);
        QCOMPARE(m_fx->sent(QStringLiteral("Document.Delete")), 1);
        QVERIFY(!state()->openOf(QStringLiteral("Document")));
        QVERIFY(!documents()->filterValues().deleting);
        // An empty key means no editor is shown, and the table takes its place again.
        QVERIFY(content()->editorKey().isEmpty());
        QVERIFY(content()->table()->isVisible());
    }

    void aDocumentIssuedFromARepairOpensInTheDocumentEditor()
    {
        QFile file(QStringLiteral(":/assets/kivo-contracts.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const std::optional<KivoContracts> contracts = readKivoContracts(file.readAll());
        QVERIFY(contracts);
        // The documents list was last left on another customer.
        documents()->setDocumentEntity(QStringLiteral("C0004"), QStringLiteral("Hotel Mar Azul S.A."));
        // The repair page as the service module opens it: pushed over the workspace.
        QPointer<KivoRepairScreen> page = new KivoRepairScreen(ws()->service(), m_fx->sampleSession, QStringLiteral("1003"),
                                                               Row{{QStringLiteral("Reparacao"), QStringLiteral("1003")}},
                                                               *contracts);
        // The navigator and the page are passed as parameters, not captured: a coroutine keeps its
        // parameters in its own frame, while captures would die with the temporary lambda. The
        // push is not awaited, so the test can go on working with the page.
        TaskRunner::run(m_fx->navigator, [](Navigator *navigator, QWidget *pushed) -> QCoro::Task<void> {
            co_await navigator->push(pushed);
        }(m_fx->navigator, page.data()));
        QTRY_VERIFY(page->isVisible() && !page->isLoading());
        page->findChild<QToolButton *>(QStringLiteral("kivoRepairCommands"))->menu()->actions().at(0)->trigger();
        KivoContractDialog *dialog = nullptr;
        // The search is repeated, with the assignment inside the condition, until the dialog
        // exists; the pointer is then ready for the lines below.
        QTRY_VERIFY((dialog = m_fx->window->findChild<KivoContractDialog *>(QStringLiteral("kivoContractDialog"))));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Criar documento"));
        // The index is -1 as long as no series is selected, so saving waits until the box has one.
        QTRY_VERIFY(dialog->findChild<QComboBox *>(QStringLiteral("kivoField_Serie_Documento"))->currentIndex() >= 0);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("kivoContractSave")), Qt::LeftButton);

        // The repair page gives way to the documents module with the new document in its editor.
        QTRY_VERIFY(!page);
        QTRY_COMPARE(m_built->size(), 1);
        // The workspace is the top route again, so nothing of the repair is left above the editor.
        QCOMPARE(m_fx->routes().constLast(), ws()->route());
        QCOMPARE(state()->selectedModule, int(WorkspaceModules::documents));
        QCOMPARE(last().kind, EditorKind::document);
        QVERIFY(!last().isNew);
        QSqlQuery query(m_fx->backend.useSampleBackend().database());
        // The document is looked up by the repair number in its stored record, independently of
        // what the editor claims to show. The second next() below has to fail, or the one click
        // issued two documents.
        QVERIFY(query.exec(QStringLiteral("SELECT id FROM office_documents WHERE company = 'x' "
                                          "AND record LIKE '%\"Reparacao\":\"1003\"%'")));
        QVERIFY(query.next());
        QCOMPARE(last().row.value(QStringLiteral("Documento")), query.value(0).toString());
        QVERIFY(!query.next()); // one document
        QTRY_COMPARE(content()->editor(), last().widget.data());
        QVERIFY(last().callbacks.saveDocument);
        // The list behind the editor is the repair's customer's.
        QTRY_VERIFY(!state()->loading);
        QCOMPARE(documents()->filterValues().entityCode, QStringLiteral("C0001"));
        QCOMPARE(documents()->filterValues().entityLabel, QStringLiteral("Ana Martins"));
    }
};

QTEST_MAIN(TestWorkspaceDocumentEditors)
#include "tst_workspace_document_editors.moc"
