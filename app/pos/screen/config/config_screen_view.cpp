/*
 * Builds the configuration page and keeps its widgets in step with its fields. buildView creates a
 * stack of three views, for loading, locked and form, and the form gathers the sections, some of
 * which are built in other files. Widgets are mostly created without text: retranslate fills in
 * the words for the chosen language and ends in refresh, which picks the view and redraws the
 * state. User actions change fields or start coroutines through TaskRunner. buildView must come
 * first, since retranslate and refresh use its widgets unchecked.
 */
#include "pos/screen/config/config_screen.h"

#include "platform/ui/navigator.h"
#include "platform/ui/task_runner.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace {
// Ties the text key of a combo box item to the value name stored as its data. The key is used for
// the visible words and the value for the page's field.
struct ConfigScreenChoice
{
    const char *key;
    const char *value;
};

// The terminal kinds in the order the selector offers them, stored by value name.
const ConfigScreenChoice kConfigScreenTerminals[] = {
    {"terminal0", "mesaZero"}, {"terminal1", "restaurante"}, {"terminal2", "restaurante2"},
    {"terminal3", "balcao"},   {"terminal4", "varejo"},
};
// Row i describes item i of the box: buildSecuritySection adds the items in this order and
// retranslate names them by the same index. The value has to be a name that enumFromName knows, or
// buildRecord falls back to the button mode.
const ConfigScreenChoice kConfigScreenBiometricModes[] = {
    {"biometricAutomatic", "automatic"},
    {"biometricButton", "button"},
};

QLabel *configScreenHelpLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: palette(dark);"));
    return label;
}

// Shows the item whose data equals the value. An unknown value gives -1 and clears the choice, so
// a stored name that the box does not offer is not shown as some other item.
void configScreenSelect(QComboBox *box, const QString &value)
{
    const int index = box->findData(value);
    if (index != box->currentIndex()) {
        const QSignalBlocker blocker(box);
        box->setCurrentIndex(index);
    }
}
} // namespace

// The stack is created before the views because buildLockedView and buildForm use it as their
// parent. The loading view goes in first, and a stacked widget shows its first page until told
// otherwise.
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
    // Equal limits of 0 make this a busy indicator without a percentage.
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

// Builds the view that refresh shows while a PIN is set and the page has not been unlocked. Its
// words come later from retranslate. Stretches above and below keep the box, at most 380 wide, in
// the middle.
QWidget *ConfigScreen::buildLockedView()
{
    auto *view = new QWidget(m_views);
    view->setObjectName(QStringLiteral("lockedView"));
    auto *outer = new QVBoxLayout(view);
    auto *box = new QWidget(view);
    box->setMaximumWidth(380);
    auto *column = new QVBoxLayout(box);
    column->setSpacing(12);

    auto *icon = new QLabel(box);
    icon->setPixmap(style()->standardIcon(QStyle::SP_VistaShield).pixmap(72, 72));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    m_lockedTitle = new QLabel(box);
    m_lockedTitle->setObjectName(QStringLiteral("lockedTitle"));
    m_lockedTitle->setAlignment(Qt::AlignCenter);
    QFont titleFont = m_lockedTitle->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    titleFont.setBold(true);
    m_lockedTitle->setFont(titleFont);
    column->addWidget(m_lockedTitle);
    m_lockedHelp = new QLabel(box);
    m_lockedHelp->setAlignment(Qt::AlignCenter);
    m_lockedHelp->setWordWrap(true);
    column->addWidget(m_lockedHelp);

    m_unlockButton = new QPushButton(box);
    m_unlockButton->setObjectName(QStringLiteral("unlockButton"));
    m_unlockButton->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    m_unlockButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addWidget(m_unlockButton);
    // Unlocking is a coroutine, so it is handed to TaskRunner together with the page instead of
    // being called directly from the click.
    connect(m_unlockButton, &QPushButton::clicked, this, [this] { TaskRunner::run(this, unlockConfiguration()); });

    m_backButton = new QPushButton(box);
    m_backButton->setObjectName(QStringLiteral("lockedBackButton"));
    m_backButton->setFlat(true);
    m_backButton->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    column->addWidget(m_backButton, 0, Qt::AlignCenter);
    connect(m_backButton, &QPushButton::clicked, this, &ConfigScreen::leave);

    outer->addStretch();
    outer->addWidget(box, 0, Qt::AlignHCenter);
    outer->addStretch();
    return view;
}

// Creates an empty card and hands back its heading through the second argument, so that
// retranslate can set the words. The frame has no parent yet; adding it to a column layout gives
// it one. The methods that fill the card cast its layout to QVBoxLayout, so that type must stay.
QWidget *ConfigScreen::section(const QString &objectName, QLabel **heading)
{
    auto *box = new QFrame;
    box->setObjectName(objectName);
    // Naming the object in the style rule limits it to this frame. QLabel derives from QFrame, so
    // a rule for QFrame alone would also put a border around the labels inside.
    box->setStyleSheet(QStringLiteral("QFrame#%1 { background: white; border: 1px solid #d9dee3;"
                                      " border-radius: 12px; }")
                           .arg(objectName));
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(16, 14, 16, 16);
    layout->setSpacing(10);
    *heading = new QLabel(box);
    QFont font = (*heading)->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.15);
    (*heading)->setFont(font);
    layout->addWidget(*heading);
    return box;
}

// Builds the scrolling form. The canvas fills the scroll area and holds a column at most 840 wide.
// The order in which sections are added is the order on the page.
QWidget *ConfigScreen::buildForm()
{
    auto *scroll = new QScrollArea(m_views);
    scroll->setObjectName(QStringLiteral("settingsForm"));
    // Lets the canvas follow the width of the visible area; without it the canvas would keep its
    // own preferred size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *canvas = new QWidget;
    auto *centre = new QHBoxLayout(canvas);
    auto *columnWidget = new QWidget(canvas);
    columnWidget->setMaximumWidth(840);
    auto *column = new QVBoxLayout(columnWidget);
    column->setSpacing(16);
    centre->addWidget(columnWidget);

    m_title = new QLabel(columnWidget);
    m_title->setObjectName(QStringLiteral("formTitle"));
    QFont titleFont = m_title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    column->addWidget(m_title);
    m_subtitle = configScreenHelpLabel(columnWidget);
    column->addWidget(m_subtitle);

    // section sets the heading pointer and the card's layout, so it has to run before the method
    // that fills the card. The printer and voice sections follow the same order.
    QWidget *connections = section(QStringLiteral("connectionsSection"), &m_connectionsHeading);
    buildConnectionsSection(connections);
    column->addWidget(connections);
    QWidget *printer = section(QStringLiteral("printerSection"), &m_printerHeading);
    buildPrinterSection(printer);
    column->addWidget(printer);
    QWidget *voice = section(QStringLiteral("voiceAiSection"), &m_voiceAiHeading);
    buildVoiceSection(voice);
    column->addWidget(voice);
    buildTerminalSection(column);
    buildSecuritySection(column);
    buildUpdatesSection(column);

    m_saveButton = new QPushButton(columnWidget);
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    m_saveButton->setMinimumHeight(44);
    column->addWidget(m_saveButton);
    // Saving waits for storage, so it runs as a task and the window stays responsive.
    connect(m_saveButton, &QPushButton::clicked, this, [this] { TaskRunner::run(this, save()); });
    column->addStretch();

    // The canvas was created without a parent; from here the scroll area owns it. Its layout is
    // already in place, as the scroll area needs it to work out the size.
    scroll->setWidget(canvas);
    return scroll;
}

// Adds a row of joined buttons to the card and returns them in the order of the names. They are
// not exclusive by themselves: each click redraws from the fields, which also stops a click on the
// chosen button from unchecking it. A caller's own handler is connected later and so runs after
// that redraw. With 58mm set, a click on 80mm first returns the check to 58mm; then the handler
// stores 80mm and redraws.
QList<QPushButton *> ConfigScreen::choiceRow(QWidget *box, const QStringList &objectNames)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    QList<QPushButton *> buttons;
    for (const QString &name : objectNames) {
        auto *button = new QPushButton(box);
        button->setObjectName(name);
        button->setCheckable(true);
        // The page decides what is checked (refresh), not the click itself.
        connect(button, &QPushButton::clicked, this, [this] { refresh(); });
        row->addWidget(button);
        buttons.append(button);
    }
    row->addStretch();
    static_cast<QVBoxLayout *>(box->layout())->addLayout(row);
    return buttons;
}

// Adds the terminal selector. Items get their value name as data here and their words in
// retranslate, so changing the language does not affect the stored choice.
void ConfigScreen::buildTerminalSection(QVBoxLayout *column)
{
    QWidget *box = section(QStringLiteral("terminalSection"), &m_terminalHeading);
    auto *layout = static_cast<QVBoxLayout *>(box->layout());
    m_terminalLabel = new QLabel(box);
    layout->addWidget(m_terminalLabel);
    m_terminalBox = new QComboBox(box);
    m_terminalBox->setObjectName(QStringLiteral("terminalSelector"));
    for (const ConfigScreenChoice &choice : kConfigScreenTerminals) {
        m_terminalBox->addItem(QString(), QString::fromLatin1(choice.value));
    }
    m_terminalLabel->setBuddy(m_terminalBox);
    layout->addWidget(m_terminalBox);
    // No redraw is needed, as the box already shows the choice and no other widget in refresh
    // depends on m_terminal.
    connect(m_terminalBox, &QComboBox::activated, this, [this](int index) {
        m_terminal = m_terminalBox->itemData(index).toString();
    });
    column->addWidget(box);
}

// Adds the biometric login and PIN settings. The biometric choices change fields that are written
// on saving, while the PIN switch and button start their own tasks at once.
void ConfigScreen::buildSecuritySection(QVBoxLayout *column)
{
    QWidget *box = section(QStringLiteral("securitySection"), &m_securityHeading);
    auto *layout = static_cast<QVBoxLayout *>(box->layout());

    m_biometricSwitch = new QCheckBox(box);
    m_biometricSwitch->setObjectName(QStringLiteral("biometricLoginSwitch"));
    layout->addWidget(m_biometricSwitch);
    m_biometricHelp = configScreenHelpLabel(box);
    layout->addWidget(m_biometricHelp);
    // clicked is emitted for the user's action and not for setChecked, so the redraw can set the
    // switch without calling this again. The redraw is needed to show or hide the mode row.
    connect(m_biometricSwitch, &QCheckBox::clicked, this, [this](bool on) {
        m_allowBiometricLogin = on;
        refresh();
    });

    m_biometricModeRow = new QWidget(box);
    auto *modeLayout = new QHBoxLayout(m_biometricModeRow);
    modeLayout->setContentsMargins(0, 0, 0, 0);
    auto *fingerprint = new QLabel(m_biometricModeRow);
    fingerprint->setPixmap(style()->standardIcon(QStyle::SP_DialogYesButton).pixmap(20, 20));
    modeLayout->addWidget(fingerprint);
    m_biometricModeLabel = new QLabel(m_biometricModeRow);
    modeLayout->addWidget(m_biometricModeLabel);
    m_biometricModeBox = new QComboBox(m_biometricModeRow);
    m_biometricModeBox->setObjectName(QStringLiteral("biometricModeSelector"));
    for (const ConfigScreenChoice &choice : kConfigScreenBiometricModes) {
        m_biometricModeBox->addItem(QString(), QString::fromLatin1(choice.value));
    }
    modeLayout->addWidget(m_biometricModeBox, 1);
    layout->addWidget(m_biometricModeRow);
    connect(m_biometricModeBox, &QComboBox::activated, this, [this](int index) {
        m_biometricLoginMode = m_biometricModeBox->itemData(index).toString();
    });

    auto *divider = new QFrame(box);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    layout->addWidget(divider);

    m_protectSwitch = new QCheckBox(box);
    m_protectSwitch->setObjectName(QStringLiteral("protectSettingsSwitch"));
    layout->addWidget(m_protectSwitch);
    m_protectHelp = configScreenHelpLabel(box);
    layout->addWidget(m_protectHelp);
    connect(m_protectSwitch, &QCheckBox::clicked, this, [this](bool on) {
        // The switch shows the stored state; the dialogs decide whether it changes.
        refresh();
        // on is the state the user asked for and is passed by value, so resetting the switch does
        // not lose it. With no PIN set, a click gives true, refresh unticks the switch because
        // m_pinEnabled is still false, and the task is started with true.
        TaskRunner::run(this, setConfigurationPinEnabled(on));
    });

    m_changePinButton = new QPushButton(box);
    m_changePinButton->setObjectName(QStringLiteral("changePinButton"));
    m_changePinButton->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    layout->addWidget(m_changePinButton, 0, Qt::AlignLeft);
    connect(m_changePinButton, &QPushButton::clicked, this,
            [this] { TaskRunner::run(this, changeConfigurationPin()); });
    column->addWidget(box);
}

void ConfigScreen::buildUpdatesSection(QVBoxLayout *column)
{
    QWidget *box = section(QStringLiteral("updatesSection"), &m_updatesHeading);
    auto *layout = static_cast<QVBoxLayout *>(box->layout());
    m_updatesSwitch = new QCheckBox(box);
    m_updatesSwitch->setObjectName(QStringLiteral("showUpdatesSwitch"));
    layout->addWidget(m_updatesSwitch);
    m_updatesHelp = configScreenHelpLabel(box);
    layout->addWidget(m_updatesHelp);
    connect(m_updatesSwitch, &QCheckBox::clicked, this, [this](bool on) { m_showUpdates = on; });
    column->addWidget(box);
}

// Sets the words that depend only on the language, which text() takes from m_speechLocale. It has
// to run again after that field changes. Texts that also depend on state, such as the counter and
// the save button, are set by the refresh at the end.
void ConfigScreen::retranslate()
{
    m_lockedTitle->setText(text(QStringLiteral("settingsLocked")));
    m_lockedHelp->setText(text(QStringLiteral("enterPinHelp")));
    m_unlockButton->setText(text(QStringLiteral("unlockSettings")));
    // The toolkit's own localised "Back".
    m_backButton->setText(QApplication::translate("QFileDialog", "Back"));

    m_title->setText(text(QStringLiteral("title")));
    m_subtitle->setText(text(QStringLiteral("subtitle")));
    m_connectionsHeading->setText(text(QStringLiteral("apiSection")));
    m_printerHeading->setText(text(QStringLiteral("printer")));
    m_voiceAiHeading->setText(text(QStringLiteral("voiceAi")));
    retranslateConnections();
    retranslatePrinter();
    retranslateVoice();

    m_terminalHeading->setText(text(QStringLiteral("terminalSection")));
    m_terminalLabel->setText(text(QStringLiteral("terminal")));
    // The box was filled from the same table, so the index fits both. Only the visible text
    // changes; the data and the current choice stay.
    for (int i = 0; i < m_terminalBox->count(); ++i) {
        m_terminalBox->setItemText(i, text(QString::fromLatin1(kConfigScreenTerminals[i].key)));
    }

    m_securityHeading->setText(text(QStringLiteral("security")));
    m_biometricSwitch->setText(text(QStringLiteral("biometricLogin")));
    m_biometricHelp->setText(text(QStringLiteral("biometricLoginHelp")));
    m_biometricModeLabel->setText(text(QStringLiteral("biometricMode")));
    for (int i = 0; i < m_biometricModeBox->count(); ++i) {
        m_biometricModeBox->setItemText(i, text(QString::fromLatin1(kConfigScreenBiometricModes[i].key)));
    }
    m_protectSwitch->setText(text(QStringLiteral("protectSettings")));
    m_protectHelp->setText(text(QStringLiteral("protectSettingsHelp")));
    m_changePinButton->setText(text(QStringLiteral("changePin")));

    m_updatesHeading->setText(text(QStringLiteral("updates")));
    m_updatesSwitch->setText(text(QStringLiteral("showUpdates")));
    m_updatesHelp->setText(text(QStringLiteral("updatesOff")));
    refresh();
}

// Brings the widgets in line with the fields and can be called again at no cost to the user's
// input. It changes no settings itself, so code that alters a field calls it afterwards.
void ConfigScreen::refresh()
{
    // Loading is tested before the lock, so the locked view does not appear until loading is over.
    // With a PIN set the page goes from loading to locked and, once m_unlocked is true, to the
    // form; without one it goes straight to the form.
    if (m_loading) {
        m_views->setCurrentWidget(m_loadingView);
    } else if (m_pinEnabled && !m_unlocked) {
        m_views->setCurrentWidget(m_lockedView);
    } else {
        m_views->setCurrentWidget(m_formView);
    }
    // The page may stand outside a navigator or be its first page. In both cases there is nothing
    // to go back to and the button is hidden.
    Navigator *navigator = Navigator::of(this);
    m_backButton->setVisible(navigator && navigator->canPop());

    configScreenSelect(m_terminalBox, m_terminal);
    m_biometricSwitch->setChecked(m_allowBiometricLogin);
    m_biometricModeRow->setVisible(m_allowBiometricLogin);
    configScreenSelect(m_biometricModeBox, m_biometricLoginMode);
    // Shows whether a PIN is actually in force, not what was last clicked, so a cancelled dialog
    // leaves the switch as it was.
    m_protectSwitch->setChecked(m_pinEnabled);
    // While a PIN task is running both PIN controls are disabled, so that a second one cannot be
    // started from them.
    m_protectSwitch->setEnabled(!m_pinBusy);
    m_changePinButton->setVisible(m_pinEnabled);
    m_changePinButton->setEnabled(!m_pinBusy);
    m_updatesSwitch->setChecked(m_showUpdates);
    m_saveButton->setText(text(m_saving ? QStringLiteral("saving") : QStringLiteral("saveEnter")));
    m_saveButton->setEnabled(!m_saving);
    // The sections redraw themselves last. Each one can also be refreshed alone, as typing in a
    // server field does, without touching the rest of the page.
    refreshConnections();
    refreshPrinter();
    refreshVoice();
}
