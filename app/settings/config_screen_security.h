#pragma once

#include "core/settings/app_config_enums.h"
#include "platform/app_export.h"
#include "settings/config_screen_section.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

struct APP_EXPORT SecurityDraft
{
    bool allowBiometricLogin = true;
    BiometricLoginMode biometricLoginMode = BiometricLoginMode::button;
    bool operator==(const SecurityDraft &) const = default;
};

// Biometric sign-in and the settings PIN. The PIN is not part of the draft: its dialogs store
// it at once, so the section only shows the page's PIN state and asks for changes.
class APP_EXPORT ConfigScreenSecurity : public ConfigScreenSection
{
    Q_OBJECT
public:
    explicit ConfigScreenSecurity(QWidget *parent = nullptr);

    void load(const SecurityDraft &draft); // fills the widgets, emits nothing
    SecurityDraft draft() const { return m_draft; }
    // `noKeyring`: no keyring to keep a PIN in; the switch is off and says why.
    void showPinState(bool enabled, bool busy, bool noKeyring = false);

    void retranslate(const ConfigScreenTexts &texts) override;

Q_SIGNALS:
    // The operator asked to switch the PIN on or off; the switch shows the stored state.
    void pinSwitchRequested(bool on);
    void changePinRequested();

private:
    void refresh();

    SecurityDraft m_draft;
    bool m_pinEnabled = false;
    bool m_pinBusy = false;
    bool m_noKeyring = false;

    QCheckBox *m_biometricSwitch = nullptr;
    QLabel *m_biometricHelp = nullptr;
    QWidget *m_biometricModeRow = nullptr;
    QLabel *m_biometricModeLabel = nullptr;
    QComboBox *m_biometricModeBox = nullptr;
    QCheckBox *m_protectSwitch = nullptr;
    QLabel *m_protectHelp = nullptr;
    QLabel *m_noKeyringText = nullptr;
    QPushButton *m_changePinButton = nullptr;
};
