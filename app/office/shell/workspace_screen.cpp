/*
 * Builds the workspace page and carries choices from its drawer, rail and top bar to the modules.
 * A choice goes through select(), which opens a page over the workspace, hands the index to the
 * outer workspace, or swaps the content through showModule(). Loads started here go through
 * startLoad() to the embedded view or the list loader. The screen, loader, editor host and modules
 * share one WorkspaceScreenState, whose changed signal redraws the shell. Callbacks handed to
 * other objects hold a QPointer to the workspace and test it, because they can be called after it
 * is gone.
 */
#include "office/shell/workspace_screen.h"

#include "controls/quenzor_privacy_footer.h"
#include "controls/unavailable_page.h"
#include "core/client/quenzor_service.h"
#include "core/errors/office_failure_text.h"
#include "core/errors/quenzor_exception.h"
#include "office/shell/office_module.h"
#include "office/shell/workspace_drawer.h"
#include "office/shell/workspace_editor_host.h"
#include "office/shell/workspace_embedded_view.h"
#include "office/shell/workspace_extensions.h"
#include "office/shell/workspace_list_content.h"
#include "office/shell/workspace_list_loader.h"
#include "office/shell/workspace_modules.h"
#include "office/shell/workspace_screen_state.h"
#include "office/shell/workspace_top_bar.h"
#include "platform/ui/kivo_icons.h"
#include "platform/ui/kivo_style.h"
#include "platform/ui/navigator.h"
#include "platform/ui/snack_bar.h"
#include "platform/ui/task_runner.h"
#include "platform/ui/unsaved_edits_guard.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

namespace {
// A task that is already complete, returned by callbacks whose workspace is gone, so the caller
// can co_await the result without a special case.
QCoro::Task<void> nothing()
{
    co_return;
}

QToolButton *railButton(const QString &name, const QString &icon, const QString &tip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(QIcon::fromTheme(icon));
    button->setText(tip);
    button->setToolTip(tip);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setIconSize(QSize(26, 26));
    return button;
}
} // namespace

WorkspaceScreen::WorkspaceScreen(QuenzorService *service, QuenzorSession session, HeaderFactory companyHeader,
                                 bool supplierDocumentsMode, ModuleSelected onModuleSelected, QWidget *parent)
    : QWidget(parent)
    , m_service(service)
    , m_session(std::move(session))
    , m_companyHeader(std::move(companyHeader))
    , m_supplierDocumentsMode(supplierDocumentsMode)
    , m_onModuleSelected(std::move(onModuleSelected))
    , m_state(new WorkspaceScreenState(supplierDocumentsMode, this))
{
    setObjectName(supplierDocumentsMode ? QStringLiteral("supplierWorkspace") : QStringLiteral("workspaceScreen"));
    // A plain QWidget takes no keyboard focus by default. With this policy the workspace can hold
    // it itself, so F5 reaches keyPressEvent() even when no child has focus.
    setFocusPolicy(Qt::StrongFocus);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    auto *body = new QHBoxLayout;
    body->setSpacing(0);
    auto *rail = new QWidget(this);
    rail->setObjectName(QStringLiteral("workspaceRail"));
    rail->setFixedWidth(64);
    rail->setStyleSheet(QStringLiteral("#workspaceRail { background: #eef5f4; }"));
    auto *railColumn = new QVBoxLayout(rail);
    railColumn->setContentsMargins(8, 10, 8, 10);
    auto *logo = new QLabel(rail);
    logo->setPixmap(QPixmap(QStringLiteral(":/assets/logo-jq.png"))
                        .scaled(44, 44, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    railColumn->addWidget(logo, 0, Qt::AlignHCenter);
    QToolButton *menu = railButton(QStringLiteral("menuButton"), QStringLiteral("open-menu"), QStringLiteral("Menu"), rail);
    // fromTheme() gives a null icon where the icon theme lacks the name, so the button then falls
    // back to a text character.
    if (menu->icon().isNull()) {
        menu->setText(QStringLiteral("☰"));
        menu->setToolButtonStyle(Qt::ToolButtonTextOnly);
    }
    railColumn->addWidget(menu, 0, Qt::AlignHCenter);
    QToolButton *railLogout =
        railButton(QStringLiteral("railLogoutButton"), QStringLiteral("system-log-out"), QStringLiteral("Sair"), rail);
    // An icon always, its word in the tooltip: the top bar beside it already says "Sair".
    if (railLogout->icon().isNull()) {
        railLogout->setIcon(KivoIcons::signOut(KivoStyle::onSurfaceVariant()));
    }
    m_railLogout = railLogout;
    railColumn->addWidget(railLogout, 0, Qt::AlignHCenter);
    railColumn->addStretch();
    body->addWidget(rail);

    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    // The factory stays a member after this call because openSupplierSide() hands it on, and the
    // nested workspace makes a header of its own from it. Without a factory the top bar still gets
    // an empty widget.
    QWidget *header = m_companyHeader ? m_companyHeader() : new QWidget;
    m_topBar = new WorkspaceTopBar(header, m_session.user, this);
    column->addWidget(m_topBar);
    m_contentLayout = new QVBoxLayout;
    m_contentLayout->setContentsMargins(12, 4, 12, 8);
    column->addLayout(m_contentLayout, 1);
    body->addLayout(column, 1);
    page->addLayout(body, 1);
    page->addWidget(new QuenzorPrivacyFooter(m_session.language, this));

    // The order from here matters: makeModules() copies the loader and host pointers into each
    // module's context, so both must exist before it runs, and rebuildContent() further down needs
    // the modules.
    m_loader = new WorkspaceListLoader(m_service, m_session, m_state, this);
    QPointer<WorkspaceScreen> guard(this);
    m_loader->onSessionEnded = [guard]() { return guard ? guard->sessionEnded() : nothing(); };
    connect(m_loader, &WorkspaceListLoader::loadRequested, this, [this] { startLoad(); });
    m_host = new WorkspaceEditorHost(m_service, m_session, m_state, this);
    m_host->openAi = [guard]() { return guard ? guard->openAi() : nothing(); };
    connect(m_host, &WorkspaceEditorHost::loadRequested, this, [this] { startLoad(); });
    makeModules();
    m_loader->moduleAt = [guard](int index) { return guard ? guard->module(index) : nullptr; };
    // This copies the function, so it must come after the loader's moduleAt is set; setting the
    // loader's again later would not reach the host.
    m_host->moduleAt = m_loader->moduleAt;
    m_drawer = new WorkspaceDrawer(
        [guard](int index) {
            OfficeModule *module = guard ? guard->module(index) : nullptr;
            return module && module->available();
        },
        this);
    connect(m_state->searchTimer(), &QTimer::timeout, this, [this] { startLoad(); });

    connect(menu, &QToolButton::clicked, m_drawer, &WorkspaceDrawer::open);
    connect(railLogout, &QToolButton::clicked, this, [this] { logout(); });
    connect(m_drawer, &WorkspaceDrawer::moduleChosen, this, [this](int module) { select(module, true); });
    connect(m_drawer, &WorkspaceDrawer::logoutChosen, this, [this] { logout(true); });
    connect(m_topBar, &WorkspaceTopBar::posRequested, this, [this] {
        // The lookup gives a negative index when no module has the flag. It must not get through
        // to select(), which uses the module it finds without a null check.
        if (const int pointOfSale = officeModuleWhere(&OfficeModuleDescription::topBarPointOfSale); pointOfSale >= 0) {
            select(pointOfSale);
        }
    });
    connect(m_topBar, &WorkspaceTopBar::aiRequested, this, [this] { TaskRunner::run(this, openAi()); });
    connect(m_topBar, &WorkspaceTopBar::shortcutRequested, this,
            [this](int shortcut) { TaskRunner::run(this, openShortcut(shortcut)); });
    connect(m_topBar, &WorkspaceTopBar::refreshRequested, this, [this] { startLoad(); });
    connect(m_topBar, &WorkspaceTopBar::logoutRequested, this, [this] { logout(); });
    connect(m_state, &WorkspaceScreenState::changed, this, &WorkspaceScreen::refreshShell);

    // No showModule() has run yet, so the first content and the shell's title and buttons are set
    // up directly for the module the state starts with.
    rebuildContent();
    refreshShell();
    if (supplierDocumentsMode) {
        // After the first frame, so the page shows before its lists are read.
        QTimer::singleShot(0, this, [this] { module(m_state->selectedModule)->enter(); });
    } else {
        startLoad();
    }
}

// Defined here, where OfficeModule and QuenzorService are complete types, as the unique_ptr
// members need in order to delete them. m_modules is declared last and so destroyed first, while
// an adopted service still exists.
WorkspaceScreen::~WorkspaceScreen() = default;

// Makes one module per registration, in order, so that a module's position in m_modules equals its
// registered index; module() relies on this.
void WorkspaceScreen::makeModules()
{
    QPointer<WorkspaceScreen> self(this);
    const int count = officeModuleCount();
    for (int index = 0; index < count; ++index) {
        OfficeModuleContext context;
        context.index = index;
        context.service = m_service;
        context.session = m_session;
        context.state = m_state;
        context.loader = m_loader;
        context.editors = m_host;
        context.workspace = this;
        context.supplierSide = m_supplierDocumentsMode;
        context.reload = [self] {
            if (self) {
                self->startLoad();
            }
        };
        context.select = [self](int chosen) {
            if (self) {
                self->select(chosen);
            }
        };
        // Unlike select, this goes straight to showModule() without passing through
        // UnsavedEditsGuard, so open editors are closed without a question from here.
        context.show = [self](int shown) {
            if (self) {
                self->showModule(shown);
                self->refreshShell();
            }
        };
        context.sessionEnded = [self]() { return self ? self->sessionEnded() : nothing(); };
        context.module = [self](int other) { return self ? self->module(other) : nullptr; };
        m_modules.push_back(makeOfficeModule(std::move(context)));
    }
}

// The sign is tested before the cast, so the -1 of a failed lookup gives null. With 15 modules,
// index 14 is the last that finds one and 15 gives null.
OfficeModule *WorkspaceScreen::module(int index) const
{
    return index >= 0 && std::size_t(index) < m_modules.size() ? m_modules[std::size_t(index)].get() : nullptr;
}

void WorkspaceScreen::adoptService(std::unique_ptr<QuenzorService> service)
{
    // The nested workspace was made with this very service; it now lives as long as the page.
    Q_ASSERT(service.get() == m_service);
    m_ownedService = std::move(service);
}

// Climbs from this widget through its parents until it meets one the navigator lists as a route,
// since the workspace may sit inside a frame that was pushed in its place. Gives null without a
// navigator or when no ancestor is a route.
QWidget *WorkspaceScreen::route() const
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator) {
        return nullptr;
    }
    const QList<QWidget *> routes = navigator->routes();
    for (QWidget *w = const_cast<WorkspaceScreen *>(this); w; w = w->parentWidget()) {
        if (routes.contains(w)) {
            return w;
        }
    }
    return nullptr;
}

// Outside supplier mode the index must belong to a made module, as the result of module() is used
// unchecked. In supplier mode nothing is switched here: a nested workspace standing for 13 ignores
// 13 and passes 2 to m_onModuleSelected.
void WorkspaceScreen::select(int module, bool fromDrawer)
{
    if (fromDrawer) {
        m_drawer->close();
    }
    if (m_supplierDocumentsMode) {
        if (module != m_standsFor && m_onModuleSelected) {
            m_onModuleSelected(module);
        }
        refreshShell();
        return;
    }
    OfficeModule *chosen = this->module(module);
    if (chosen->description().kind == OfficeModuleKind::page) {
        // A page opens over the editor and keeps it.
        refreshShell();
        TaskRunner::run(this, chosen->open());
        return;
    }
    // A module shown here replaces the open editor.
    QPointer<WorkspaceScreen> self(this);
    // The switch happens only in the callback, which tests self because the workspace may have
    // closed before it runs.
    UnsavedEditsGuard::leaveAll(this, [self, module] {
        if (self) {
            self->showModule(module);
        }
    });
}

void WorkspaceScreen::openInDocumentEditor(Row document)
{
    if (m_supplierDocumentsMode) {
        return;
    }
    QWidget *own = route();
    // The editor opens in this workspace's content area, so the navigator first goes back to this
    // workspace's route; otherwise pages pushed over it would cover the editor.
    if (Navigator *navigator = Navigator::of(this); navigator && own) {
        navigator->popUntil(own);
    }
    QPointer<WorkspaceScreen> self(this);
    UnsavedEditsGuard::leaveAll(this, [self, document] {
        // If no module takes issued documents, the failed lookup becomes a null module and the
        // record is not opened.
        OfficeModule *documents =
            self ? self->module(officeModuleWhere(&OfficeModuleDescription::takesIssuedDocuments)) : nullptr;
        if (documents) {
            documents->openRecord(document);
        }
    });
}

// The search timer is stopped first, or a search typed in the old module could start a load in the
// new one. selectedModule must change before enter(), because load() compares it with
// m_contentModule to tell whether the view on screen belongs to the module being entered.
void WorkspaceScreen::showModule(int module)
{
    m_state->searchTimer()->stop();
    m_state->searchText.clear();
    m_state->selectedModule = module;
    m_state->closeEditors();
    this->module(module)->enter();
    rebuildContent();
    m_state->notify();
}

// An embedded view reloads itself and is not told about `more`, which matters only to the list
// loader. If module 3's view is still shown while 5 is selected, the load goes to the loader.
QCoro::Task<void> WorkspaceScreen::load(bool more)
{
    // A module loads as it is entered, before its content replaces the one on screen: a view
    // still shown then belongs to the module being left and is not reloaded in its place.
    if (WorkspaceEmbeddedView *view = m_view; view && m_contentModule == m_state->selectedModule) {
        co_await view->reload();
        co_return;
    }
    co_await m_loader->load(more);
}

void WorkspaceScreen::startLoad(bool more)
{
    // Named function types: a lambda type inside the coroutine frame has no linkage.
    std::function<void()> done = [] {};
    // Clearing loading matters as much as the text: refreshShell() keeps the refresh button
    // disabled while it is set, so a failed load would leave the user unable to retry from there.
    std::function<void(std::exception_ptr)> failed = [this](std::exception_ptr error) {
        m_state->loading = false;
        m_state->errorText = OfficeFailureText::describe(error);
        m_state->notify();
    };
    TaskRunner::run<void>(this, load(more), std::move(done), std::move(failed));
}

QCoro::Task<void> WorkspaceScreen::openAi()
{
    const auto &factory = workspaceExtensions().aiPage;
    co_await pushPage(factory ? factory(m_session, m_service->endpoint()) : new UnavailablePage(QStringLiteral("IA")));
}

// Numbers run through the module shortcuts first and then the registered pages. With three module
// shortcuts, 1 selects the second of them and 4 opens the page at position 1. An entry without a
// make function, or whose make returns null, ends as an UnavailablePage.
QCoro::Task<void> WorkspaceScreen::openShortcut(int shortcut)
{
    const QList<TopShortcut> modules = WorkspaceModules::topShortcuts();
    if (shortcut < modules.size()) {
        select(modules.at(shortcut).module);
        co_return;
    }
    const OfficePageEntry chosen = officePages().value(shortcut - modules.size());
    QWidget *page = chosen.make ? chosen.make(m_service, m_session) : nullptr;
    co_await pushPage(page ? page : new UnavailablePage(chosen.label));
}

QCoro::Task<void> WorkspaceScreen::pushPage(QWidget *page)
{
    co_await pushOverWorkspace(this, page);
}

QCoro::Task<void> WorkspaceScreen::openSupplierSide(int standsFor)
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator) {
        co_return;
    }
    QPointer<WorkspaceScreen> self(this);
    // The nested workspace gets a service of its own on the same client and endpoint. It is built
    // with the raw pointer and takes ownership right after, so the service stays alive for as long
    // as the page that uses it.
    auto copy = std::make_unique<QuenzorService>(m_service->client(), m_service->endpoint(), true);
    auto *nested = new WorkspaceScreen(copy.get(), m_session, m_companyHeader, true);
    nested->adoptService(std::move(copy));
    nested->m_standsFor = standsFor;
    // The constructor already refreshed the shell while m_standsFor was still -1, showing the
    // nested side's own module. This second refresh puts the stood-for module in the title and
    // drawer.
    nested->refreshShell();
    QPointer<WorkspaceScreen> nestedPage(nested);
    // Set after construction because it needs a pointer to the finished page. The nested page is
    // popped before the outer workspace selects, so the chosen module appears on the page the user
    // has returned to.
    nested->m_onModuleSelected = [self, nestedPage](int module) {
        if (nestedPage) {
            if (Navigator *n = Navigator::of(nestedPage)) {
                n->popRoute(nestedPage);
            }
        }
        if (self) {
            self->select(module);
        }
    };
    co_await navigator->push(nested);
}

// Without a navigator there is nowhere to show the dialog and no route to close, so it ends at
// once.
QCoro::Task<void> WorkspaceScreen::sessionEnded()
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator) {
        co_return;
    }
    QPointer<WorkspaceScreen> self(this);
    auto *dialog = new QDialog;
    dialog->setObjectName(QStringLiteral("sessionEndedDialog"));
    auto *layout = new QVBoxLayout(dialog);
    auto *text = new QLabel(
        OfficeFailureText::localize(QStringLiteral("A sessão terminou. Volte a entrar."), QStringLiteral("SESSION_INVALID")),
        dialog);
    text->setObjectName(QStringLiteral("sessionEndedText"));
    text->setWordWrap(true);
    layout->addWidget(text);
    auto *buttons = new QDialogButtonBox(dialog);
    QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("sessionEndedOk"));
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    layout->addWidget(buttons);
    co_await navigator->showDialog(dialog);
    // The workspace can be destroyed while the dialog is open. After the wait, self is the only
    // thing that may be consulted before members such as route() are used again.
    if (!self) {
        co_return;
    }
    // This workspace's own route and all above it: a page opened over it must not survive.
    if (QWidget *own = route()) {
        navigator->popRoute(own);
    }
}

void WorkspaceScreen::logout(bool fromDrawer)
{
    if (fromDrawer) {
        m_drawer->close();
    }
    QPointer<WorkspaceScreen> self(this);
    UnsavedEditsGuard::leaveAll(this, [self] {
        if (self) {
            self->signOut();
        }
    });
}

// Whether writes are in flight, and the navigator itself, are read into locals before the route is
// popped, since this workspace may not outlast the pop. The notice then goes on the page that has
// become current, where the user can still see it.
void WorkspaceScreen::signOut()
{
    // Moves the generation on so that replies to earlier requests no longer count as the newest,
    // and stops a waiting search from starting another load.
    ++m_state->requestGeneration;
    m_state->searchTimer()->stop();
    const bool inFlight = m_host && m_host->writesInFlight();
    Navigator *navigator = Navigator::of(this);
    if (QWidget *own = route()) {
        navigator->popRoute(own);
    }
    if (inFlight && navigator && navigator->currentPage()) {
        SnackBar::show(navigator->currentPage(), WorkspaceEditorHost::leftInFlightText());
    }
}

// Returning without calling the base class leaves F5 accepted, so it does not travel on to parent
// widgets; other keys get the default handling.
void WorkspaceScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F5) {
        startLoad();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Two indexes are in play. The title and drawer mark follow the stood-for module, while the
// sign-out buttons follow the module really selected. A nested workspace standing for 13 is titled
// as 13, yet its own module decides whether signing out is offered.
void WorkspaceScreen::refreshShell()
{
    const int module = m_state->selectedModule;
    // The nested workspace stands for the module that opened it.
    const int shown = m_supplierDocumentsMode && m_standsFor >= 0 ? m_standsFor : module;
    m_drawer->setSelected(shown);
    m_topBar->setTitle(WorkspaceModules::at(shown).label);
    m_topBar->setRefreshEnabled(!m_state->loading);
    const bool signOut = this->module(module)->description().signOutShown;
    m_topBar->setLogoutVisible(signOut);
    m_railLogout->setVisible(signOut);
}

void WorkspaceScreen::rebuildContent()
{
    const int index = m_state->selectedModule;
    OfficeModule *current = module(index);
    // A module may take over the embedded view already on screen, given the module that view
    // belonged to. Then only m_contentModule moves and no widget is replaced. List content leaves
    // m_view null, so it is always rebuilt.
    if (m_view && m_contentModule >= 0 && current->showIn(*m_view, *module(m_contentModule))) {
        m_contentModule = index;
        Q_EMIT contentRebuilt();
        return;
    }
    if (m_content) {
        m_contentLayout->removeWidget(m_content);
        // Deletion waits for the event loop, because a rebuild can be started by a signal from the
        // very content being replaced.
        m_content->deleteLater();
        m_content = nullptr;
    }
    // The old widget still exists until its deferred deletion, so the QPointers would not clear by
    // themselves yet. Left set, they would make load() and the accessors use content that is on
    // its way out.
    m_view = nullptr;
    m_list = nullptr;
    m_content = current->description().kind == OfficeModuleKind::view ? buildEmbeddedView(*current) : buildListContent(*current);
    m_contentModule = index;
    m_contentLayout->addWidget(m_content);
    Q_EMIT contentRebuilt();
}

// When the module has no view to give, m_view stays null, so later loads go to the list loader
// instead of a view.
QWidget *WorkspaceScreen::buildEmbeddedView(OfficeModule &shown)
{
    WorkspaceEmbeddedView *view = shown.view();
    if (!view) {
        return UnavailablePage::area(WorkspaceModules::at(shown.context().index).label, this);
    }
    m_view = view;
    return view;
}

// Scrolling or buttons in the list ask for loads through startLoad(), while typing goes to the
// loader's delayedLoad(), and the state's search timer starts the load later. The connections end
// when the list is deleted, so a rebuild needs no disconnecting.
QWidget *WorkspaceScreen::buildListContent(OfficeModule &shown)
{
    auto *list = new WorkspaceListContent(m_state, &shown, this);
    connect(list, &WorkspaceListContent::loadRequested, this, [this](bool more) { startLoad(more); });
    connect(list, &WorkspaceListContent::searchEdited, m_loader, &WorkspaceListLoader::delayedLoad);
    connect(m_state, &WorkspaceScreenState::changed, list, &WorkspaceListContent::refresh);
    m_host->attach(list);
    m_list = list;
    return list;
}
