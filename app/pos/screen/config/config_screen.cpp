#include "pos/screen/config/config_screen.h"

#include "platform/plugins/plugin_registry.h"
#include "platform/plugins/text_to_speech.h"
#include "platform/seams.h"
#include "platform/ui/navigator.h"
#include "platform/ui/snack_bar.h"
#include "platform/ui/task_runner.h"
#include "pos/screen/config/configuration_pin_dialog.h"

#include <QPointer>
#include <QShowEvent>
#include <QTimer>

namespace {
// No text table has these; they report states the operator must know about.
const char kConfigScreenHalfWrittenPin[] =
    "O PIN da configuração estava incompleto e foi ignorado. Defina um novo PIN.";
} // namespace

ConfigScreen::ConfigScreen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("configScreen"));
    buildView();
    retranslate();
    connect(&AppLifecycle::instance(), &AppLifecycle::stateChanged, this, &ConfigScreen::onLifecycleStateChanged);
}

ConfigScreen::~ConfigScreen()
{
    // A sample still playing ends with the page.
    try {
        plugin<TextToSpeech>().stop();
    } catch (const PluginError &) {
        // No speech engine registered: nothing is playing.
    }
}

void ConfigScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_loadStarted) {
        m_loadStarted = true;
        TaskRunner::run(this, loadConfig());
    }
}

void ConfigScreen::setSpeechLocale(const QString &code)
{
    m_speechLocale = code;
    retranslate();
}

QCoro::Task<void> ConfigScreen::loadConfig()
{
    QPointer<ConfigScreen> self(this);
    co_await loadRecord();
    if (!self) {
        co_return;
    }
    ConfigurationPinService service = m_pinService;
    ConfigurationPinState pinState = ConfigurationPinState::set;
    try {
        pinState = co_await service.state();
    } catch (...) {
        // A PIN state that cannot be read counts as a set PIN.
        pinState = ConfigurationPinState::set;
    }
    if (!self) {
        co_return;
    }
    // Only one of the salt and the hash: no PIN can ever match it, so the page opens
    // as without a PIN and says so; switching protection on stores a whole new PIN.
    const bool halfWritten = pinState == ConfigurationPinState::halfWritten;
    m_pinEnabled = pinState == ConfigurationPinState::set;
    m_unlocked = !m_pinEnabled;
    m_loading = false;
    refresh();
    if (halfWritten) {
        showSnack(QString::fromUtf8(kConfigScreenHalfWrittenPin));
    }
    if (m_pinEnabled) {
        // The check dialog opens by itself once the locked view has been drawn.
        QTimer::singleShot(0, this, [this] { TaskRunner::run(this, unlockConfiguration()); });
    }
    co_await loadVoices(false);
    if (!self) {
        co_return;
    }
    if (m_printerType == PrinterType::bluetooth) {
        TaskRunner::run(this, loadPairedPrinters());
    }
}

QCoro::Task<void> ConfigScreen::unlockConfiguration()
{
    if (!m_pinEnabled || m_unlocked) {
        co_return;
    }
    QPointer<ConfigScreen> self(this);
    const bool ok = co_await ConfigurationPinDialog::verify(this, m_pinService, pinTexts());
    if (!self) {
        co_return;
    }
    if (ok) {
        m_unlocked = true;
        refresh();
    }
}

void ConfigScreen::onLifecycleStateChanged(Qt::ApplicationState state)
{
    // Mere loss of focus does not lock; leaving the screen for the background does.
    if (state != Qt::ApplicationHidden && state != Qt::ApplicationSuspended) {
        return;
    }
    if (m_pinEnabled && !m_loading && m_unlocked) {
        m_unlocked = false;
        refresh();
    }
}

QCoro::Task<void> ConfigScreen::setConfigurationPinEnabled(bool on)
{
    if (m_pinBusy) {
        co_return;
    }
    m_pinBusy = true;
    refresh();
    QPointer<ConfigScreen> self(this);
    ConfigurationPinService service = m_pinService;
    if (on) {
        const bool created = co_await ConfigurationPinDialog::create(this, service, pinTexts());
        if (!self) {
            co_return;
        }
        m_pinEnabled = created;
    } else {
        const bool verified = co_await ConfigurationPinDialog::verify(this, service, pinTexts());
        if (!self) {
            co_return;
        }
        bool disabled = false;
        if (verified) {
            try {
                co_await service.disable();
                disabled = true;
            } catch (...) {
                disabled = false;
            }
            if (!self) {
                co_return;
            }
            if (!disabled) {
                // The PIN may still be stored: keep the switch on rather than pretend.
                showSnack(serverErrorText());
            }
        }
        m_pinEnabled = !disabled;
    }
    m_unlocked = true;
    m_pinBusy = false;
    refresh();
}

QCoro::Task<void> ConfigScreen::changeConfigurationPin()
{
    if (!m_pinEnabled || m_pinBusy) {
        co_return;
    }
    m_pinBusy = true;
    refresh();
    QPointer<ConfigScreen> self(this);
    ConfigurationPinService service = m_pinService;
    const bool verified = co_await ConfigurationPinDialog::verify(this, service, pinTexts());
    if (!self) {
        co_return;
    }
    if (verified) {
        // Cancelling the create dialog keeps the old PIN.
        co_await ConfigurationPinDialog::create(this, service, pinTexts());
        if (!self) {
            co_return;
        }
    }
    m_pinBusy = false;
    refresh();
}

QCoro::Task<void> ConfigScreen::save()
{
    if (m_saving) {
        co_return;
    }
    QPointer<ConfigScreen> self(this);
    const SaveOutcome outcome = co_await storeRecord();
    if (!self) {
        co_return;
    }
    if (outcome == SaveOutcome::saved) {
        leave();
    }
}

void ConfigScreen::showSnack(const QString &text)
{
    SnackBar::show(this, text);
}

void ConfigScreen::leave()
{
    if (Navigator *navigator = Navigator::of(this); navigator && navigator->canPop()) {
        navigator->popRoute(this);
    }
}
