#pragma once

#include "platform/app_export.h"
#include "settings/config_screen_draft.h"
#include "settings/config_screen_texts.h"
#include "settings/configuration_pin_service.h"
#include "settings/configuration_pin_texts.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class ConfigScreenConnections;
class ConfigScreenPrinter;
class ConfigScreenSecurity;
class ConfigScreenTerminal;
class ConfigScreenUpdates;
class ConfigScreenVoice;
class QLabel;
class QPushButton;
class QStackedWidget;

// The page on which the operator edits this device's settings and switches the settings
// PIN on and off. Pushed as a full page; closes without a result after saving. The page runs
// the load, unlock, PIN and save steps; each section edits its own draft.
class APP_EXPORT ConfigScreen : public QWidget
{
    Q_OBJECT
public:
    explicit ConfigScreen(QWidget *parent = nullptr);
    ~ConfigScreen() override;

    bool isLoading() const { return m_loading; }
    bool isPinEnabled() const { return m_pinEnabled; }
    bool isUnlocked() const { return m_unlocked; }
    bool isPinBusy() const { return m_pinBusy; }
    bool isSaving() const { return m_saving; }
    // Opened from the sale: titled as the point of sale's settings, saved with a plain "Guardar".
    void setForPointOfSale(bool forSale);

    // The language chosen on the page; the page's texts follow it at once.
    QString speechLocale() const;
    void setSpeechLocale(const QString &code);

    // What the sections hold now, and whether it differs from what was loaded or last saved.
    ConfigScreenDraft draft() const;
    bool hasUnsavedChanges() const { return draft() != m_loaded; }

    static constexpr int lockedViewWidth = 380;
    static constexpr int lockIconSize = 64;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    enum class SaveOutcome { saved, notSaved };

    QCoro::Task<void> loadConfig();
    QCoro::Task<void> unlockConfiguration();
    QCoro::Task<void> setConfigurationPinEnabled(bool on);
    QCoro::Task<void> changeConfigurationPin();
    void onLifecycleStateChanged(Qt::ApplicationState state);
    QCoro::Task<void> save();
    QCoro::Task<SaveOutcome> storeRecord();
    void leave();
    void showSnack(const QString &text);

    void buildView();
    QWidget *buildLockedView();
    QWidget *buildForm();
    void applyDraft(const ConfigScreenDraft &draft);
    void applyLanguage(const QString &code);
    void retranslate();
    void refresh();
    ConfigurationPinTexts pinTexts() const;

    ConfigurationPinService m_pinService;
    ConfigScreenTexts m_texts;
    ConfigScreenDraft m_loaded;

    bool m_loadStarted = false;
    bool m_loading = true;
    bool m_pinEnabled = false;
    bool m_unlocked = false;
    bool m_pinBusy = false;
    bool m_saving = false;
    // False while the page shows defaults instead of a stored record: whatever text is
    // stored then is copied aside before it is replaced.
    bool m_recordLoaded = false;
    // The language when the page opened (none: the device's).
    std::optional<QString> m_languageInForce;
    // Why the PIN state could not be read: said on the locked view, or by the security section.
    ConfigurationPinProblem m_pinStateProblem = ConfigurationPinProblem::none;

    QStackedWidget *m_views = nullptr;
    QWidget *m_loadingView = nullptr;
    QWidget *m_lockedView = nullptr;
    QWidget *m_formView = nullptr;
    QLabel *m_lockedTitle = nullptr;
    QLabel *m_lockedHelp = nullptr;
    QLabel *m_lockedReason = nullptr;
    QPushButton *m_unlockButton = nullptr;
    QPushButton *m_backButton = nullptr;
    QPushButton *m_formBackButton = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QPushButton *m_saveButton = nullptr;
    bool m_forSale = false;

    ConfigScreenConnections *m_connections = nullptr;
    ConfigScreenPrinter *m_printer = nullptr;
    ConfigScreenVoice *m_voice = nullptr;
    ConfigScreenTerminal *m_terminal = nullptr;
    ConfigScreenSecurity *m_security = nullptr;
    ConfigScreenUpdates *m_updates = nullptr;
};
