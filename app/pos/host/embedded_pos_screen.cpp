/*
 * Hosts the sale workspace inside the office application and decides which of four bodies is
 * visible. reloadConfig starts loadConfig, which reads the settings, applies the language and
 * calls showWorkspace; that checks access and builds the workspace. configure pushes the settings
 * page and afterwards lets afterSettings keep the sale or rebuild it. Since loads overlap with
 * user actions, each start raises m_generation, and a load that returns with an older number is
 * ignored. All changes of body go through showBody, which also disposes of the workspace.
 */
#include "pos/host/embedded_pos_screen.h"

#include "core/client/pos_session_navigation.h"
#include "core/settings/app_config.h"
#include "core/settings/config_service.h"
#include "core/texts/pos_locale_catalog.h"
#include "core/texts/pos_locale_controller.h"
#include "core/texts/pos_text.h"
#include "platform/ui/navigator.h"
#include "platform/ui/page_bar.h"
#include "platform/ui/task_runner.h"
#include "pos/host/pos_access_policy.h"
#include "pos/sale/classic_terminal.h"
#include "pos/sale/classic_ticket.h"
#include "pos/sale/classic_workspace.h"
#include "pos/sale/classic_workspace_pages.h"
#include "settings/config_screen.h"

#include <QFont>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <exception>

namespace {

// Takes over children created without a parent: the new page becomes their parent and owner.
// showBody relies on this when it finds the denied page through m_denied->parentWidget().
QWidget *centred(QWidget *parent, const QList<QWidget *> &children)
{
    auto *page = new QWidget(parent);
    auto *layout = new QVBoxLayout(page);
    layout->addStretch();
    for (QWidget *child : children) {
        child->setParent(page);
        layout->addWidget(child, 0, Qt::AlignHCenter);
    }
    layout->addStretch();
    return page;
}

// Names the route to close instead of popping whatever is on top, and does nothing when that route
// has already left the navigator, as after a second press of back.
void popIfPossible(QWidget *route)
{
    Navigator *navigator = Navigator::of(route);
    if (navigator && navigator->canPop() && navigator->routes().contains(route)) {
        navigator->popRoute(route);
    }
}

} // namespace

// m_data is built from the member m_session because the parameter has been moved from by then;
// this needs m_session to stay declared before m_data.
EmbeddedPosScreen::EmbeddedPosScreen(QuenzorSession session, QUrl endpoint, QWidget *parent)
    : QWidget(parent)
    , m_session(std::move(session))
    , m_data(posDataFromSession(m_session, endpoint))
    , m_bar(new PageBar(QString(), QString(),
                           [this] { leave(); }, this))
    , m_stack(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("embeddedPosScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addWidget(m_stack, 1);

    auto *busy = new QProgressBar;
    busy->setObjectName(QStringLiteral("posConfigProgress"));
    // An empty range makes the bar a busy indicator without a percentage.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedWidth(160);
    m_progress = centred(m_stack, {busy});

    m_failed = new QLabel;
    m_failed->setObjectName(QStringLiteral("posConfigFailed"));
    m_retry = new QPushButton;
    m_retry->setObjectName(QStringLiteral("posConfigRetry"));
    m_retry->setFlat(true);
    connect(m_retry, &QPushButton::clicked, this, &EmbeddedPosScreen::reloadConfig);
    m_failure = centred(m_stack, {m_failed, m_retry});
    // Fills the bar, the failure text and the retry button, so it must come after all three exist.
    // The denied text is set by showBody instead.
    retranslate();
    // The language may come with the terminal's settings, after this bar was built.
    connect(&PosLocaleController::instance(), &PosLocaleController::changed, this, &EmbeddedPosScreen::retranslate);

    m_denied = new QLabel;
    m_denied->setObjectName(QStringLiteral("posAccessDenied"));
    m_denied->setWordWrap(true);
    QWidget *deniedPage = centred(m_stack, {m_denied});

    m_stack->addWidget(m_progress);
    m_stack->addWidget(m_failure);
    m_stack->addWidget(deniedPage);

    // From now on an ended point-of-sale session closes this page instead of the warning.
    PosSessionNavigation::setSessionExpiredHandler(this, [this] { return sessionExpired(); });
    reloadConfig();
}

EmbeddedPosScreen::~EmbeddedPosScreen()
{
    // The handler captures this, so it must be withdrawn before the page's memory goes.
    PosSessionNavigation::clearSessionExpiredHandler(this);
}

// Trims and ignores case, so " br " gives "pt-BR". The four fixed codes are tested before the
// catalogue, and a code that neither knows, including an empty one, gives "en-GB".
QString EmbeddedPosScreen::sessionLanguageCode(const QString &language)
{
    const QString upper = language.trimmed().toUpper();
    if (upper == u"PT") {
        return QStringLiteral("pt-PT");
    }
    if (upper == u"BR") {
        return QStringLiteral("pt-BR");
    }
    if (upper == u"GB") {
        return QStringLiteral("en-GB");
    }
    if (upper == u"US") {
        return QStringLiteral("en-US");
    }
    if (const std::optional<PosLocaleDefinition> found = PosLocaleCatalog::tryResolve(upper)) {
        return found->code;
    }
    return QStringLiteral("en-GB");
}

void EmbeddedPosScreen::retranslate()
{
    const PosText texts = PosText::of(this);
    m_bar->setTexts(texts.ui(QStringLiteral("posBarTitle"), {{QStringLiteral("company"), m_session.description}}),
                    texts.ui(QStringLiteral("backToQuenzor")));
    m_failed->setText(texts.ui(QStringLiteral("posConfigReadFailed")));
    m_retry->setText(texts.ui(QStringLiteral("retry")));
}

void EmbeddedPosScreen::leave()
{
    popIfPossible(this);
}

// Body::workspace requires m_workspace to be set and already added to the stack. Any other body
// discards the workspace, and with it the sale on screen, so show one only when that is meant.
void EmbeddedPosScreen::showBody(Body body)
{
    if (body != Body::workspace && m_workspace) {
        // Later: the workspace may be inside its own callback (the settings page) right now.
        m_stack->removeWidget(m_workspace);
        // removeWidget neither deletes the workspace nor changes its parent, so it is hidden until
        // the event loop deletes it.
        m_workspace->hide();
        m_workspace->deleteLater();
        // Cleared at once, so that workspace() and afterSettings do not meet an object waiting for
        // deletion.
        m_workspace = nullptr;
    }
    m_body = body;
    switch (body) {
    case Body::progress:
        m_stack->setCurrentWidget(m_progress);
        break;
    case Body::loadFailed:
        m_stack->setCurrentWidget(m_failure);
        break;
    case Body::accessDenied:
        m_denied->setText(PosText::of(this).posAccessDenied());
        m_stack->setCurrentWidget(m_denied->parentWidget());
        break;
    case Body::workspace:
        m_stack->setCurrentWidget(m_workspace);
        break;
    }
    // Emitted on every call, even when the body stays the same, and after m_body and the stack are
    // up to date.
    Q_EMIT bodyChanged();
}

// Access is checked on every load, before any workspace is built.
void EmbeddedPosScreen::showWorkspace(PosTerminal terminal, QString position)
{
    if (!PosAccessPolicy::allows(m_data.nivel, m_data.pos)) {
        showBody(Body::accessDenied);
        return;
    }
    // A new workspace on every load, so a changed terminal kind starts from a clean state.
    showBody(Body::progress);
    ClassicWorkspaceInputs inputs;
    inputs.data = m_data;
    inputs.terminal = terminal;
    inputs.onExit = [this] {
        Navigator *navigator = Navigator::of(this);
        if (navigator && navigator->canPop()) {
            navigator->pop();
        }
    };
    inputs.onConfigure = [this] { return configure(); };
    inputs.pages = defaultClassicWorkspacePages();
    inputs.position = position;
    // m_workspace is null at this point, because showing the progress body dropped any earlier
    // workspace; without that the old one would stay in the stack with no pointer to it.
    m_workspace = new ClassicWorkspace(std::move(inputs));
    // Works on a copy of the current font, so only the family changes and the size is kept.
    QFont font = m_workspace->font();
    font.setFamily(QStringLiteral("Roboto"));
    m_workspace->setFont(font);
    m_stack->addWidget(m_workspace);
    showBody(Body::workspace);
}

// Raising the number first makes loads already under way stale: if load 1 is waiting when this
// sets 2, it later finds 1 != 2 and returns. The sale opens without a table.
void EmbeddedPosScreen::reloadConfig()
{
    const int generation = ++m_generation;
    showBody(Body::progress);
    TaskRunner::run(this, loadConfig(generation));
}

QCoro::Task<void> EmbeddedPosScreen::loadConfig(int generation, QString position)
{
    QPointer<EmbeddedPosScreen> self(this);
    // Empty has two causes, a failed read and no stored settings, and only the flag tells them
    // apart.
    std::optional<AppConfig> config;
    bool failed = false;
    try {
        config = co_await ConfigService::load();
    } catch (const std::exception &) {
        // Only noted here, so that a stale load that failed is dropped by the check below instead
        // of putting the error page over a newer state.
        failed = true;
    }
    // A load that ends after the page closed, or after a newer load began, changes nothing.
    if (!self || generation != m_generation) {
        co_return;
    }
    if (failed) {
        showBody(Body::loadFailed);
        co_return;
    }
    // The language is applied before the workspace is created, so the sale screen is built in it.
    PosLocaleController::useConfiguredCode(config ? config->speechLocale : sessionLanguageCode(m_session.language));
    // Without stored settings the terminal is a restaurante.
    showWorkspace(config ? config->terminal : PosTerminal::restaurante, position);
}

// Called by the workspace through onConfigure. The sale stays in place under the settings page,
// and its fate is decided only after that page closes.
QCoro::Task<void> EmbeddedPosScreen::configure()
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator) {
        co_return;
    }
    QPointer<EmbeddedPosScreen> self(this);
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("posConfigPage"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const PosText texts = PosText::of(this);
    auto *bar = new PageBar(texts.config(QStringLiteral("posTitle")), texts.ui(QStringLiteral("backToPos")),
                            [page] { popIfPossible(page); }, page);
    layout->addWidget(bar);
    // With the bar as context object the connection ends when the settings page and its bar are
    // destroyed.
    connect(&PosLocaleController::instance(), &PosLocaleController::changed, bar, [bar] {
        const PosText now = PosText::of(bar);
        bar->setTexts(now.config(QStringLiteral("posTitle")), now.ui(QStringLiteral("backToPos")));
    });
    auto *settings = new ConfigScreen(page);
    settings->setForPointOfSale(true);
    layout->addWidget(settings, 1);
    // Read before the push, since the settings page may change it; afterSettings needs the old
    // value for its comparison.
    const std::optional<QString> language = PosLocaleController::configuredCode();
    co_await navigator->push(page);
    if (!self) {
        co_return;
    }
    // A load begun before the settings were closed must not replace what afterSettings decides.
    const int generation = ++m_generation;
    co_await afterSettings(generation, language);
}

// Reads the settings again and picks one of three outcomes: a full reload, a rebuild on the same
// table, or the sale left as it is.
QCoro::Task<void> EmbeddedPosScreen::afterSettings(int generation, std::optional<QString> language)
{
    QPointer<EmbeddedPosScreen> self(this);
    std::optional<AppConfig> config;
    bool failed = false;
    try {
        config = co_await ConfigService::load();
    } catch (const std::exception &) {
        failed = true;
    }
    if (!self || generation != m_generation) {
        co_return;
    }
    const PosTerminal terminal = config ? config->terminal : PosTerminal::restaurante;
    const QString configured = config ? config->speechLocale : sessionLanguageCode(m_session.language);
    // If no language was configured before, this is false and the sale screen is rebuilt.
    const bool sameLanguage = language && *language == configured;
    // Tested before the language, because the reload applies a new language as well. The workspace
    // pointer is checked before its inputs are read.
    if (failed || !m_workspace || m_workspace->inputs().terminal != terminal) {
        reloadConfig(); // another kind of terminal: a fresh sale screen
        co_return;
    }
    if (!sameLanguage) {
        // Another language: a sale screen drawn in it, back on the table that was open.
        const QString open = m_workspace->terminal().mesaZero() ? QString() : m_workspace->ticket().activeMesa();
        // The open table was read above because the next showBody discards the workspace.
        // loadConfig is started directly, with the steps of reloadConfig repeated here, since
        // reloadConfig cannot pass a table on.
        const int reload = ++m_generation;
        showBody(Body::progress);
        TaskRunner::run(this, loadConfig(reload, open));
        co_return;
    }
    // Printer, voice and the like are read when used: the sale stays on its table and ticket.
    showBody(Body::workspace);
}

// Pages above this one, such as the settings, are closed first; then this route is popped with
// true, which tells the opener that the session ended. Off the navigator it does nothing.
QCoro::Task<void> EmbeddedPosScreen::sessionExpired()
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator || !navigator->routes().contains(this)) {
        co_return;
    }
    navigator->popUntil(this);
    navigator->popRoute(this, QVariant(true));
}
