#include "controls/jq_value_list.h"
#include "core/client/quenzor_service.h"
#include "core/errors/quenzor_exception.h"
#include "core/texts/pos_locale_controller.h"
#include "entities/office/entities_module.h"
#include "office/catalogue/catalog_module.h"
#include "office/documents/document_delete_delegate.h"
#include "office/documents/document_delete_dialog.h"
#include "office/documents/document_editing.h"
#include "office/documents/documents_module.h"
#include "office/shell/module_row_model.h"
#include "office/shell/module_row_sort_model.h"
#include "office/shell/workspace_editor_host.h"
#include "office/shell/workspace_extensions.h"
#include "office/shell/workspace_list_content.h"
#include "office/shell/workspace_modules.h"
#include "office/shell/workspace_screen.h"
#include "office/shell/workspace_screen_state.h"
#include "platform/seams.h"
#include "platform/ui/navigator.h"
#include "platform/ui/snack_bar.h"
#include "platform/ui/task_runner.h"
#include "repair/records/kivo_contract.h"
#include "repair/repairs/kivo_contract_dialog.h"
#include "repair/repairs/kivo_repair_screen.h"

#include "await_task.h"
#include "fake_backend.h"
#include "office_backend_fixture.h"
#include "record_editor_plug.h"
#include "workspace_fixture.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>


namespace {
// The four editors; the host knows each by the name of its records.
enum class EditorKind { document, entity, catalog, category };

QString editorName(EditorKind kind)
{
    static const QStringList names{QStringLiteral("Document"), QStringLiteral("Entity"), QStringLiteral("Catalog"),
                                   QStringLiteral("Category")};
    return names.at(int(kind));
}

// One editor the host built: what it was given.
struct Built
{
    EditorKind kind;
    Row row;
    bool isNew = false;
    WorkspaceEditorCallbacks callbacks;
    QPointer<QWidget> widget;
};

FakeBackend::Reply editorHeld()
{
    FakeBackend::Reply reply;
    reply.hold = true;
    return reply;
}

// Marks `done` once `task` has ended: 1 on success, 2 on failure.
QCoro::Task<void> track(QCoro::Task<void> task, std::shared_ptr<int> done)
{
    try {
        co_await std::move(task);
        *done = 1;
    } catch (...) {
        *done = 2;
    }
}

Row editorFieldsOf(const FakeBackend::Request &request)
{
    return OfficeBackendFixture::requestFields(request);
}
} // namespace

class TestWorkspaceEditors : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<WorkspaceFixture> m_fx;
    WorkspaceExtensions m_savedExtensions;
    std::shared_ptr<QList<Built>> m_built;

    WorkspaceScreen *ws() const { return m_fx->workspace(); }
    WorkspaceScreenState *state() const { return ws()->state(); }
    WorkspaceEditorHost *host() const { return ws()->editorHost(); }
    WorkspaceListContent *content() const { return ws()->listContent(); }
    const Built &last() const { return m_built->constLast(); }
    DocumentsModule *documents() const
    {
        return dynamic_cast<DocumentsModule *>(ws()->module(WorkspaceModules::documents));
    }
    CatalogModule *catalog() const { return dynamic_cast<CatalogModule *>(ws()->module(WorkspaceModules::catalog)); }
    EntitiesModule *entities() const { return dynamic_cast<EntitiesModule *>(ws()->module(WorkspaceModules::entities)); }

    void openModule(int module)
    {
        ws()->select(module);
        QTRY_VERIFY(!state()->loading && !catalog()->filterValues().loadingCategories);
    }
    void search(const QString &text)
    {
        state()->searchTimer()->setInterval(5);
        auto *field = content()->findChild<QLineEdit *>(QStringLiteral("searchField"));
        field->clear();
        QTest::keyClicks(field, text);
        QTRY_VERIFY(!state()->searchTimer()->isActive() && !state()->loading);
    }
    int storedCount(const QString &sql)
    {
        QSqlQuery query(m_fx->backend.useSampleBackend().database());
        return query.exec(sql) && query.next() ? query.value(0).toInt() : -1;
    }
    QModelIndex cell(int row, int column) const { return content()->table()->model()->index(row, column); }
    void click(const QModelIndex &index)
    {
        QTableView *table = content()->table();
        table->scrollTo(index);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(index).center());
    }
    void clickNew()
    {
        auto *button = content()->findChild<QPushButton *>(QStringLiteral("newRecordButton"));
        QVERIFY(button && button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
    }
    DocumentDeleteDialog *deleteDialog() const { return m_fx->window->findChild<DocumentDeleteDialog *>(); }
    void replyEmpty(const QString &action)
    {
        m_fx->backend.on(QStringLiteral("JQ"), action,
                         [](const FakeBackend::Request &) { return OfficeBackendFixture::rowsReply({}); });
    }
    // A new document of the sample back end, stored and listed; its number.
    QString createDocument()
    {
        QuenzorService service(&m_fx->client, m_fx->backend.url());
        Row fields{{QStringLiteral("Tipo_Documento"), QStringLiteral("FT")}, {QStringLiteral("Serie"), QStringLiteral("A")}};
        const auto created = awaitTask(service.execute(m_fx->sampleSession, QStringLiteral("Document.Create"), QString(), 0, fields));
        if (!created.ok() || created.value->isEmpty()) {
            return QString();
        }
        return created.value->constFirst().value(QStringLiteral("Documento"));
    }
    int listRowOf(const QString &number) const
    {
        const ModuleRowModel *model = content()->model();
        for (int r = 0; r < model->rowCount(); ++r) {
            if (model->recordAt(r).value(QStringLiteral("Documento")) == number) {
                return content()->sortModel()->mapFromSource(model->index(r, 0)).row();
            }
        }
        return -1;
    }

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }

    void init()
    {
        DeviceLocale::setForTesting(QStringLiteral("pt-PT"));
        m_savedExtensions = workspaceExtensions();
        m_built = std::make_shared<QList<Built>>();
        const std::shared_ptr<QList<Built>> built = m_built;
        auto stub = [built](EditorKind kind) {
            return [built, kind](Row row, bool isNew, WorkspaceEditorCallbacks callbacks) -> QWidget * {
                auto *widget = new QWidget;
                widget->setObjectName(QStringLiteral("stubEditor"));
                built->append(Built{kind, row, isNew, std::move(callbacks), widget});
                return widget;
            };
        };
        m_fx = std::make_unique<WorkspaceFixture>();
        plugRecordEditor(QStringLiteral("Document"), stub(EditorKind::document));
        plugRecordEditor(QStringLiteral("Entity"), stub(EditorKind::entity));
        plugRecordEditor(QStringLiteral("Catalog"), stub(EditorKind::catalog));
        plugRecordEditor(QStringLiteral("Category"), stub(EditorKind::category));
        m_fx->openSample(QStringLiteral("x"));
        QTRY_VERIFY(ws() && !state()->loading);
    }

    void cleanup()
    {
        m_fx.reset();
        workspaceExtensions() = m_savedExtensions;
        PosLocaleController::followDevice();
        DeviceLocale::setForTesting(QString());
    }

    void categoriesOpenFromTheListAndNew()
    {
        openModule(6);
        const Row first = content()->model()->recordAt(content()->sortModel()->mapToSource(cell(0, 0)).row());
        click(cell(0, 1));
        QTRY_COMPARE(m_built->size(), 1);
        QCOMPARE(last().kind, EditorKind::category);
        QCOMPARE(last().row, first); // not read again
        QVERIFY(!last().isNew);
        QCOMPARE(content()->editorKey(), QStringLiteral("category-form-") + first.value(QStringLiteral("Categoria")));
        QCOMPARE(content()->editor(), last().widget.data());
        QVERIFY(!content()->table()->isVisible());
        QVERIFY(last().callbacks.save);
        QVERIFY(!last().callbacks.execute);

        last().callbacks.close();
        QVERIFY(!state()->openOf(QStringLiteral("Category")));
        QTRY_VERIFY(!last().widget);
        QVERIFY(content()->table()->isVisible());

        clickNew();
        QCOMPARE(m_built->size(), 2);
        QCOMPARE(content()->editorKey(), QStringLiteral("category-form-new"));
        QVERIFY(last().isNew);
        QCOMPARE(last().row, (Row{{QStringLiteral("Activo"), QStringLiteral("1")}, {QStringLiteral("POS"), QStringLiteral("0")}}));
    }

    void anEditorNobodyRegisteredLeadsBack()
    {
        plugRecordEditor(QStringLiteral("Category"), {});
        openModule(6);
        clickNew();
        QWidget *editor = content()->editor();
        QVERIFY(editor);
        QCOMPARE(editor->objectName(), QStringLiteral("editorUnavailable"));
        QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("editorUnavailableBack")), Qt::LeftButton);
        QVERIFY(!state()->openOf(QStringLiteral("Category")));
        QVERIFY(content()->table()->isVisible());
    }

    void theCatalogueListsEveryArticleToItsLast()
    {
        openModule(5);
        QCOMPARE(m_fx->sent(QStringLiteral("Category.Query")), 1);
        QCOMPARE(editorFieldsOf(m_fx->backend.requestsFor(QStringLiteral("Category.Query")).first()).value(QStringLiteral("Limite")),
                 QStringLiteral("50"));
        QVERIFY(!catalog()->filterValues().categories.isEmpty());
        QCOMPARE(catalog()->filterValues().categories.constFirst(), (LookupValue{QStringLiteral("BEB"), QStringLiteral("Bebidas")}));
        // The category no longer in use is not offered.
        for (const LookupValue &item : catalog()->filterValues().categories) {
            QVERIFY(item.code != u"NAT");
        }
        // No category is forced: the list is the whole catalogue, counted whole.
        QVERIFY(catalog()->filterValues().category.isEmpty());
        auto *categories = content()->findChild<JqValueList *>(QStringLiteral("categoryFilter"));
        QVERIFY(categories);
        QCOMPARE(categories->displayedText(), QStringLiteral("Todas as categorias"));
        const int stored = storedCount(QStringLiteral("SELECT COUNT(*) FROM articles WHERE company = 'x'"));
        QVERIFY(stored > 40);
        QCOMPARE(state()->totalCount, stored);
        QCOMPARE(int(state()->rows.size()), 20);
        QSet<QString> seenCategories;
        auto *more = content()->findChild<QPushButton *>(QStringLiteral("loadMoreButton"));
        while (state()->rows.size() < state()->totalCount) {
            QVERIFY(more->isVisible());
            QTest::mouseClick(more, Qt::LeftButton);
            QTRY_VERIFY(!state()->loading);
        }
        QVERIFY(!more->isVisible());
        QSet<QString> references;
        for (const Row &row : state()->rows) {
            references.insert(row.value(QStringLiteral("Referencia")));
            seenCategories.insert(row.value(QStringLiteral("Categoria")));
        }
        QCOMPARE(int(references.size()), stored);
        QVERIFY(seenCategories.size() > 1);

        // A category narrows the list; its articles all reachable.
        catalog()->chooseCategory(QStringLiteral("VIN"));
        QTRY_VERIFY(!state()->loading);
        const int wines = storedCount(QStringLiteral("SELECT COUNT(*) FROM articles WHERE company = 'x' AND category = 'VIN'"));
        QCOMPARE(state()->totalCount, wines);
        for (const Row &row : state()->rows) {
            QCOMPARE(row.value(QStringLiteral("Categoria")), QStringLiteral("VIN"));
        }

        openModule(0);
        const int catalogReads = m_fx->sent(QStringLiteral("Catalog.Query"));
        openModule(5);
        QCOMPARE(m_fx->sent(QStringLiteral("Category.Query")), 1);
        QVERIFY(catalog()->filterValues().category.isEmpty());
        QCOMPARE(m_fx->sent(QStringLiteral("Catalog.Query")), catalogReads + 1);
        QVERIFY(!state()->rows.isEmpty());

        // Without a category a search finds an article of any category.
        search(QStringLiteral("Tosta"));
        QVERIFY(!state()->rows.isEmpty());
        for (const Row &row : state()->rows) {
            QVERIFY(row.value(QStringLiteral("Descricao")).contains(QStringLiteral("Tosta"), Qt::CaseInsensitive));
        }

        // "Atualizar categorias" with categories loaded reads none again but reloads the list.
        auto *refresh = content()->findChild<QToolButton *>(QStringLiteral("refreshCategoriesButton"));
        QVERIFY(refresh && refresh->isVisible());
        QTest::mouseClick(refresh, Qt::LeftButton);
        QTRY_COMPARE(m_fx->sent(QStringLiteral("Catalog.Query")), catalogReads + 2);
        QTRY_VERIFY(!state()->loading);
        QCOMPARE(m_fx->sent(QStringLiteral("Category.Query")), 1);

        // A tap reads the article by its reference and opens it over the list row.
        const Row tapped = content()->model()->recordAt(content()->sortModel()->mapToSource(cell(0, 0)).row());
        click(cell(0, 1));
        QTRY_COMPARE(m_built->size(), 1);
        const Row sent = editorFieldsOf(m_fx->backend.requestsFor(QStringLiteral("Catalog.Query")).last());
        QCOMPARE(sent.value(QStringLiteral("Referencia")), tapped.value(QStringLiteral("Referencia")));
        QCOMPARE(last().kind, EditorKind::catalog);
        QVERIFY(!last().isNew);
        QCOMPARE(last().row.value(QStringLiteral("Descricao")), tapped.value(QStringLiteral("Descricao")));
        QCOMPARE(content()->editorKey(), QStringLiteral("catalog-form-") + tapped.value(QStringLiteral("Referencia")));
        QVERIFY(last().callbacks.openAi);
        QVERIFY(last().callbacks.save);

        // "NOVO" takes the chosen category.
        last().callbacks.close();
        catalog()->chooseCategory(QStringLiteral("BEB"));
        QTRY_VERIFY(!state()->loading);
        clickNew();
        QVERIFY(last().isNew);
        QCOMPARE(last().row.value(QStringLiteral("Categoria")), QStringLiteral("BEB"));
        QCOMPARE(last().row.keys(), (QStringList{"Activo", "Vendedor", "Servico", "POS", "Categoria"}));
    }

    void aFailedCategoryLoadStillListsTheCatalogue()
    {
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("Category.Query"),
                         [](const FakeBackend::Request &) { return FakeBackend::fault(QStringLiteral("Servidor ocupado")); });
        openModule(5);
        QVERIFY(catalog()->filterValues().categories.isEmpty());
        QVERIFY(catalog()->filterValues().category.isEmpty());
        QCOMPARE(m_fx->sent(QStringLiteral("Catalog.Query")), 1);
        QVERIFY(!editorFieldsOf(m_fx->backend.requestsFor(QStringLiteral("Catalog.Query")).first()).contains(QStringLiteral("Categoria")));
        QVERIFY(!state()->rows.isEmpty());
        QVERIFY(!state()->errorText);
    }

    void ofTwoQuickEntityTapsOnlyTheSecondOpens()
    {
        openModule(4);
        search(QStringLiteral("mar"));
        QVERIFY(state()->rows.size() >= 2);
        const Row first = state()->rows.at(0);
        const Row second = state()->rows.at(1);
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("Entity.Read"), [](const FakeBackend::Request &) { return editorHeld(); });
        host()->details(first);
        host()->details(second);
        QTRY_COMPARE(m_fx->backend.heldCount(), 2);
        m_fx->backend.releaseHeld(OfficeBackendFixture::rowsReply({first, second}));
        QTRY_VERIFY(state()->openOf(QStringLiteral("Entity")));
        QCOMPARE(m_built->size(), 1);
        QCOMPARE(last().row, second);
        QCOMPARE(content()->editorKey(), QStringLiteral("entity-form-") + second.value(QStringLiteral("Entidade")));
        QVERIFY(SnackBar::currentText(ws()).isEmpty());
    }

    void aModuleSwitchDuringTheReadOpensNothing()
    {
        openModule(4);
        search(QStringLiteral("mar"));
        const Row first = state()->rows.at(0);
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("Entity.Read"), [](const FakeBackend::Request &) { return editorHeld(); });
        host()->details(first);
        QTRY_COMPARE(m_fx->backend.heldCount(), 1);
        openModule(6);
        m_fx->backend.releaseHeld(OfficeBackendFixture::rowsReply({first}));
        // One more exchange: the held reply has arrived by its end.
        QuenzorService other(&m_fx->client, m_fx->backend.url());
        QVERIFY(awaitTask(other.companies(m_fx->sampleSession)).ok());
        QVERIFY(!state()->hasOpenEditor());
        QVERIFY(m_built->isEmpty());
    }

    void entityReadFailuresGoToASnackBar_data()
    {
        QTest::addColumn<Row>("listRow");
        QTest::addColumn<QString>("replyCode"); // empty: the sample back end answers
        QTest::addColumn<QString>("snack");
        QTest::newRow("reply with another code") << Row{{QStringLiteral("Entidade"), QStringLiteral("C0048")}}
                                                 << QStringLiteral("C0049")
                                                 << QStringLiteral("O servidor não confirmou a leitura da entidade.");
        QTest::newRow("list row without a code") << Row{{QStringLiteral("Nome"), QStringLiteral("Ana")}} << QString()
                                                 << QStringLiteral("A lista não devolveu uma entidade válida.");
    }

    void entityReadFailuresGoToASnackBar()
    {
        QFETCH(Row, listRow);
        QFETCH(QString, replyCode);
        QFETCH(QString, snack);
        openModule(4);
        if (!replyCode.isEmpty()) {
            m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("Entity.Read"), [replyCode](const FakeBackend::Request &) {
                return OfficeBackendFixture::rowsReply({Row{{QStringLiteral("Entidade"), replyCode}}});
            });
        }
        const auto outcome = awaitTask(entities()->openEntity(listRow));
        QVERIFY(outcome.ok());
        QCOMPARE(SnackBar::currentText(ws()), snack);
        QVERIFY(!state()->openOf(QStringLiteral("Entity")));
        QVERIFY(m_built->isEmpty());
    }

    void aNewEntityIsSavedAndListed()
    {
        openModule(4);
        search(QStringLiteral("Zulmira"));
        QVERIFY(state()->rows.isEmpty());
        // The chips filter nothing: "Tudo" stays marked and nothing is sent.
        const int listReads = m_fx->sent(QStringLiteral("Entity.Query"));
        auto *debt = content()->findChild<QPushButton *>(QStringLiteral("entityChip2"));
        QTest::mouseClick(debt, Qt::LeftButton);
        QVERIFY(!debt->isChecked());
        QVERIFY(content()->findChild<QPushButton *>(QStringLiteral("entityChip0"))->isChecked());
        QCOMPARE(m_fx->sent(QStringLiteral("Entity.Query")), listReads);
        clickNew();
        QCOMPARE(m_built->size(), 1);
        QVERIFY(last().isNew);
        QCOMPARE(content()->editorKey(), QStringLiteral("entity-form-new"));
        QCOMPARE(last().row.keys(), (QStringList{"Tipo_Entidade", "Activo", "Privado", "Pais", "Actividade"}));
        QVERIFY(!content()->findChild<QWidget *>(QStringLiteral("entityListBar"))->isVisible());
        Row values = last().row;
        values.insert(QStringLiteral("Nome"), QStringLiteral("Zulmira Quaresma"));
        const auto saved = awaitTask(last().callbacks.save(values));
        QVERIFY2(saved.ok(), saved.what().c_str());
        QCOMPARE(SnackBar::currentText(ws()), QStringLiteral("Entidade criada."));
        QVERIFY(!state()->openOf(QStringLiteral("Entity")));
        QVERIFY(!state()->loading);
        QCOMPARE(state()->rows.size(), 1);
        QCOMPARE(state()->rows.constFirst().value(QStringLiteral("Nome")), QStringLiteral("Zulmira Quaresma"));
        QVERIFY(content()->table()->isVisible());
    }

    void aDocumentTapMergesItsHeader()
    {
        openModule(2);
        const Row listed = state()->rows.constFirst();
        const QString number = listed.value(QStringLiteral("Documento"));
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
        QVERIFY(!listed.firstNonBlank({"Nome", "Nome_Entidade", "Nome_Cliente", "Cliente", "Entidade"}).isEmpty());
        QCOMPARE(open.value(QStringLiteral("Nome")),
                 listed.firstNonBlank({"Nome", "Nome_Entidade", "Nome_Cliente", "Cliente", "Entidade"}).trimmed());
        QCOMPARE(content()->editorKey(), QStringLiteral("document-form-") + number);
        QCOMPARE(last().kind, EditorKind::document);
        QVERIFY(last().callbacks.remove);
        QCOMPARE(last().callbacks.languageCode, m_fx->sampleSession.language);
    }

    void aCreatedDocumentOpensUnderItsNumber()
    {
        openModule(2);
        state()->openRecord = OpenRecord{QStringLiteral("Document"), Row{{QStringLiteral("Tipo_Documento"), QStringLiteral("FT")}}, true};
        state()->notify();
        QCOMPARE(content()->editorKey(), QStringLiteral("document-form-new"));
        QVERIFY(!last().callbacks.remove);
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
        const auto saved = awaitTask(last().callbacks.saveDocument(values));
        QVERIFY2(saved.ok(), saved.what().c_str());
        const Row create = editorFieldsOf(m_fx->backend.requestsFor(QStringLiteral("Document.Create")).last());
        QVERIFY(!create.contains(QStringLiteral("Observacoes"))); // a create drops empty fields
        const QString number = saved.value->value(QStringLiteral("Documento"));
        QVERIFY(!number.isEmpty());
        QCOMPARE(editorFieldsOf(m_fx->backend.requestsFor(QStringLiteral("Document.Read")).last()).value(QStringLiteral("Query")),
                 number);
        QCOMPARE(content()->editorKey(), QStringLiteral("document-form-") + number);
        QCOMPARE(m_built->size(), 2);
        QVERIFY(!last().isNew);
        QCOMPARE(last().row, *saved.value);
        QVERIFY(last().callbacks.remove);
        QTRY_VERIFY(!first);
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
        QCOMPARE(m_fx->sent(QStringLiteral("Document.Create")), 1);
    }

    void aCreateWithoutANumberFails_data()
    {
        QTest::addColumn<Rows>("reply");
        QTest::newRow("no rows") << Rows{};
        QTest::newRow("no number field") << Rows{Row{{QStringLiteral("Erro"), QStringLiteral("0")}}};
        QTest::newRow("blank number") << Rows{Row{{QStringLiteral("Documento"), QStringLiteral(" ")}}};
    }

    void aCreateWithoutANumberFails()
    {
        QFETCH(Rows, reply);
        openModule(2);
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
        QCOMPARE(error->rawMessage, QStringLiteral("O servidor não confirmou a criação do documento. "
                                                   "Verifique a lista antes de gravar de novo."));
        QCOMPARE(m_fx->sent(QStringLiteral("Document.Read")), 0);
        QCOMPARE(m_fx->sent(QStringLiteral("Document.Query")), listReads);
        QCOMPARE(content()->editorKey(), QStringLiteral("document-form-new"));
        QCOMPARE(m_built->size(), 1);
        QVERIFY(state()->openOf(QStringLiteral("Document"))->isNew);
    }

    void theDeleteButtonAsksDeletesAndReloads()
    {
        const QString number = createDocument();
        QVERIFY(!number.isEmpty());
        openModule(2);
        const int row = listRowOf(number);
        QVERIFY(row >= 0);
        const int column = content()->model()->deleteColumn();
        QCOMPARE(cell(row, column).data().toString(), QStringLiteral("Eliminar"));
        click(cell(row, column));
        QTRY_VERIFY(deleteDialog());
        QCOMPARE(documents()->filterValues().deleting, number);
        QVERIFY(m_built->isEmpty()); // the tap on the button opens no editor

        // A second delete while the first runs is ignored.
        const auto second = awaitTask(documents()->editing()->deleteDocument(state()->rows.constFirst()));
        QVERIFY(second.ok());
        QCOMPARE(m_fx->window->findChildren<DocumentDeleteDialog *>().size(), 1);
        QCOMPARE(documents()->filterValues().deleting, number);

        const int listReads = m_fx->sent(QStringLiteral("Document.Query"));
        QTest::mouseClick(deleteDialog()->findChild<QPushButton *>(QStringLiteral("deleteConfirm")), Qt::LeftButton);
        QTRY_VERIFY(!documents()->filterValues().deleting);
        QCOMPARE(m_fx->sent(QStringLiteral("Document.Delete")), 1);
        QCOMPARE(editorFieldsOf(m_fx->backend.requestsFor(QStringLiteral("Document.Delete")).last()).value(QStringLiteral("Documento")),
                 number);
        QCOMPARE(m_fx->sent(QStringLiteral("Document.Query")), listReads + 1);
        QCOMPARE(SnackBar::currentText(ws()), QStringLiteral("Documento eliminado."));
        QCOMPARE(listRowOf(number), -1);
    }

    // "Eliminar" on a closed document is greyed and does nothing: the back end would refuse it.
    void theDeleteButtonIsOffOnAClosedDocument()
    {
        openModule(2);
        int row = -1;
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
        QSignalSpy clicked(remove, &DocumentDeleteDelegate::clicked);
        click(cell(row, column));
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
        click(cell(row, 1));
        QTRY_COMPARE(content()->editorKey(), QStringLiteral("document-form-") + number);
        const auto remove = last().callbacks.remove;
        QVERIFY(remove);
        auto done = std::make_shared<int>(0);
        TaskRunner::run(this, track(remove(), done));
        QTRY_VERIFY(deleteDialog());
        QCOMPARE(*done, 0);
        QTest::mouseClick(deleteDialog()->findChild<QPushButton *>(QStringLiteral("deleteConfirm")), Qt::LeftButton);
        QTRY_COMPARE(*done, 1);
        QCOMPARE(m_fx->sent(QStringLiteral("Document.Delete")), 1);
        QVERIFY(!state()->openOf(QStringLiteral("Document")));
        QVERIFY(!documents()->filterValues().deleting);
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
        TaskRunner::run(m_fx->navigator, [](Navigator *navigator, QWidget *pushed) -> QCoro::Task<void> {
            co_await navigator->push(pushed);
        }(m_fx->navigator, page.data()));
        QTRY_VERIFY(page->isVisible() && !page->isLoading());
        page->findChild<QToolButton *>(QStringLiteral("kivoRepairCommands"))->menu()->actions().at(0)->trigger();
        KivoContractDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = m_fx->window->findChild<KivoContractDialog *>(QStringLiteral("kivoContractDialog"))));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Criar documento"));
        QTRY_VERIFY(dialog->findChild<QComboBox *>(QStringLiteral("kivoField_Serie_Documento"))->currentIndex() >= 0);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("kivoContractSave")), Qt::LeftButton);

        // The repair page gives way to the documents module with the new document in its editor.
        QTRY_VERIFY(!page);
        QTRY_COMPARE(m_built->size(), 1);
        QCOMPARE(m_fx->routes().constLast(), ws()->route());
        QCOMPARE(state()->selectedModule, int(WorkspaceModules::documents));
        QCOMPARE(last().kind, EditorKind::document);
        QVERIFY(!last().isNew);
        QSqlQuery query(m_fx->backend.useSampleBackend().database());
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

    void lookupAndExecuteRouting_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("isExecute");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("expectedFields"); // beyond Query and Page, in order
        QTest::newRow("document lookup of customers") << int(EditorKind::document) << false << "Entity.Query" << QStringList{"Limite=100"};
        QTest::newRow("document lookup of categories") << int(EditorKind::document) << false << "Category.Query" << QStringList{"Limite=100"};
        QTest::newRow("document lookup of others") << int(EditorKind::document) << false << "Lookup.Country" << QStringList{};
        QTest::newRow("entity lookup of customers") << int(EditorKind::entity) << false << "Entity.Query" << QStringList{"Limite=100"};
        QTest::newRow("entity lookup of others") << int(EditorKind::entity) << false << "Lookup.Vat" << QStringList{};
        QTest::newRow("catalogue lookup plain") << int(EditorKind::catalog) << false << "Entity.Query" << QStringList{};
        QTest::newRow("category lookup without fields") << int(EditorKind::category) << false << "Category.Query" << QStringList{};
        QTest::newRow("document close keeps empties") << int(EditorKind::document) << true << "Document.Close" << QStringList{"A=1", "B="};
        QTest::newRow("document update keeps empties") << int(EditorKind::document) << true << "Document.Update" << QStringList{"A=1", "B="};
        QTest::newRow("other document action drops them") << int(EditorKind::document) << true << "Document.Line.Query" << QStringList{"A=1"};
        // The write decides, not the editor that sends it: a kept write goes again the same way.
        QTest::newRow("document update from another editor keeps empties") << int(EditorKind::entity) << true << "Document.Update" << QStringList{"A=1", "B="};
        QTest::newRow("other entity write drops them") << int(EditorKind::entity) << true << "Entity.Price.Update" << QStringList{"A=1"};
        QTest::newRow("catalogue panel write drops them") << int(EditorKind::catalog) << true << "Catalog.Price.Save" << QStringList{"A=1"};
    }

    void lookupAndExecuteRouting()
    {
        QFETCH(int, kind);
        QFETCH(bool, isExecute);
        QFETCH(QString, action);
        QFETCH(QStringList, expectedFields);
        replyEmpty(action);
        const WorkspaceEditorCallbacks callbacks = host()->callbacks(editorName(EditorKind(kind)), Row{{QStringLiteral("Documento"), QStringLiteral("7")}}, false);
        const Row fields{{QStringLiteral("A"), QStringLiteral("1")}, {QStringLiteral("B"), QString()}};
        const auto outcome = isExecute ? awaitTask(callbacks.execute(action, QStringLiteral("ana"), fields))
                                       : awaitTask(callbacks.lookup(action, QStringLiteral("ana")));
        QVERIFY2(outcome.ok(), outcome.what().c_str());
        QCOMPARE(m_fx->sent(action), 1);
        const Row sent = editorFieldsOf(m_fx->backend.requestsFor(action).constFirst());
        QStringList extra;
        for (const auto &[key, value] : sent) {
            if (key != u"Action" && key != u"Version" && key != u"Query" && key != u"Page") {
                extra << key + QLatin1Char('=') + value;
            }
        }
        QCOMPARE(extra, expectedFields);
        QCOMPARE(sent.value(QStringLiteral("Query")), QStringLiteral("ana"));
    }
};

QTEST_MAIN(TestWorkspaceEditors)
#include "tst_workspace_editors.moc"
