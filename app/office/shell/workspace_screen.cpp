#include "office/shell/workspace_screen.h"

#include "controls/quenzor_privacy_footer.h"
#include "controls/unavailable_page.h"
#include "core/client/quenzor_service.h"
#include "core/errors/quenzor_error_text.h"
#include "core/errors/quenzor_exception.h"
#include "core/texts/pos_locale_controller.h"
#include "office/documents/documents_module.h"
#include "office/finance/account/current_account_module.h"
#include "office/finance/account/current_account_panel.h"
#include "office/finance/finance_row_rules.h"
#include "office/finance/search/document_search_module.h"
#include "office/shell/workspace_drawer.h"
#include "office/shell/workspace_editor_host.h"
#include "office/shell/workspace_embedded_view.h"
#include "office/shell/workspace_extensions.h"
#include "office/shell/workspace_list_content.h"
#include "office/shell/workspace_list_loader.h"
#include "office/shell/office_module.h"
#include "office/shell/workspace_modules.h"
#include "office/shell/workspace_screen_state.h"
#include "office/shell/workspace_top_bar.h"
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
    if (menu->icon().isNull()) {
        menu->setText(QStringLiteral("☰"));
        menu->setToolButtonStyle(Qt::ToolButtonTextOnly);
    }
    railColumn->addWidget(menu, 0, Qt::AlignHCenter);
    QToolButton *railLogout =
        railButton(QStringLiteral("railLogoutButton"), QStringLiteral("system-log-out"), QStringLiteral("Sair"), rail);
    if (railLogout->icon().isNull()) {
        railLogout->setToolButtonStyle(Qt::ToolButtonTextOnly);
    }
    m_railLogout = railLogout;
    railColumn->addWidget(railLogout, 0, Qt::AlignHCenter);
    railColumn->addStretch();
    body->addWidget(rail);

    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    QWidget *header = m_companyHeader ? m_companyHeader() : new QWidget;
    m_topBar = new WorkspaceTopBar(header, m_session.user, this);
    column->addWidget(m_topBar);
    m_contentLayout = new QVBoxLayout;
    m_contentLayout->setContentsMargins(12, 4, 12, 8);
    column->addLayout(m_contentLayout, 1);
    body->addLayout(column, 1);
    page->addLayout(body, 1);
    page->addWidget(new QuenzorPrivacyFooter(m_session.language, this));

    m_drawer = new WorkspaceDrawer(this);
    m_loader = new WorkspaceListLoader(m_service, m_session, m_state, this);
    m_state->account.company = m_session.description;
    QPointer<WorkspaceScreen> guard(this);
    makeModules();
    m_loader->moduleAt = [guard](int index) { return guard ? guard->module(index) : nullptr; };
    m_documentSearch = dynamic_cast<DocumentSearchModule *>(module(WorkspaceModules::documentSearch));
    m_account = dynamic_cast<CurrentAccountModule *>(module(WorkspaceModules::currentAccount));
    m_loader->onSessionEnded = [guard]() { return guard ? guard->sessionEnded() : nothing(); };
    connect(m_loader, &WorkspaceListLoader::loadRequested, this, [this] { startLoad(); });
    m_host = new WorkspaceEditorHost(m_service, m_session, m_state, m_loader, this);
    m_host->openAi = [guard]() { return guard ? guard->openAi() : nothing(); };
    connect(m_host, &WorkspaceEditorHost::loadRequested, this, [this] { startLoad(); });
    connect(m_state->searchTimer(), &QTimer::timeout, this, [this] { startLoad(); });

    connect(menu, &QToolButton::clicked, m_drawer, &WorkspaceDrawer::open);
    connect(railLogout, &QToolButton::clicked, this, [this] { logout(); });
    connect(m_drawer, &WorkspaceDrawer::moduleChosen, this, [this](int module) { select(module, true); });
    connect(m_drawer, &WorkspaceDrawer::logoutChosen, this, [this] { logout(true); });
    connect(m_topBar, &WorkspaceTopBar::posRequested, this, [this] { select(WorkspaceModules::pointOfSale); });
    connect(m_topBar, &WorkspaceTopBar::aiRequested, this, [this] { TaskRunner::run(this, openAi()); });
    connect(m_topBar, &WorkspaceTopBar::shortcutRequested, this,
            [this](int shortcut) { TaskRunner::run(this, openShortcut(shortcut)); });
    connect(m_topBar, &WorkspaceTopBar::refreshRequested, this, [this] { startLoad(); });
    connect(m_topBar, &WorkspaceTopBar::logoutRequested, this, [this] { logout(); });
    connect(m_state, &WorkspaceScreenState::changed, this, &WorkspaceScreen::refreshShell);

    // The documents module: its filters survive module switches; an editor's close or a
    // delete chooses the first customer again when none is chosen.
    m_documents = dynamic_cast<DocumentsModule *>(module(WorkspaceModules::documents));
    m_host->ensureDocumentEntitySelection = [guard]() {
        if (guard) {
            guard->m_documents->ensureDocumentEntitySelection();
        }
    };

    rebuildContent();
    refreshShell();
    if (supplierDocumentsMode) {
        // After the first frame, so the page shows before its lists are read.
        QTimer::singleShot(0, m_documents, [this] { m_documents->startPrepare(); });
    } else {
        startLoad();
    }
}

WorkspaceScreen::~WorkspaceScreen() = default;

void WorkspaceScreen::makeModules()
{
    QPointer<WorkspaceScreen> self(this);
    const qsizetype count = WorkspaceModules::all().size();
    for (int index = 0; index < count; ++index) {
        OfficeModuleContext context;
        context.index = index;
        context.service = m_service;
        context.session = m_session;
        context.state = m_state;
        context.loader = m_loader;
        context.workspace = this;
        context.supplierSide = m_supplierDocumentsMode;
        context.reload = [self] {
            if (self) {
                self->startLoad();
            }
        };
        m_modules.push_back(makeOfficeModule(std::move(context)));
    }
}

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

void WorkspaceScreen::select(int module, bool fromDrawer)
{
    if (fromDrawer) {
        m_drawer->close();
    }
    if (m_supplierDocumentsMode) {
        if (module != WorkspaceModules::supplierDocuments && m_onModuleSelected) {
            m_onModuleSelected(module);
        }
        refreshShell();
        return;
    }
    if (module == WorkspaceModules::pointOfSale) {
        refreshShell();
        TaskRunner::run(this, openPos());
        return;
    }
    if (module == WorkspaceModules::adminDocuments || module == WorkspaceModules::adminUsers) {
        refreshShell();
        const bool documentsMode = module == WorkspaceModules::adminDocuments;
        const auto &factory = workspaceExtensions().adminPage;
        QWidget *admin = factory ? factory(m_service, m_session, documentsMode)
                                 : new UnavailablePage(WorkspaceModules::at(module).label);
        TaskRunner::run(this, pushPage(admin));
        return;
    }
    if (module == WorkspaceModules::supplierDocuments) {
        refreshShell();
        TaskRunner::run(this, openSupplierDocuments());
        return;
    }
    // The pages above open over the editor and keep it; a module shown here replaces it.
    QPointer<WorkspaceScreen> self(this);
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
    if (Navigator *navigator = Navigator::of(this); navigator && own) {
        navigator->popUntil(own);
    }
    QPointer<WorkspaceScreen> self(this);
    UnsavedEditsGuard::leaveAll(this, [self, document] {
        if (!self) {
            return;
        }
        const QString customer = document.value(QStringLiteral("Entidade")).trimmed();
        if (!customer.isEmpty()) {
            self->m_documents->setDocumentEntity(customer, document.value(QStringLiteral("Nome")));
        }
        self->showModule(WorkspaceModules::documents);
        self->refreshShell();
        self->m_host->run(self->m_host->openDocument(Row{{QStringLiteral("Documento"), document.value(QStringLiteral("Documento"))}}));
    });
}

void WorkspaceScreen::showModule(int module)
{
    m_state->searchTimer()->stop();
    m_state->searchText.clear();
    m_state->categoryFilter.clear();
    m_state->selectedModule = module;
    m_state->closeEditors();
    if (module >= WorkspaceModules::kivoFirst) {
        m_state->loading = false;
        m_state->errorText.reset();
        m_state->replaceRows({});
    } else if (module == fiscalModuleIndex() || module == WorkspaceModules::debtReceipts) {
        m_state->loading = false;
        m_state->errorText.reset();
    } else {
        prepareModule(module);
    }
    rebuildContent();
    m_state->notify();
}

void WorkspaceScreen::prepareModule(int module)
{
    switch (module) {
    case WorkspaceModules::currentAccount:
    case WorkspaceModules::documentSearch:
        // Their filter panels start the first load.
        m_state->loading = false;
        m_state->errorText.reset();
        m_state->documentSearched = false;
        m_state->replaceRows({});
        m_state->totalCount = 0;
        if (module == WorkspaceModules::documentSearch) {
            m_documentSearch->startPrepare();
        }
        if (module == WorkspaceModules::currentAccount) {
            if (m_state->account.startDate.trimmed().isEmpty() || m_state->account.endDate.trimmed().isEmpty()) {
                m_state->setDefaultAccountDates();
            }
            m_account->startPrepare();
        }
        break;
    case WorkspaceModules::catalog:
        m_host->run(m_host->prepareCatalog());
        break;
    case WorkspaceModules::documents:
        m_documents->startPrepare();
        break;
    default:
        startLoad();
        break;
    }
}

QCoro::Task<void> WorkspaceScreen::load(bool more)
{
    if (WorkspaceEmbeddedView *view = m_view) {
        co_await view->reload();
        co_return;
    }
    co_await m_loader->load(more);
}

void WorkspaceScreen::startLoad(bool more)
{
    // Named function types: a lambda type inside the coroutine frame has no linkage.
    std::function<void()> done = [] {};
    std::function<void(std::exception_ptr)> failed = [this](std::exception_ptr error) {
        m_state->loading = false;
        m_state->errorText = QuenzorErrorText::forDisplay(error);
        m_state->notify();
    };
    TaskRunner::run<void>(this, load(more), std::move(done), std::move(failed));
}

QCoro::Task<void> WorkspaceScreen::openPos()
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator) {
        co_return;
    }
    QPointer<WorkspaceScreen> self(this);
    const std::optional<QString> remembered = PosLocaleController::configuredCode();
    const auto &factory = workspaceExtensions().posPage;
    QWidget *page = factory ? factory(m_session, m_service->endpoint())
                            : new UnavailablePage(WorkspaceModules::at(WorkspaceModules::pointOfSale).label);
    const RouteResult result = co_await navigator->push(page);
    if (remembered) {
        PosLocaleController::useConfiguredCode(remembered);
    } else {
        PosLocaleController::followDevice();
    }
    if (!self) {
        co_return;
    }
    if (result && result->toBool()) {
        co_await sessionEnded();
    }
}

QCoro::Task<void> WorkspaceScreen::openAi()
{
    const auto &factory = workspaceExtensions().aiPage;
    co_await pushPage(factory ? factory(m_session, m_service->endpoint()) : new UnavailablePage(QStringLiteral("IA")));
}

QCoro::Task<void> WorkspaceScreen::openShortcut(int shortcut)
{
    const TopShortcut &chosen = WorkspaceModules::topShortcuts().at(shortcut);
    if (chosen.module) {
        select(*chosen.module);
        co_return;
    }
    const WorkspaceExtensions &extensions = workspaceExtensions();
    const auto &factory = chosen.label == QLatin1String("Agenda") ? extensions.agendaPage : extensions.kanbanPage;
    co_await pushPage(factory ? factory(m_service, m_session) : new UnavailablePage(chosen.label));
}

QCoro::Task<void> WorkspaceScreen::pushPage(QWidget *page)
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator) {
        delete page;
        co_return;
    }
    co_await navigator->push(page);
}

QCoro::Task<void> WorkspaceScreen::openSupplierDocuments()
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator) {
        co_return;
    }
    QPointer<WorkspaceScreen> self(this);
    auto copy = std::make_unique<QuenzorService>(m_service->client(), m_service->endpoint(), true);
    auto *nested = new WorkspaceScreen(copy.get(), m_session, m_companyHeader, true);
    nested->adoptService(std::move(copy));
    QPointer<WorkspaceScreen> nestedPage(nested);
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
        QuenzorErrorText::localize(QStringLiteral("A sessão terminou. Volte a entrar."), QStringLiteral("SESSION_INVALID")),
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

void WorkspaceScreen::signOut()
{
    ++m_state->requestGeneration;
    m_state->searchTimer()->stop();
    if (QWidget *own = route()) {
        Navigator::of(this)->popRoute(own);
    }
}

void WorkspaceScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F5) {
        startLoad();
        return;
    }
    QWidget::keyPressEvent(event);
}

void WorkspaceScreen::refreshShell()
{
    const int module = m_state->selectedModule;
    m_drawer->setSelected(m_supplierDocumentsMode ? int(WorkspaceModules::supplierDocuments) : module);
    m_topBar->setTitle(m_supplierDocumentsMode && module == WorkspaceModules::documents
                           ? WorkspaceModules::at(WorkspaceModules::supplierDocuments).label
                           : WorkspaceModules::at(module).label);
    m_topBar->setRefreshEnabled(!m_state->loading);
    m_topBar->setLogoutVisible(module != WorkspaceModules::home);
    m_railLogout->setVisible(module != WorkspaceModules::home);
}

void WorkspaceScreen::rebuildContent()
{
    const int module = m_state->selectedModule;
    const bool kivo = module >= WorkspaceModules::kivoFirst;
    if (kivo && m_contentModule >= WorkspaceModules::kivoFirst && m_view) {
        // One service-module view serves all three of its modules.
        m_view->setView(module - WorkspaceModules::kivoFirst);
        m_contentModule = module;
        Q_EMIT contentRebuilt();
        return;
    }
    const bool financeView = module == fiscalModuleIndex() || module == WorkspaceModules::debtReceipts;
    if (financeView && module == m_contentModule && m_view) {
        // Chosen again while it is shown: the same view, with what the user has in it.
        Q_EMIT contentRebuilt();
        return;
    }
    if (m_content) {
        m_contentLayout->removeWidget(m_content);
        m_content->deleteLater();
        m_content = nullptr;
    }
    m_view = nullptr;
    m_list = nullptr;
    if (kivo || financeView) {
        m_content = buildEmbeddedView(module);
    } else {
        m_content = buildListContent();
    }
    m_contentModule = module;
    m_contentLayout->addWidget(m_content);
    Q_EMIT contentRebuilt();
}

QWidget *WorkspaceScreen::buildEmbeddedView(int module)
{
    const WorkspaceExtensions &extensions = workspaceExtensions();
    QPointer<WorkspaceScreen> self(this);
    WorkspaceEmbeddedView *view = nullptr;
    if (module >= WorkspaceModules::kivoFirst && extensions.kivoView) {
        view = extensions.kivoView(m_service, m_session, module - WorkspaceModules::kivoFirst, true, [self] {
            if (self) {
                self->select(WorkspaceModules::kivoFirst);
            }
        });
    } else if (module == fiscalModuleIndex() && extensions.fiscalView) {
        view = extensions.fiscalView(
            m_service, m_session,
            [self](Row row) { return self ? self->previewFiscal(std::move(row)) : nothing(); },
            [self](Row row) { return self ? self->printFiscal(std::move(row)) : nothing(); });
    } else if (module == WorkspaceModules::debtReceipts && extensions.debtReceiptView) {
        view = extensions.debtReceiptView(m_service, m_session, [self](Row row) {
            return self ? self->printFinanceDocument(std::move(row)) : nothing();
        });
    }
    if (!view) {
        return UnavailablePage::area(WorkspaceModules::at(module).label, this);
    }
    m_view = view;
    return view;
}

QWidget *WorkspaceScreen::buildListContent()
{
    auto *list = new WorkspaceListContent(m_state, module(m_state->selectedModule), this);
    connect(list, &WorkspaceListContent::loadRequested, this, [this](bool more) { startLoad(more); });
    connect(list, &WorkspaceListContent::searchEdited, m_loader, &WorkspaceListLoader::delayedLoad);
    connect(list, &WorkspaceListContent::documentSearchRequested, m_documentSearch, &DocumentSearchModule::startSearch);
    connect(list, &WorkspaceListContent::printRequested, this,
            [this](const Row &row) { TaskRunner::run(this, printFinanceDocument(row)); });
    if (CurrentAccountPanel *account = list->accountPanel()) {
        CurrentAccountModule *module = m_account;
        connect(account, &CurrentAccountPanel::datesEdited, module, &CurrentAccountModule::resetResults);
        connect(account, &CurrentAccountPanel::currencyChosen, module, &CurrentAccountModule::changeCurrency);
        connect(account, &CurrentAccountPanel::customerChosen, module, &CurrentAccountModule::startChangeEntity);
        connect(account, &CurrentAccountPanel::addressChosen, module, &CurrentAccountModule::changeAddress);
        connect(account, &CurrentAccountPanel::customersRefreshRequested, module, &CurrentAccountModule::startPrepare);
        connect(account, &CurrentAccountPanel::searchRequested, module, &CurrentAccountModule::startSearch);
        connect(list, &WorkspaceListContent::accountStatusRequested, module, &CurrentAccountModule::startShowStatus);
    }
    connect(m_state, &WorkspaceScreenState::changed, list, &WorkspaceListContent::refresh);
    m_host->attach(list);
    m_documents->attach(list);
    m_list = list;
    return list;
}

QCoro::Task<void> WorkspaceScreen::previewFiscal(Row row)
{
    QPointer<WorkspaceScreen> self(this);
    const QString document = row.value(QStringLiteral("Documento"));
    Row fields{{QStringLiteral("Documento"), document}};
    const Rows reply = co_await m_service->execute(m_session, QStringLiteral("Fiscal.Document.Print.Query"), document,
                                                   0, std::move(fields));
    if (reply.isEmpty()) {
        throw QuenzorException(QStringLiteral("O servidor não respondeu."), QStringLiteral("SERVICE_ERROR"), false);
    }
    if (!self || self->m_state->selectedModule != fiscalModuleIndex()) {
        co_return;
    }
    co_await printFiscal(reply.constFirst());
}

QCoro::Task<void> WorkspaceScreen::printFiscal(Row row)
{
    const auto &opener = workspaceExtensions().openFiscalPrint;
    if (!opener) {
        SnackBar::show(this, UnavailablePage::message());
        co_return;
    }
    WorkspaceExtensions::PrintLookup lookup = printLookup(true);
    QCoro::Task<void> shown = opener(this, std::move(row), std::move(lookup));
    co_await std::move(shown);
}

WorkspaceExtensions::PrintLookup WorkspaceScreen::printLookup(bool fiscal)
{
    QPointer<WorkspaceScreen> self(this);
    return [self, fiscal](QString action, QString query) -> QCoro::Task<Rows> {
        if (!self) {
            throw QuenzorException(QStringLiteral("O servidor não respondeu."), QStringLiteral("SERVICE_ERROR"));
        }
        if (fiscal) {
            return self->queryFiscalPrint(std::move(action), std::move(query));
        }
        return self->m_service->query(self->m_session, std::move(action), std::move(query));
    };
}

QCoro::Task<Rows> WorkspaceScreen::queryFiscalPrint(QString action, QString query)
{
    if (action == QLatin1String("Fiscal.Document.Print.Query")) {
        Row fields{{QStringLiteral("Documento"), query}};
        co_return co_await m_service->execute(m_session, std::move(action), query, 0, std::move(fields));
    }
    co_return co_await m_service->query(m_session, std::move(action), std::move(query));
}

QCoro::Task<void> WorkspaceScreen::printFinanceDocument(Row row)
{
    // One print at a time: the printing document is the only guard.
    if (!financeDocumentCanPrint(row) || !m_state->printingDocument.isEmpty()) {
        co_return;
    }
    const WorkspaceExtensions::PrintOpener opener = workspaceExtensions().openDocumentPrint;
    if (!opener) {
        SnackBar::show(this, UnavailablePage::message());
        co_return;
    }
    QPointer<WorkspaceScreen> self(this);
    WorkspaceScreenState *state = m_state;
    const QString document = row.value(QStringLiteral("Documento")).trimmed();
    state->printingDocument = document;
    state->notify();
    std::exception_ptr failure;
    try {
        Row fields{{QStringLiteral("Documento"), document}};
        const Rows reply =
            co_await m_service->execute(m_session, QStringLiteral("Document.Print.Query"), document, 0, std::move(fields));
        if (reply.isEmpty()) {
            throw QuenzorException(QStringLiteral("O servidor não devolveu o relatório do documento."),
                                   QStringLiteral("SERVICE_ERROR"));
        }
        if (!self) {
            co_return;
        }
        WorkspaceExtensions::PrintLookup lookup = printLookup();
        QCoro::Task<void> shown = opener(this, reply.constFirst(), std::move(lookup));
        co_await std::move(shown);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (failure) {
        SnackBar::show(this, QuenzorErrorText::printFailed(QStringLiteral("Não foi possível abrir a impressão: "), failure));
    }
    state->printingDocument.clear();
    state->notify();
}
