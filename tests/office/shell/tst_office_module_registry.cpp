// A module is added by one registration of its entry: the workspace finds it in the drawer
// under its section, titles it and lists with its action, naming it nowhere else.
#include "office/shell/office_module.h"
#include "office/shell/office_record_editor.h"
#include "office/shell/workspace_drawer.h"
#include "office/shell/workspace_modules.h"
#include "office/shell/workspace_screen.h"
#include "office/shell/workspace_screen_state.h"
#include "office_registration.h"

#include "fake_backend.h"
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
