#pragma once

#include "core/client/quenzor_session.h"
#include "office/shell/workspace_embedded_view.h"
#include "office/shell/workspace_extensions.h"
#include "office/shell/workspace_list_content.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class OfficeModule;
class QuenzorService;
class QVBoxLayout;
class WorkspaceDrawer;
class WorkspaceEditorHost;
class WorkspaceListLoader;
class WorkspaceScreenState;
class WorkspaceTopBar;

// The office workspace of one company session: drawer of modules, left rail, top bar and
// the content of the current module. It lends its service and session to every page and
// view it opens and never owns them, except the nested supplier-documents workspace's copy.
class APP_EXPORT WorkspaceScreen : public QWidget, public WorkspaceDocumentOpening
{
    Q_OBJECT
public:
    using HeaderFactory = std::function<QWidget *()>;
    using ModuleSelected = std::function<void(int module)>;

    WorkspaceScreen(QuenzorService *service, QuenzorSession session, HeaderFactory companyHeader,
                    bool supplierDocumentsMode = false, ModuleSelected onModuleSelected = {},
                    QWidget *parent = nullptr);
    ~WorkspaceScreen() override;

    QuenzorService *service() const { return m_service; }
    const QuenzorSession &session() const { return m_session; }
    bool supplierDocumentsMode() const { return m_supplierDocumentsMode; }
    WorkspaceScreenState *state() const { return m_state; }
    WorkspaceDrawer *drawer() const { return m_drawer; }
    WorkspaceTopBar *topBar() const { return m_topBar; }

    // Selects a module; from the drawer it closes the drawer first. A module that replaces the
    // open editor asks first when the editor has unsaved edits.
    void select(int module, bool fromDrawer = false);
    QCoro::Task<void> openAi();
    QCoro::Task<void> openShortcut(int shortcut);
    // Tells the user the session is over, then closes this workspace's page.
    QCoro::Task<void> sessionEnded();
    // Signs out (closes this workspace's page), after asking when an editor has unsaved edits.
    void logout(bool fromDrawer = false);
    // Reads the current module again (first page), or its next page.
    QCoro::Task<void> load(bool more = false);
    // Starts a load from a button, key or timer; a failure nobody else words goes to the error card.
    void startLoad(bool more = false);
    WorkspaceListLoader *loader() const { return m_loader; }
    // The module of a fixed index, as registered (a plain list when none is); null out of range.
    OfficeModule *module(int index) const;
    // Keeps the record open in place, its editor and the editors' requests.
    WorkspaceEditorHost *editorHost() const { return m_host; }
    // The list content shown now, or nullptr.
    WorkspaceListContent *listContent() const { return m_list; }

    // The page or frame that stands for this workspace on the navigator.
    QWidget *route() const;
    // The embedded view shown now, or nullptr.
    WorkspaceEmbeddedView *embeddedView() const { return m_view; }
    void openInDocumentEditor(Row document) override;
    // Pushes the supplier side's own workspace over this one, standing for module `standsFor`
    // in its drawer and title; ends when it is closed.
    QCoro::Task<void> openSupplierSide(int standsFor);

Q_SIGNALS:
    void contentRebuilt();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void makeModules();
    void adoptService(std::unique_ptr<QuenzorService> service);
    QCoro::Task<void> pushPage(QWidget *page);
    void showModule(int module);
    void signOut();
    void refreshShell();
    void rebuildContent();
    QWidget *buildEmbeddedView(OfficeModule &shown);
    QWidget *buildListContent(OfficeModule &shown);

    QuenzorService *m_service = nullptr;
    std::unique_ptr<QuenzorService> m_ownedService;
    QuenzorSession m_session;
    HeaderFactory m_companyHeader;
    bool m_supplierDocumentsMode = false;
    int m_standsFor = -1; // the nested workspace's module in the drawer that opened it
    ModuleSelected m_onModuleSelected;

    WorkspaceScreenState *m_state = nullptr;
    WorkspaceDrawer *m_drawer = nullptr;
    WorkspaceTopBar *m_topBar = nullptr;
    QWidget *m_railLogout = nullptr;
    QVBoxLayout *m_contentLayout = nullptr;
    QWidget *m_content = nullptr;
    QPointer<WorkspaceEmbeddedView> m_view;
    QPointer<WorkspaceListContent> m_list;
    WorkspaceListLoader *m_loader = nullptr;
    WorkspaceEditorHost *m_host = nullptr;
    int m_contentModule = -1;
    // Made with the workspace and gone before its widgets.
    std::vector<std::unique_ptr<OfficeModule>> m_modules;
};
