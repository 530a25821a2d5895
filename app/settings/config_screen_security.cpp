/*
 * Edits the biometric sign-in settings and shows the state of the settings PIN. The two halves
 * work differently: biometric changes go straight into the draft and emit edited(), while PIN
 * clicks only emit requests and leave the draft alone. The PIN flags come in through
 * showPinState(), separately from load(), and refresh() draws both halves from the stored members.
 * Either call can therefore come first or be repeated without disturbing the other half.
 */
#include "settings/config_screen_security.h"

#include "platform/ui/kivo_icons.h"
#include "platform/ui/kivo_style.h"
#include "platform/ui/toggle_switch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Ties a sign-in mode to the key of its text.
struct ConfigBiometricChoice
{
    const char *key;
    BiometricLoginMode value;
};

// The order here is the order of the items in the mode box. Both the choice handler and
// retranslate() use an item's index to look up this table, so the box must be filled from it and
// not be sorted or extended elsewhere.
const ConfigBiometricChoice kConfigBiometricModes[] = {
    {"biometricAutomatic", BiometricLoginMode::automatic},
    {"biometricButton", BiometricLoginMode::button},
};
} // namespace

ConfigScreenSecurity::ConfigScreenSecurity(QWidget *parent)
    : ConfigScreenSection(QStringLiteral("securitySection"), parent)
{
    QVBoxLayout *layout = body();
    m_biometricSwitch = new ToggleSwitch(this);
    m_biometricSwitch->setObjectName(QStringLiteral("biometricLoginSwitch"));
    layout->addWidget(m_biometricSwitch);
    m_biometricHelp = helpLabel();
    layout->addWidget(m_biometricHelp);
    // clicked comes only from the operator, whereas toggled would also fire when refresh() sets
    // the switch.
    connect(m_biometricSwitch, &QCheckBox::clicked, this, [this](bool on) {
        m_draft.allowBiometricLogin = on;
        // Shows or hides the mode row to match. The chosen mode stays in the draft while hidden
        // and is back when the switch is turned on again.
        refresh();
        Q_EMIT edited();
    });

    m_biometricModeRow = new QWidget(this);
    auto *modeLayout = new QHBoxLayout(m_biometricModeRow);
    modeLayout->setContentsMargins(0, 0, 0, 0);
    auto *fingerprint = new QLabel(m_biometricModeRow);
    fingerprint->setPixmap(KivoIcons::fingerprint(KivoStyle::onSurfaceVariant()).pixmap(24, 24));
    modeLayout->addWidget(fingerprint);
    m_biometricModeLabel = new QLabel(m_biometricModeRow);
    modeLayout->addWidget(m_biometricModeLabel);
    m_biometricModeBox = new QComboBox(m_biometricModeRow);
    m_biometricModeBox->setObjectName(QStringLiteral("biometricModeSelector"));
    for (const ConfigBiometricChoice &choice : kConfigBiometricModes) {
        // Items start without text, which retranslate() supplies. The enum name is kept as item
        // data so that refresh() can find the item whatever the language.
        m_biometricModeBox->addItem(QString(), enumName(choice.value));
    }
    modeLayout->addWidget(m_biometricModeBox, 1);
    layout->addWidget(m_biometricModeRow);
    connect(m_biometricModeBox, &QComboBox::activated, this, [this](int index) {
        m_draft.biometricLoginMode = kConfigBiometricModes[index].value;
        Q_EMIT edited();
    });

    auto *divider = new QFrame(this);
    KivoStyle::setKind(divider, KivoStyle::Kind::divider);
    layout->addWidget(divider);

    m_protectSwitch = new ToggleSwitch(this);
    m_protectSwitch->setObjectName(QStringLiteral("protectSettingsSwitch"));
    layout->addWidget(m_protectSwitch);
    m_protectHelp = helpLabel();
    layout->addWidget(m_protectHelp);
    m_noKeyringText = helpLabel();
    m_noKeyringText->setObjectName(QStringLiteral("pinNeedsKeyring"));
    layout->addWidget(m_noKeyringText);
    // By the time this runs, the click has already flipped the switch. With the PIN off, a click
    // passes true, refresh() puts the switch back to off, and the request for true goes out; the
    // switch turns on only once showPinState() reports the PIN as enabled.
    connect(m_protectSwitch, &QCheckBox::clicked, this, [this](bool on) {
        // The switch shows the stored state; the dialogs decide whether it changes.
        refresh();
        Q_EMIT pinSwitchRequested(on);
    });

    m_changePinButton = new QPushButton(this);
    m_changePinButton->setObjectName(QStringLiteral("changePinButton"));
    m_changePinButton->setIcon(KivoIcons::password(KivoStyle::primary()));
    KivoStyle::setKind(m_changePinButton, KivoStyle::Kind::outlinedButton);
    layout->addWidget(m_changePinButton, 0, Qt::AlignLeft);
    connect(m_changePinButton, &QPushButton::clicked, this, &ConfigScreenSecurity::changePinRequested);
}

void ConfigScreenSecurity::load(const SecurityDraft &draft)
{
    m_draft = draft;
    refresh();
}

// Replaces all three flags together, so a caller has to pass the full state each time; leaving out
// the last argument means there is a keyring.
void ConfigScreenSecurity::showPinState(bool enabled, bool busy, bool noKeyring)
{
    m_pinEnabled = enabled;
    m_pinBusy = busy;
    m_noKeyring = noKeyring;
    refresh();
}

void ConfigScreenSecurity::retranslate(const ConfigScreenTexts &texts)
{
    setHeading(texts.text(QStringLiteral("security")));
    m_biometricSwitch->setText(texts.text(QStringLiteral("biometricLogin")));
    m_biometricHelp->setText(texts.text(QStringLiteral("biometricLoginHelp")));
    m_biometricModeLabel->setText(texts.text(QStringLiteral("biometricMode")));
    for (int i = 0; i < m_biometricModeBox->count(); ++i) {
        m_biometricModeBox->setItemText(i, texts.text(QString::fromLatin1(kConfigBiometricModes[i].key)));
    }
    m_protectSwitch->setText(texts.text(QStringLiteral("protectSettings")));
    m_protectHelp->setText(texts.text(QStringLiteral("protectSettingsHelp")));
    m_noKeyringText->setText(texts.text(QStringLiteral("pinNeedsKeyring")));
    m_changePinButton->setText(texts.text(QStringLiteral("changePin")));
}

void ConfigScreenSecurity::refresh()
{
    m_biometricSwitch->setChecked(m_draft.allowBiometricLogin);
    m_biometricModeRow->setVisible(m_draft.allowBiometricLogin);
    // Matches by the enum name stored with each item, and changes the box without emitting
    // signals.
    select(m_biometricModeBox, enumName(m_draft.biometricLoginMode));
    m_protectSwitch->setChecked(m_pinEnabled);
    // While a PIN operation is running, the switch and the change button are both greyed but keep
    // showing the current state. A missing keyring also locks the switch.
    m_protectSwitch->setEnabled(!m_pinBusy && !m_noKeyring);
    m_noKeyringText->setVisible(m_noKeyring);
    m_changePinButton->setVisible(m_pinEnabled);
    m_changePinButton->setEnabled(!m_pinBusy);
}
