#include "signin/login_screen.h"

#include "core/client/pos_session_navigation.h"
#include "core/client/quenzor_service.h"
#include "core/errors/quenzor_error_text.h"
#include "core/errors/quenzor_exception.h"
#include "core/settings/config_service.h"
#include "core/settings/login_credentials.h"
#include "core/texts/pos_locale_controller.h"
#include "core/texts/pos_text.h"
#include "deployment.h"
#include "office/shell/company_workspace.h"
#include "platform/plugins/plugin.h"
#include "platform/plugins/plugin_registry.h"
#include "platform/plugins/url_launcher.h"
#include "platform/ui/navigator.h"
#include "platform/ui/task_runner.h"
#include "settings/config_screen.h"

#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace {
Navigator *loginScreenNavigator(const QWidget *screen)
{
    Navigator *navigator = Navigator::of(screen);
    return navigator ? navigator : PosSessionNavigation::navigator();
}
} // namespace

LoginScreen::LoginScreen(QuenzorService *service, QWidget *parent)
    : QWidget(parent)
    , m_service(service)
{
    setObjectName(QStringLiteral("loginScreen"));
    buildView();
    retranslate();
    connect(&PosLocaleController::instance(), &PosLocaleController::changed, this, &LoginScreen::retranslate);
    // Started from the event loop so that whoever creates the screen can place it first.
    QTimer::singleShot(0, this, [this] { TaskRunner::run(this, loadConfiguration()); });
}

LoginScreen::~LoginScreen() = default;

QCoro::Task<void> LoginScreen::loadConfiguration()
{
    QPointer<LoginScreen> self(this);
    co_await applyStoredLanguage();
    if (!self) {
        co_return;
    }
    try {
        const ConnectionConfig config = co_await ConnectionConfig::load();
        co_await restoreCredentials(config.active().uri());
        if (!self) {
            co_return;
        }
        m_service->setEndpoint(config.active().uri());
        m_config = config;
        m_configurationLoaded = true;
        refreshConnections();
        refresh();
    } catch (...) {
        if (self) {
            setErrorText(PosText::of(this).value(QStringLiteral("configReadFailed")));
        }
    }
}

QCoro::Task<void> LoginScreen::applyStoredLanguage()
{
    // The language chosen in the settings holds from the first screen on, across restarts.
    // Applied again when a signed-in company gives way to this screen, which had put its own
    // language in force: the next cashier meets the sign-in as at start-up.
    std::optional<AppConfig> stored;
    try {
        stored = co_await ConfigService::load();
    } catch (...) {
        // Unreadable settings are reported by the connection load; the device language holds.
        PosLocaleController::followDevice();
        co_return;
    }
    if (stored) {
        PosLocaleController::useConfiguredCode(stored->speechLocale);
    } else {
        PosLocaleController::followDevice();
    }
}

QCoro::Task<void> LoginScreen::restoreCredentials(QUrl endpoint)
{
    QPointer<LoginScreen> self(this);
    std::optional<LoginCredentials::Saved> saved;
    QString keyringProblem;
    try {
        saved = co_await LoginCredentials::load(endpoint);
    } catch (const PluginMissingError &) {
        // No keyring: signing in still works, nothing is remembered.
        keyringProblem = QStringLiteral("keyringUnavailable");
    } catch (const PluginError &) {
        // A keyring that is locked or whose prompt was cancelled counts as none.
        keyringProblem = QStringLiteral("keyringRefused");
    }
    if (!self) {
        co_return;
    }
    m_userField->setText(saved ? saved->first : QString());
    m_passwordField->setText(saved ? saved->second : QString());
    if (!keyringProblem.isEmpty()) {
        setErrorText(PosText::of(this).value(keyringProblem));
    }
}

QCoro::Task<void> LoginScreen::changeConnection(QString id)
{
    QPointer<LoginScreen> self(this);
    ConnectionConfig changed = m_config;
    changed.activeId = id;
    try {
        co_await changed.save();
        co_await restoreCredentials(changed.active().uri());
        if (!self) {
            co_return;
        }
        m_service->setEndpoint(changed.active().uri());
        m_config = changed;
    } catch (...) {
        if (self) {
            setErrorText(PosText::of(this).value(QStringLiteral("configSaveFailed")));
        }
    }
    if (self) {
        // The drop-down shows the connection that is really active.
        refreshConnections();
    }
}

QCoro::Task<void> LoginScreen::configure()
{
    QPointer<LoginScreen> self(this);
    Navigator *navigator = loginScreenNavigator(this);
    if (!navigator) {
        co_return;
    }
    co_await navigator->push(new ConfigScreen);
    if (!self) {
        co_return;
    }
    co_await loadConfiguration();
}

QCoro::Task<void> LoginScreen::login(bool test)
{
    if (m_busy || !m_configurationLoaded) {
        co_return;
    }
    if (!test && !validate()) {
        co_return;
    }
    QPointer<LoginScreen> self(this);
    QuenzorService *root = m_service; // outlives the screen
    const QUrl active = m_config.active().uri();
    const QString user = m_userField->text();
    const QString password = m_passwordField->text();
    setBusy(true);
    setErrorText(QString());

    try {
        if (test) {
            root->setEndpoint(QuenzorConfig::api());
            const QuenzorSession session = co_await root->login();
            if (self) {
                PosLocaleController::useAccessLanguageCode(session.language);
                if (Navigator *navigator = loginScreenNavigator(this)) {
                    QList<QuenzorSession> one;
                    one.append(session);
                    auto *page = new CompanyWorkspace(
                        std::make_unique<QuenzorService>(root->client(), root->endpoint()), std::move(one));
                    co_await navigator->push(page);
                    if (self) {
                        co_await applyStoredLanguage();
                    }
                }
            }
        } else {
            root->setEndpoint(active);
            const QList<QuenzorSession> sessions = co_await root->loginSessions(user, password);
            if (self) {
                QString keyringProblem;
                try {
                    co_await LoginCredentials::save(active, user, password);
                } catch (const PluginMissingError &) {
                    keyringProblem = QStringLiteral("keyringUnavailable");
                } catch (const PluginError &) {
                    // Locked, or its password prompt cancelled: treated as no keyring at all.
                    keyringProblem = QStringLiteral("keyringRefused");
                }
                // The sign-in goes on, remembered nowhere. Shown when the operator comes back here.
                if (self && !keyringProblem.isEmpty()) {
                    setErrorText(PosText::of(this).value(keyringProblem));
                }
            }
            if (self) {
                if (Navigator *navigator = loginScreenNavigator(this)) {
                    auto *page = new CompanyWorkspace(std::make_unique<QuenzorService>(root->client(), active), sessions);
                    co_await navigator->push(page);
                    if (self) {
                        co_await applyStoredLanguage();
                    }
                }
            }
        }
    } catch (const QuenzorException &e) {
        if (self) {
            setErrorText(e.message());
        }
    } catch (const std::exception &) {
        // Not a failure the back end reports; still shown, never let through.
        if (self) {
            setErrorText(QuenzorErrorText::forDisplay(std::current_exception()));
        }
    }
    root->setEndpoint(self ? self->m_config.active().uri() : active);
    if (self) {
        setBusy(false);
    }
}

QCoro::Task<void> LoginScreen::openMakerSite()
{
    try {
        co_await plugin<UrlLauncher>().launch(QUrl(QString::fromUtf8(Deployment::makerSite)));
    } catch (const PluginError &) {
        // Nothing to open the site with: the link simply does nothing.
    }
}
