// A module is added by one registration of its entry: the workspace finds it in the drawer
// under its section, titles it and lists with its action, naming it nowhere else; a record
// editor its entry brings opens in the workspace's one open record and writes by its rules.
#include "core/client/write_outbox.h"
#include "office/shell/office_module.h"
#include "office/shell/office_record_editor.h"
#include "office/shell/workspace_drawer.h"
#include "office/shell/workspace_editor_host.h"
#include "office/shell/workspace_list_content.h"
#include "office/shell/workspace_modules.h"
#include "office/shell/workspace_screen.h"
#include "office/shell/workspace_screen_state.h"
#include "office_registration.h"

#include "await_task.h"
#include "fake_backend.h"
#include "office_backend_fixture.h"
#include "workspace_fixture.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {
// A list that reads everything as soon as it is chosen.
class StockTakingModule : public OfficeModule
{
public:
    using OfficeModule::OfficeModule;
    OfficeListRequest listRequest() const override
    {
        OfficeListRequest request;
        request.text = QStringLiteral("todos");
        return request;
    }
};

// A stock count edited in place: a tap opens the row, and a page over the workspace may ask for
// a count by its row.
class StockCountModule : public OfficeModule
{
public:
    using OfficeModule::OfficeModule;
    QWidget *editor(const OpenRecord &open) override
    {
        WorkspaceEditorCallbacks calls = context().editors->callbacks(QStringLiteral("Stock"), open.row, open.isNew);
        return recordEditorOn(open, std::move(calls));
    }
    void activate(Row row) override { context().editors->show(QStringLiteral("Stock"), std::move(row), false); }
    void openRecord(Row row) override
    {
        context().show(context().index);
        context().editors->show(QStringLiteral("Stock"), std::move(row), false);
    }
};

// What the count's editor was made on, each time.
struct StockEditorMade
{
    Row row;
    WorkspaceEditorCallbacks callbacks;
};

OfficeModuleEntry stockCountEntry(int index, std::shared_ptr<QList<StockEditorMade>> made)
{
    OfficeModuleDescription description;
    description.index = index;
    description.label = QStringLiteral("Contagem");
    description.action = QStringLiteral("Stock.Query");
    description.section = OfficeMenuSection::base;
    description.asksForFilter = false;
    description.editor = QStringLiteral("Stock");
    OfficeModuleEntry entry = officeModuleEntry<StockCountModule>(std::move(description));
    OfficeRecordEditor editor;
    editor.root = QStringLiteral("Stock");
    editor.prefix = QStringLiteral("stock-form-");
    editor.identityKeys = {QStringLiteral("Contagem")};
    editor.recordKeys = editor.identityKeys;
    editor.make = [made](Row row, bool, WorkspaceEditorCallbacks callbacks) -> QWidget * {
        made->append(StockEditorMade{std::move(row), std::move(callbacks)});
        auto *page = new QLabel;
        page->setObjectName(QStringLiteral("stockCountEditor"));
        return page;
    };
    entry.recordEditor = std::move(editor);
    return entry;
}

// At the first free place, in the BASE section.
OfficeModuleEntry stockTakingEntry(int index)
{
    OfficeModuleDescription description;
    description.index = index;
    description.label = QStringLiteral("Inventário");
    description.action = QStringLiteral("Stock.Query");
    description.icon = QStringLiteral("view-list-details");
    description.section = OfficeMenuSection::base;
    description.asksForFilter = false;
    return officeModuleEntry<StockTakingModule>(std::move(description));
}
} // namespace

class TestOfficeModuleRegistry : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<WorkspaceFixture> m_fx;
    WorkspaceScreen *ws() const { return m_fx->workspace(); }

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }

    void aRegisteredModuleTakesItsPlaceInTheWorkspace()
    {
        m_fx = std::make_unique<WorkspaceFixture>(); // the application's modules
        const int index = officeModuleCount();
        registerOfficeModule(stockTakingEntry(index));
        m_fx->openSample(QStringLiteral("x"));
        QTRY_VERIFY(ws() && !ws()->state()->loading);

        // Its tile follows the section's others, before the next section.
        const QStringList entries = ws()->drawer()->entries();
        const qsizetype at = entries.indexOf(QStringLiteral("Inventário"));
        QVERIFY(at > 0);
        QCOMPARE(entries.at(at - 1), QStringLiteral("Categorias"));
        QCOMPARE(entries.at(at + 1), QStringLiteral("FINANCEIRO"));
        QVERIFY(ws()->drawer()->findChild<QPushButton *>(QStringLiteral("drawerModule%1").arg(index)));

        ws()->select(index);
        QCOMPARE(ws()->state()->selectedModule, index);
        QCOMPARE(ws()->findChild<QLabel *>(QStringLiteral("workspaceTitle"))->toolTip(), QStringLiteral("Inventário"));
        QTRY_VERIFY(m_fx->sent(QStringLiteral("Stock.Query")) == 1);
        m_fx.reset();
    }

    // The whole way of a kept change on a module the shell has never heard of: its editor opens
    // from its entry, its write is kept under the record its entry names, and opened again from
    // the module the same editor shows the same record with that change offered above it.
    void aModuleBringsItsRecordEditorThroughTheOneOpenRecord()
    {
        WriteOutbox::clearForTesting(); // a fresh machine's outbox
        m_fx = std::make_unique<WorkspaceFixture>();
        const int index = officeModuleCount();
        auto made = std::make_shared<QList<StockEditorMade>>();
        registerOfficeModule(stockCountEntry(index, made));
        const Row count{{QStringLiteral("Contagem"), QStringLiteral("C7")}, {QStringLiteral("Armazem"), QStringLiteral("A1")}};
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("Stock.Query"), [](const FakeBackend::Request &) {
            return FakeBackend::rows({{{QStringLiteral("Contagem"), QStringLiteral("C7")}, {QStringLiteral("Armazem"), QStringLiteral("A1")}}});
        });
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("Stock.Update"),
                         [](const FakeBackend::Request &) { return OfficeBackendFixture::rowsReply({Row{{QStringLiteral("Contagem"), QStringLiteral("C7")}}}); });
        m_fx->openSample(QStringLiteral("x"));
        QTRY_VERIFY(ws() && !ws()->state()->loading);
        ws()->select(index);
        QTRY_VERIFY(!ws()->state()->loading);

        ws()->editorHost()->details(count);
        QTRY_VERIFY(!made->isEmpty());
        QCOMPARE(made->last().row, count);
        QCOMPARE(ws()->state()->openRecord->editor, QStringLiteral("Stock"));
        QCOMPARE(ws()->listContent()->editorKey(), QStringLiteral("stock-form-C7"));
        QCOMPARE(ws()->listContent()->editor()->objectName(), QStringLiteral("stockCountEditor"));

        // Named by the entry's record keys, the change is kept on its own record.
        m_fx->backend.faultNext(QStringLiteral("Stock.Update"), FakeBackend::Fault::replyLost);
        const Row changed{{QStringLiteral("Contagem"), QStringLiteral("C7")}, {QStringLiteral("Quantidade"), QStringLiteral("12")}};
        QVERIFY(!awaitTask(made->last().callbacks.execute(QStringLiteral("Stock.Update"), QString(), changed)).ok());
        const QList<OutboxWrite> kept = ws()->editorHost()->outbox().all();
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.constFirst().record, QStringLiteral("Stock/C7"));
        made->last().callbacks.close();
        QVERIFY(!ws()->state()->hasOpenEditor());

        ws()->select(0);
        made->clear();
        ws()->module(index)->openRecord(count);
        QCOMPARE(ws()->state()->selectedModule, index);
        QTRY_VERIFY(!made->isEmpty());
        QCOMPARE(made->last().row, count);
        QCOMPARE(ws()->listContent()->editorKey(), QStringLiteral("stock-form-C7"));
        QTRY_VERIFY(ws()->findChild<QWidget *>(QStringLiteral("keptChangeOffer")));
        QVERIFY(ws()->findChild<QLabel *>(QStringLiteral("stockCountEditor")));

        // Sent again from the offer, it goes as itself, under its first id.
        auto *resend = ws()->findChild<QPushButton *>(QStringLiteral("keptChangeResend"));
        QVERIFY(resend);
        resend->click();
        QTRY_VERIFY(ws()->editorHost()->outbox().all().isEmpty());
        const QList<FakeBackend::Request> sent = m_fx->backend.requestsFor(QStringLiteral("Stock.Update"));
        QCOMPARE(sent.size(), 2);
        QCOMPARE(OfficeBackendFixture::comId(sent.last()), OfficeBackendFixture::comId(sent.first()));
        m_fx.reset();
    }

    void aModuleNamesTheEditorAnotherBrings_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("root");
        QTest::newRow("a document line") << "Document.Line.Create" << "Document";
        QTest::newRow("a supplier's document") << "Supplier.Document.Close" << "Document";
        QTest::newRow("a customer") << "Entity.Update" << "Entity";
        QTest::newRow("an article's price") << "Catalog.Price.Save" << "Catalog";
        QTest::newRow("a category") << "Category.Save" << "Category";
        QTest::newRow("no editor's records") << "Delivery.Query" << "";
    }

    void aModuleNamesTheEditorAnotherBrings()
    {
        QFETCH(QString, action);
        QFETCH(QString, root);
        registerOfficeModules();
        const OfficeRecordEditor *editor = officeRecordEditorOf(action);
        QCOMPARE(editor ? editor->root : QString(), root);
        // The document search shows its finds in the documents module's editor.
        QCOMPARE(officeModuleDescription(WorkspaceModules::documentSearch).editor,
                 officeModuleDescription(WorkspaceModules::documents).editor);
    }
};

QTEST_MAIN(TestOfficeModuleRegistry)
#include "tst_office_module_registry.moc"
