/*
 * Shows and stores the application's settings behind an optional PIN. The first show starts
 * loadConfig, which fills the sections from the stored record, reads the PIN state and only then
 * leaves the loading view. Each section holds its own edits; draft() gathers them and applyDraft()
 * spreads them, with m_loaded as the state to compare against. The loading, PIN and saving flags
 * decide the view and the buttons through refresh(), so code that changes a flag calls it
 * afterwards. The coroutines can outlive the page and check a QPointer after waiting, before they
 * touch members.
 */
#include "settings/config_screen.h"

#include "core/settings/api_connection.h"
#include "core/settings/config_service.h"
#include "core/settings/login_credentials.h"
#include "core/texts/pos_locale_controller.h"
#include "core/texts/pos_text.h"
#include "platform/plugins/plugin.h"
#include "platform/plugins/plugin_registry.h"
#include "platform/plugins/preferences_store.h"
#include "platform/seams.h"
#include "platform/ui/kivo_icons.h"
#include "platform/ui/kivo_style.h"
#include "platform/ui/navigator.h"
#include "platform/ui/snack_bar.h"
#include "platform/ui/task_runner.h"
#include "platform/ui/wheel_guard.h"
#include "settings/config_screen_connections.h"
#include "settings/config_screen_printer.h"
#include "settings/config_screen_security.h"
#include "settings/config_screen_terminal.h"
#include "settings/config_screen_updates.h"
#include "settings/config_screen_voice.h"
#include "settings/configuration_pin_dialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Where a stored record that this page could not read is kept before it is replaced.
const QString kConfigScreenUnreadableKey = QStringLiteral("app_config.unreadable");

// Where the sign-in reaches a connection; its saved sign-in is kept under this address.
QUrl configScreenEndpoint(const ApiConfiguration &entry)
{
    return ApiConnection{entry.id, entry.description, entry.server}.uri();
}

QString configScreenDeviceCountry()
{
    const QLocale device(DeviceLocale::languageTag());
    // A tag that yields no territory gives an empty country; "pt-BR" gives "BR".
    if (device.territory() == QLocale::AnyTerritory) {
        return QString();
    }
    return QLocale::territoryToCode(device.territory());
}
} // namespace

// Remembers the configured language before the page can try out another, so that leave() can put
// it back. buildView has to come before retranslate, which writes to the labels and sections built
// there.
ConfigScreen::ConfigScreen(QWidget *parent)
    : QWidget(parent)
    , m_languageInForce(PosLocaleController::configuredCode())
{
    setObjectName(QStringLiteral("configScreen"));
    setAutoFillBackground(true);
    KivoStyle::apply(this);
    buildView();
    retranslate();
    WheelGuard::installAll(this);
    connect(&AppLifecycle::instance(), &AppLifecycle::stateChanged, this, &ConfigScreen::onLifecycleStateChanged);
}

ConfigScreen::~ConfigScreen() = default;

void ConfigScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A widget can be shown many times; the flag lets only the first show load, since a second
    // load would overwrite edits in progress.
    if (!m_loadStarted) {
        m_loadStarted = true;
        TaskRunner::run(this, loadConfig());
    }
}

void ConfigScreen::keyPressEvent(QKeyEvent *event)
{
    // Leaving without saving writes nothing; saving stays the way to keep the edits.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        leave();
        return;
    }
    // Other keys, and Escape with a modifier, go on to the normal handling.
    QWidget::keyPressEvent(event);
}

QString ConfigScreen::speechLocale() const
{
    return m_voice->draft().speechLocale;
}

// Changes the voice draft and this page's texts only. Unlike applyLanguage, it leaves the language
// of the application alone.
void ConfigScreen::setSpeechLocale(const QString &code)
{
    VoiceDraft voice = m_voice->draft();
    voice.speechLocale = code;
    m_voice->load(voice);
    m_texts = ConfigScreenTexts(code);
    retranslate();
}

ConfigScreenDraft ConfigScreen::draft() const
{
    // Starts from the loaded draft, so values that no section edits are carried through to the
    // next save.
    ConfigScreenDraft out = m_loaded;
    out.connections = m_connections->draft();
    out.printer = m_printer->draft();
    out.voice = m_voice->draft();
    out.terminal = m_terminal->draft();
    out.security = m_security->draft();
    out.updates = m_updates->draft();
    return out;
}

// Replaces the comparison state and the contents of all sections together; edits not yet saved are
// lost. The texts follow the language of the new draft.
void ConfigScreen::applyDraft(const ConfigScreenDraft &draft)
{
    m_loaded = draft;
    m_connections->load(draft.connections);
    m_printer->load(draft.printer);
    m_voice->load(draft.voice);
    m_terminal->load(draft.terminal);
    m_security->load(draft.security);
    m_updates->load(draft.updates);
    m_texts = ConfigScreenTexts(draft.voice.speechLocale);
    retranslate();
}

void ConfigScreen::applyLanguage(const QString &code)
{
    // The language applies to the whole application at once, before anything is saved.
    PosLocaleController::useConfiguredCode(code);
    // m_loaded keeps the old language on purpose of comparison: leave() sees the difference and
    // undoes the trial.
    m_texts = ConfigScreenTexts(code);
    retranslate();
}

// Works in a fixed order: record, PIN state, first view, then the slower extras. The loading view
// stays until the PIN state is known, so a protected form is not shown in between.
QCoro::Task<void> ConfigScreen::loadConfig()
{
    // The page can be closed while this waits. Each wait below is followed by a check of self, and
    // the coroutine ends there if the page is gone.
    QPointer<ConfigScreen> self(this);
    std::optional<AppConfig> record;
    try {
        record = co_await ConfigService::load();
    } catch (...) {
        // The page then starts from its defaults, as without a record.
        record.reset();
    }
    if (!self) {
        co_return;
    }
    // False both when nothing is stored and when reading failed; storeRecord later tells the two
    // apart by looking at the stored text.
    m_recordLoaded = record.has_value();
    applyDraft(ConfigScreenDraft::fromRecord(record, configScreenDeviceCountry()));

    // The copy lives in the coroutine's frame, so the service in use does not disappear with the
    // page.
    ConfigurationPinService service = m_pinService;
    // Without a keyring no PIN can be stored: the page opens and says so. A PIN that was set
    // keeps the page locked while its keyring cannot be read; the locked view says why.
    const ConfigurationPinReading reading = co_await service.readForPage();
    if (!self) {
        co_return;
    }
    const ConfigurationPinState pinState = reading.state;
    const ConfigurationPinProblem problem = reading.problem;
    // Only one of the salt and the hash: no PIN can ever match it, so the page opens
    // as without a PIN and says so; switching protection on stores a whole new PIN.
    const bool halfWritten = pinState == ConfigurationPinState::halfWritten;
    m_pinEnabled = pinState == ConfigurationPinState::set;
    // A page without a PIN counts as unlocked; with one it starts locked until unlockConfiguration
    // succeeds.
    m_unlocked = !m_pinEnabled;
    m_pinStateProblem = problem;
    // From here refresh() may choose the locked view or the form, so the PIN flags above have to
    // be set first.
    m_loading = false;
    retranslate();
    if (halfWritten) {
        showSnack(m_texts.text(QStringLiteral("pinHalfWritten")));
    }
    // With a state that could not be read, the dialog could only fail again: "Introduzir PIN"
    // tries once more when the operator asks.
    if (m_pinEnabled && problem == ConfigurationPinProblem::none) {
        // The check dialog opens by itself once the locked view has been drawn.
        QTimer::singleShot(0, this, [this] { TaskRunner::run(this, unlockConfiguration()); });
    }
    // Comes after the view has been chosen, so the page can already be used while the voices load.
    co_await m_voice->loadVoices(false);
    if (!self) {
        co_return;
    }
    // Paired printers are looked up only when the loaded settings use Bluetooth.
    if (m_printer->draft().type == PrinterType::bluetooth) {
        TaskRunner::run(m_printer, m_printer->loadPairedPrinters());
    }
}

QCoro::Task<void> ConfigScreen::unlockConfiguration()
{
    // The timer and the button can both lead here, so a call that finds the page already open does
    // nothing.
    if (!m_pinEnabled || m_unlocked) {
        co_return;
    }
    QPointer<ConfigScreen> self(this);
    const bool ok = co_await ConfigurationPinDialog::verify(this, m_pinService, pinTexts());
    if (!self) {
        co_return;
    }
    // A cancelled or failed check changes nothing: the locked view stays and its button can be
    // used again.
    if (ok) {
        m_unlocked = true;
        m_pinStateProblem = ConfigurationPinProblem::none; // the keyring answered
        refresh();
    }
}

void ConfigScreen::onLifecycleStateChanged(Qt::ApplicationState state)
{
    // Mere loss of focus does not lock; leaving the screen for the background does.
    if (state != Qt::ApplicationHidden && state != Qt::ApplicationSuspended) {
        return;
    }
    // During loading the PIN state is not known yet, so nothing is locked. Locking merely switches
    // the view: the sections keep their unsaved edits and show them again after the PIN.
    if (m_pinEnabled && !m_loading && m_unlocked) {
        m_unlocked = false;
        refresh();
    }
}

QCoro::Task<void> ConfigScreen::setConfigurationPinEnabled(bool on)
{
    // This flag is shared with changeConfigurationPin, so two PIN dialogs are not run side by side
    // from these paths.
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
        // Protection is on only if the dialog really created a PIN; after a cancel, refresh()
        // shows it as off.
        m_pinEnabled = created;
    } else {
        const bool verified = co_await ConfigurationPinDialog::verify(this, service, pinTexts());
        if (!self) {
            co_return;
        }
        // Becomes true only when the PIN was verified and its removal went through. A cancelled
        // check or a failed removal both leave protection on.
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
                showSnack(m_texts.serverError());
            }
        }
        // Follows the outcome, not the requested value of the switch.
        m_pinEnabled = !disabled;
    }
    m_unlocked = true;
    m_pinBusy = false;
    refresh();
}

// Asks for the old PIN, then for the new one. m_pinEnabled is left as it is, since a PIN exists
// before and after whichever step is cancelled.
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
    // Reached after a refused check as well, so the security section does not stay busy.
    m_pinBusy = false;
    refresh();
}

QCoro::Task<void> ConfigScreen::save()
{
    // A second press ends here. QCoro tasks run at once up to their first wait, and storeRecord
    // raises m_saving before that point.
    if (m_saving) {
        co_return;
    }
    QPointer<ConfigScreen> self(this);
    const SaveOutcome outcome = co_await storeRecord();
    if (!self) {
        co_return;
    }
    // If storing fails the page stays open with its edits and the message that storeRecord showed.
    if (outcome == SaveOutcome::saved) {
        leave();
    }
}

// Checks the fields, stores the record, then clears sign-ins no longer needed. Nothing is written
// before the checks pass, and nothing is forgotten before the record is stored.
QCoro::Task<ConfigScreen::SaveOutcome> ConfigScreen::storeRecord()
{
    if (QWidget *field = m_connections->showProblems()) {
        // The first message in view, its field ready for typing.
        if (auto *scroll = qobject_cast<QScrollArea *>(m_formView)) {
            // Keeps 120 pixels of vertical margin, so what stands around the field is seen too.
            scroll->ensureWidgetVisible(field, 0, 120);
        }
        field->setFocus(Qt::OtherFocusReason);
        co_return SaveOutcome::notSaved;
    }
    // A fixed copy of the edits: what is stored and what later becomes m_loaded are the same,
    // whatever changes on the page during the waits.
    const ConfigScreenDraft edited = draft();
    const AppConfig record = edited.toRecord();
    if (!record.isComplete()) {
        showSnack(m_texts.text(QStringLiteral("requiredConfig")));
        co_return SaveOutcome::notSaved;
    }
    // Connections are compared by address, not by id or description, so renaming one keeps its
    // sign-in. If two entries share an address and one is deleted, the address is still in use and
    // is not listed.
    QList<QUrl> forgottenEndpoints;
    for (const ApiConfiguration &before : m_loaded.connections.apis) {
        const bool kept = std::any_of(record.apiConfigurations.cbegin(), record.apiConfigurations.cend(),
                                      [&](const ApiConfiguration &after) { return configScreenEndpoint(after) == configScreenEndpoint(before); });
        if (!kept && !forgottenEndpoints.contains(configScreenEndpoint(before))) {
            forgottenEndpoints.append(configScreenEndpoint(before));
        }
    }
    m_saving = true;
    refresh();
    // From here to the check of self further down, the steps after a wait use locals and touch the
    // page only if it still exists, so closing it does not break off the storing.
    QPointer<ConfigScreen> self(this);
    const bool recordLoaded = m_recordLoaded;
    bool keptUnreadable = false;
    try {
        if (!recordLoaded) {
            // The page started from defaults: a stored text it could not read is kept aside
            // rather than silently replaced.
            const std::optional<QString> stored = co_await plugin<PreferencesStore>().getString(ConfigService::preferencesKey);
            if (stored && !stored->trimmed().isEmpty()) {
                // Has to come before the save, which replaces the stored text. If this write
                // fails, the exception skips the save and the old text stays where it was.
                co_await plugin<PreferencesStore>().setString(kConfigScreenUnreadableKey, *stored);
                keptUnreadable = true;
            }
        }
        co_await ConfigService::save(record);
    } catch (...) {
        if (self) {
            // Nothing is lost: the page keeps every edit and the operator can try again.
            m_saving = false;
            refresh();
            showSnack(m_texts.text(QStringLiteral("storeFailed")));
        }
        co_return SaveOutcome::notSaved;
    }
    // Applied after the save has succeeded; a failed save leaves the language choice as it was.
    PosLocaleController::useConfiguredCode(record.speechLocale);
    // A deleted connection's saved sign-in goes with it, unless a kept one reaches the same place.
    for (const QUrl &endpoint : forgottenEndpoints) {
        try {
            // A failure for one address is swallowed, so the remaining ones are still tried and
            // the save still counts as done.
            co_await LoginCredentials::remove(endpoint);
        } catch (...) {
            // No keyring: nothing was remembered there either.
        }
    }
    if (!self) {
        co_return SaveOutcome::notSaved;
    }
    m_saving = false;
    // There is a readable record now, so another save does not set it aside as unreadable.
    m_recordLoaded = true;
    // Makes the saved state the new comparison. Without it, leave() would take the saved language
    // for a trial and switch back.
    m_loaded = edited;
    refresh();
    if (keptUnreadable) {
        // Shown over the window, so it stays after the page closes.
        showSnack(m_texts.text(QStringLiteral("keptUnreadable")));
    }
    co_return SaveOutcome::saved;
}

void ConfigScreen::showSnack(const QString &text)
{
    SnackBar::show(this, text);
}

void ConfigScreen::leave()
{
    Navigator *navigator = Navigator::of(this);
    // With nothing to go back to, the call has no effect and a language being tried out stays.
    if (!navigator || !navigator->canPop()) {
        return;
    }
    // A language is tried out live; leaving without saving it puts back the one in force before.
    if (!m_loading && speechLocale() != m_loaded.voice.speechLocale) {
        // An empty value means no language was configured when the page opened, so the application
        // goes back to following the device.
        if (m_languageInForce) {
            PosLocaleController::useConfiguredCode(m_languageInForce);
        } else {
            PosLocaleController::followDevice();
        }
    }
    // The screen may sit inside a host page (the point of sale's settings page): pop that route.
    const QList<QWidget *> routes = navigator->routes();
    // Climbs from this page through its parents to the first widget that is a route. A page shown
    // directly matches at once; one inside a host page closes the host.
    for (QWidget *widget = this; widget; widget = widget->parentWidget()) {
        if (routes.contains(widget)) {
            navigator->popRoute(widget);
            return;
        }
    }
}

ConfigurationPinTexts ConfigScreen::pinTexts() const
{
    QPointer<const ConfigScreen> self(this);
    // The text getter may be called after the page is gone; it then returns the key itself and
    // does not reach into a destroyed object.
    return ConfigurationPinTexts{[self](const QString &key) { return self ? self->m_texts.text(key) : key; },
                                 PosText::fromCode(m_texts.code()), m_texts.ui(QStringLiteral("cancel"))};
}

// Builds all three views once and stacks them; refresh() later picks the one to show. Their texts
// are left empty for retranslate().
void ConfigScreen::buildView()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_views = new QStackedWidget(this);
    layout->addWidget(m_views);

    m_loadingView = new QWidget(m_views);
    auto *loadingLayout = new QVBoxLayout(m_loadingView);
    auto *indicator = new QProgressBar(m_loadingView);
    indicator->setObjectName(QStringLiteral("loadingIndicator"));
    // An empty range makes the bar run as a busy sign, without a percentage.
    indicator->setRange(0, 0);
    indicator->setTextVisible(false);
    indicator->setMaximumWidth(160);
    loadingLayout->addWidget(indicator, 0, Qt::AlignCenter);
    m_views->addWidget(m_loadingView);

    m_lockedView = buildLockedView();
    m_views->addWidget(m_lockedView);
    m_formView = buildForm();
    m_views->addWidget(m_formView);
}

// Builds the locked view: a narrow box held in the middle by equal stretches above and below.
// Texts and the visibility of the reason and the back button are set by retranslate() and
// refresh().
QWidget *ConfigScreen::buildLockedView()
{
    auto *view = new QWidget(m_views);
    view->setObjectName(QStringLiteral("lockedView"));
    auto *outer = new QVBoxLayout(view);
    auto *box = new QWidget(view);
    box->setFixedWidth(lockedViewWidth);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(KivoStyle::spaceM);

    auto *icon = new QLabel(box);
    icon->setObjectName(QStringLiteral("lockedIcon"));
    icon->setPixmap(KivoIcons::lock(KivoStyle::primary()).pixmap(lockIconSize, lockIconSize));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    column->addSpacing(KivoStyle::spaceS);
    m_lockedTitle = new QLabel(box);
    m_lockedTitle->setObjectName(QStringLiteral("lockedTitle"));
    m_lockedTitle->setAlignment(Qt::AlignCenter);
    m_lockedTitle->setWordWrap(true);
    KivoStyle::setKind(m_lockedTitle, KivoStyle::Kind::title);
    column->addWidget(m_lockedTitle);
    m_lockedHelp = new QLabel(box);
    m_lockedHelp->setAlignment(Qt::AlignCenter);
    m_lockedHelp->setWordWrap(true);
    KivoStyle::setKind(m_lockedHelp, KivoStyle::Kind::help);
    column->addWidget(m_lockedHelp);
    m_lockedReason = new QLabel(box);
    m_lockedReason->setObjectName(QStringLiteral("lockedReason"));
    m_lockedReason->setAlignment(Qt::AlignCenter);
    m_lockedReason->setWordWrap(true);
    KivoStyle::setKind(m_lockedReason, KivoStyle::Kind::errorText);
    // Hidden until refresh() finds a PIN problem to explain.
    m_lockedReason->hide();
    column->addWidget(m_lockedReason);
    column->addSpacing(KivoStyle::spaceS);

    m_unlockButton = new QPushButton(box);
    m_unlockButton->setObjectName(QStringLiteral("unlockButton"));
    m_unlockButton->setIcon(KivoIcons::dialPad(KivoStyle::onPrimary()));
    m_unlockButton->setIconSize(QSize(20, 20));
    m_unlockButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    KivoStyle::setKind(m_unlockButton, KivoStyle::Kind::filledButton);
    KivoStyle::setLarge(m_unlockButton);
    column->addWidget(m_unlockButton);
    // Goes through the same coroutine as the dialog that opens by itself, so both ways in follow
    // the same rules.
    connect(m_unlockButton, &QPushButton::clicked, this, [this] { TaskRunner::run(this, unlockConfiguration()); });

    m_backButton = new QPushButton(box);
    m_backButton->setObjectName(QStringLiteral("lockedBackButton"));
    m_backButton->setIcon(KivoIcons::back(KivoStyle::primary()));
    KivoStyle::setKind(m_backButton, KivoStyle::Kind::textButton);
    column->addWidget(m_backButton, 0, Qt::AlignCenter);
    connect(m_backButton, &QPushButton::clicked, this, &ConfigScreen::leave);

    outer->addStretch();
    outer->addWidget(box, 0, Qt::AlignHCenter);
    outer->addStretch();
    return view;
}

// Builds the scrolling form. A column of at most 840 pixels holds the sections in the order they
// appear, followed by the save button.
QWidget *ConfigScreen::buildForm()
{
    auto *scroll = new QScrollArea(m_views);
    scroll->setObjectName(QStringLiteral("settingsForm"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    // Created without a parent; scroll takes ownership in setWidget below.
    auto *canvas = new QWidget;
    auto *centre = new QHBoxLayout(canvas);
    centre->setContentsMargins(KivoStyle::spaceXl, KivoStyle::spaceL, KivoStyle::spaceXl, KivoStyle::spaceXl);
    auto *columnWidget = new QWidget(canvas);
    columnWidget->setMaximumWidth(840);
    auto *column = new QVBoxLayout(columnWidget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(KivoStyle::spaceL);
    centre->addWidget(columnWidget);

    m_formBackButton = new QPushButton(columnWidget);
    m_formBackButton->setObjectName(QStringLiteral("formBackButton"));
    m_formBackButton->setIcon(KivoIcons::back(KivoStyle::primary()));
    KivoStyle::setKind(m_formBackButton, KivoStyle::Kind::textButton);
    column->addWidget(m_formBackButton, 0, Qt::AlignLeft);
    connect(m_formBackButton, &QPushButton::clicked, this, &ConfigScreen::leave);

    m_title = new QLabel(columnWidget);
    m_title->setObjectName(QStringLiteral("formTitle"));
    KivoStyle::setKind(m_title, KivoStyle::Kind::title);
    column->addWidget(m_title);
    m_subtitle = new QLabel(columnWidget);
    m_subtitle->setWordWrap(true);
    KivoStyle::setKind(m_subtitle, KivoStyle::Kind::help);
    column->addWidget(m_subtitle);
    column->addSpacing(KivoStyle::spaceS);

    m_connections = new ConfigScreenConnections(columnWidget);
    m_printer = new ConfigScreenPrinter(columnWidget);
    m_voice = new ConfigScreenVoice(columnWidget);
    m_terminal = new ConfigScreenTerminal(columnWidget);
    m_security = new ConfigScreenSecurity(columnWidget);
    m_updates = new ConfigScreenUpdates(columnWidget);
    // The element type is spelled out because the sections are of different classes and a bare
    // list has no common type to deduce.
    for (QWidget *section : std::initializer_list<QWidget *>{m_connections, m_printer, m_voice, m_terminal, m_security, m_updates}) {
        column->addWidget(section);
    }
    // Sections do not change the page's state themselves: they send signals, and the page applies
    // the language or runs the PIN dialogs.
    connect(m_voice, &ConfigScreenVoice::languageChosen, this, &ConfigScreen::applyLanguage);
    connect(m_security, &ConfigScreenSecurity::pinSwitchRequested, this,
            [this](bool on) { TaskRunner::run(this, setConfigurationPinEnabled(on)); });
    connect(m_security, &ConfigScreenSecurity::changePinRequested, this,
            [this] { TaskRunner::run(this, changeConfigurationPin()); });

    m_saveButton = new QPushButton(columnWidget);
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    KivoStyle::setKind(m_saveButton, KivoStyle::Kind::filledButton);
    KivoStyle::setLarge(m_saveButton);
    column->addWidget(m_saveButton);
    connect(m_saveButton, &QPushButton::clicked, this, [this] { TaskRunner::run(this, save()); });
    column->addStretch();

    scroll->setWidget(canvas);
    // The page's background shows through (setWidget turns filling on).
    canvas->setAutoFillBackground(false);
    return scroll;
}

void ConfigScreen::setForPointOfSale(bool forSale)
{
    // Affects the title and the label of the save button, both of which retranslate() renews.
    m_forSale = forSale;
    retranslate();
}

// Writes the texts in the current language into all three views, hidden ones included, so a later
// change of view needs no new texts. Ends in refresh(), which sets the save label because that
// depends on m_saving.
void ConfigScreen::retranslate()
{
    m_lockedTitle->setText(m_texts.text(QStringLiteral("settingsLocked")));
    m_lockedHelp->setText(m_texts.text(QStringLiteral("enterPinHelp")));
    // Without a PIN problem the reason is empty, and refresh() hides its label.
    m_lockedReason->setText(m_pinStateProblem == ConfigurationPinProblem::noKeyring ? m_texts.text(QStringLiteral("pinKeyringUnavailable"))
                            : m_pinStateProblem == ConfigurationPinProblem::refused ? m_texts.text(QStringLiteral("pinStateUnreadable"))
                                                                                    : QString());
    m_unlockButton->setText(m_texts.text(QStringLiteral("unlockSettings")));
    m_backButton->setText(m_texts.ui(QStringLiteral("back")));
    m_formBackButton->setText(m_texts.ui(QStringLiteral("back")));
    m_title->setText(m_texts.text(m_forSale ? QStringLiteral("posTitle") : QStringLiteral("title")));
    m_subtitle->setText(m_texts.text(QStringLiteral("subtitle")));
    for (ConfigScreenSection *section : std::initializer_list<ConfigScreenSection *>{
             m_connections, m_printer, m_voice, m_terminal, m_security, m_updates}) {
        section->retranslate(m_texts);
    }
    refresh();
}

// Derives views, buttons and switches from the flags alone and starts no work, so it can be called
// after any change. It needs the widgets from buildView.
void ConfigScreen::refresh()
{
    // Loading is tested first because the PIN flags mean nothing until loadConfig has set them.
    if (m_loading) {
        m_views->setCurrentWidget(m_loadingView);
    } else if (m_pinEnabled && !m_unlocked) {
        m_views->setCurrentWidget(m_lockedView);
    } else {
        m_views->setCurrentWidget(m_formView);
    }
    Navigator *navigator = Navigator::of(this);
    // The same condition as in leave(), so no back button is offered where it would do nothing.
    m_backButton->setVisible(navigator && navigator->canPop());
    m_formBackButton->setVisible(navigator && navigator->canPop());
    m_lockedReason->setVisible(m_pinStateProblem != ConfigurationPinProblem::none);
    // Open without a readable keyring: protection cannot be switched on, a PIN is never kept in clear.
    m_security->showPinState(m_pinEnabled, m_pinBusy, !m_pinEnabled && m_pinStateProblem != ConfigurationPinProblem::none);
    // Saving comes before the other labels: during a save both kinds of page show the progress
    // text.
    m_saveButton->setText(m_saving   ? m_texts.text(QStringLiteral("saving"))
                          : m_forSale ? m_texts.ui(QStringLiteral("save"))
                                      : m_texts.text(QStringLiteral("saveEnter")));
    // The disabled button shows that a save is running; save() has its own guard against a second
    // start.
    m_saveButton->setEnabled(!m_saving);
}
