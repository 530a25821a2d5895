#pragma once

#include "platform/app_export.h"
#include "pos/screen/config/configuration_pin_texts.h"
#include "pos/services/configuration_pin_service.h"

#include <QCoroTask>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// The page on which the operator edits this device's settings and switches the settings
// PIN on and off. Pushed as a full page; closes without a result after saving.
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

    // The language chosen on the page; the page's texts follow it at once.
    QString speechLocale() const { return m_speechLocale; }
    void setSpeechLocale(const QString &code);

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Loading, locking and the PIN.
    QCoro::Task<void> loadConfig();
    QCoro::Task<void> unlockConfiguration();
    QCoro::Task<void> setConfigurationPinEnabled(bool on);
    QCoro::Task<void> changeConfigurationPin();
    void onLifecycleStateChanged(Qt::ApplicationState state);
    QCoro::Task<void> save();

    // The settings record (config_screen_record.cpp).
    enum class SaveOutcome { saved, notSaved };
    QCoro::Task<void> loadRecord();
    QCoro::Task<SaveOutcome> storeRecord();
    void showSnack(const QString &text);
    void leave();

    // Building and refreshing the view (config_screen_view.cpp).
    void buildView();
    QWidget *buildLockedView();
    QWidget *buildForm();
    QWidget *section(const QString &objectName, QLabel **heading);
    void buildTerminalSection(QVBoxLayout *column);
    void buildSecuritySection(QVBoxLayout *column);
    void buildUpdatesSection(QVBoxLayout *column);
    void retranslate();
    void refresh();

    // Texts in the page's own language (config_screen_texts.cpp).
    QString text(const QString &key) const;
    QString serverErrorText() const;
    ConfigurationPinTexts pinTexts() const;

    ConfigurationPinService m_pinService;

    bool m_loadStarted = false;
    bool m_loading = true;
    bool m_pinEnabled = false;
    bool m_unlocked = false;
    bool m_pinBusy = false;
    bool m_saving = false;

    QString m_speechLocale = QStringLiteral("pt-PT");
    QString m_terminal = QStringLiteral("restaurante");
    bool m_showUpdates = true;
    bool m_allowBiometricLogin = true;
    QString m_biometricLoginMode = QStringLiteral("button");

    QStackedWidget *m_views = nullptr;
    QWidget *m_loadingView = nullptr;
    QWidget *m_lockedView = nullptr;
    QWidget *m_formView = nullptr;

    QLabel *m_lockedTitle = nullptr;
    QLabel *m_lockedHelp = nullptr;
    QPushButton *m_unlockButton = nullptr;
    QPushButton *m_backButton = nullptr;

    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QLabel *m_connectionsHeading = nullptr;
    QLabel *m_printerHeading = nullptr;
    QLabel *m_voiceAiHeading = nullptr;
    QLabel *m_terminalHeading = nullptr;
    QLabel *m_terminalLabel = nullptr;
    QComboBox *m_terminalBox = nullptr;
    QLabel *m_securityHeading = nullptr;
    QCheckBox *m_biometricSwitch = nullptr;
    QLabel *m_biometricHelp = nullptr;
    QWidget *m_biometricModeRow = nullptr;
    QLabel *m_biometricModeLabel = nullptr;
    QComboBox *m_biometricModeBox = nullptr;
    QCheckBox *m_protectSwitch = nullptr;
    QLabel *m_protectHelp = nullptr;
    QPushButton *m_changePinButton = nullptr;
    QLabel *m_updatesHeading = nullptr;
    QCheckBox *m_updatesSwitch = nullptr;
    QLabel *m_updatesHelp = nullptr;
    QPushButton *m_saveButton = nullptr;
};
