/*
 * Builds and drives the voice part of the settings screen: AI resource, input mode, answer mode,
 * language, reading voice and model profile. Handlers change the stored fields and then call
 * refreshVoice(), which writes the state back to the widgets, so the fields and not the buttons
 * hold the truth. The two "effective" getters lay the text-only and qev restrictions over those
 * fields. The voice list and the spoken sample come from coroutines that can outlast the screen,
 * so they test a QPointer after waiting. buildVoiceSection() must run first, because the other
 * widget code uses its pointers unchecked.
 */
#include "pos/screen/config/config_screen.h"

#include "platform/plugins/plugin_registry.h"
#include "platform/plugins/text_to_speech.h"
#include "platform/ui/task_runner.h"
#include "pos/functions/i18n/pos_locale_catalog.h"
#include "pos/functions/i18n/pos_locale_controller.h"
#include "pos/functions/i18n/pos_text.h"
#include "pos/services/pos_tts_service.h"

#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

AiResource ConfigScreen::effectiveResource() const
{
    return m_responseMode == ResponseMode::textOnly ? AiResource::qev : m_aiResource;
}

// Conversation counts only with voice answers and a resource other than qev: googleSpeech with a
// stored conversation gives conversation, while qev with the same stored value gives button.
VoiceInputMode ConfigScreen::effectiveInputMode() const
{
    if (m_responseMode == ResponseMode::textOnly || m_aiResource == AiResource::qev) {
        return VoiceInputMode::button;
    }
    return m_inputMode;
}

// Tests the stored resource, so qev with voice answers still allows a reading voice and only
// openai rules it out. The voice box, the sample button, selectVoice() and previewVoice() depend
// on this one rule.
bool ConfigScreen::voiceReadingEnabled() const
{
    return m_responseMode == ResponseMode::voiceAndText && m_aiResource != AiResource::openai;
}

QString ConfigScreen::speechCode() const
{
    return PosLocaleCatalog::normalizeSpeechCode(m_speechLocale);
}

// Joins locale and name, such as "pt-PT::Voz1", and returns that id only if a loaded option has
// it. A stored voice missing from the list gives an empty string; the stored name itself is not
// touched.
QString ConfigScreen::selectedVoiceId() const
{
    const QString name = m_voiceName.value_or(QString()).trimmed();
    if (name.isEmpty()) {
        return QString();
    }
    // A voice stored without a locale is looked up under the current speech code.
    const QString locale = m_voiceLocale ? m_voiceLocale->trimmed() : speechCode();
    const QString id = locale + QStringLiteral("::") + name;
    for (const ConfigVoiceCatalog::Option &option : m_voiceOptions) {
        if (option.id() == id) {
            return id;
        }
    }
    return QString();
}

namespace {
// Value names of each choice row, in the order of its buttons.
const AiResource kConfigVoiceResources[] = {AiResource::openai, AiResource::googleSpeech, AiResource::qev};
const VoiceInputMode kConfigVoiceInputs[] = {VoiceInputMode::button, VoiceInputMode::conversation};
const ResponseMode kConfigVoiceAnswers[] = {ResponseMode::voiceAndText, ResponseMode::textOnly};
const AiModelProfile kConfigVoiceProfiles[] = {AiModelProfile::rapido, AiModelProfile::medio, AiModelProfile::lento};
} // namespace

void ConfigScreen::buildVoiceSection(QWidget *box)
{
    // The cast is unchecked: the box must arrive with a QVBoxLayout already set.
    auto *layout = static_cast<QVBoxLayout *>(box->layout());
    m_resourceButtons = choiceRow(box, {QStringLiteral("resourceOpenai"), QStringLiteral("resourceGoogleSpeech"),
                                        QStringLiteral("resourceQev")});
    // Product names, the same in every language.
    m_resourceButtons.at(0)->setText(QStringLiteral("OpenAI"));
    m_resourceButtons.at(1)->setText(QStringLiteral("Google Speech"));
    m_resourceButtons.at(2)->setText(QStringLiteral("QEV"));
    // A button's position is also its index in the matching kConfigVoice array, here and in
    // refreshVoice(). Reorder the names, the texts and the array together, or a click stores
    // another button's value.
    for (int i = 0; i < m_resourceButtons.size(); ++i) {
        connect(m_resourceButtons.at(i), &QPushButton::clicked, this,
                [this, i] { chooseResource(kConfigVoiceResources[i]); });
    }

    m_inputButtons = choiceRow(box, {QStringLiteral("inputButton"), QStringLiteral("inputConversation")});
    for (int i = 0; i < m_inputButtons.size(); ++i) {
        // Stores the mode without a guard, because refreshVoice() disables these buttons while qev
        // or text-only answers are in force.
        connect(m_inputButtons.at(i), &QPushButton::clicked, this, [this, i] {
            m_inputMode = kConfigVoiceInputs[i];
            refreshVoice();
        });
    }

    m_answerButtons = choiceRow(box, {QStringLiteral("answersVoiceAndText"), QStringLiteral("answersTextOnly")});
    for (int i = 0; i < m_answerButtons.size(); ++i) {
        connect(m_answerButtons.at(i), &QPushButton::clicked, this,
                [this, i] { chooseResponseMode(kConfigVoiceAnswers[i]); });
    }

    m_languageLabel = new QLabel(box);
    layout->addWidget(m_languageLabel);
    m_languageBox = new QComboBox(box);
    m_languageBox->setObjectName(QStringLiteral("languageSelector"));
    // Items start with an empty text and carry only the locale code as data; retranslateVoice()
    // fills in the labels by position.
    for (const PosLocaleDefinition &option : PosLocaleCatalog::visibleOptions()) {
        m_languageBox->addItem(QString(), option.code);
    }
    m_languageLabel->setBuddy(m_languageBox);
    layout->addWidget(m_languageBox);
    // The activated signal fires on a user's choice and not when code sets the index, so
    // refreshVoice() cannot start a new voice load from here.
    connect(m_languageBox, &QComboBox::activated, this,
            [this](int index) { chooseLanguage(m_languageBox->itemData(index).toString()); });

    m_readingVoiceLabel = new QLabel(box);
    layout->addWidget(m_readingVoiceLabel);
    m_voiceBox = new QComboBox(box);
    m_voiceBox->setObjectName(QStringLiteral("readingVoiceSelector"));
    m_readingVoiceLabel->setBuddy(m_voiceBox);
    layout->addWidget(m_voiceBox);
    connect(m_voiceBox, &QComboBox::activated, this,
            [this](int index) { selectVoice(m_voiceBox->itemData(index).toString()); });
    m_voicesProgress = new QProgressBar(box);
    m_voicesProgress->setObjectName(QStringLiteral("voicesProgress"));
    // A range of 0 to 0 makes the bar a busy indicator, as the load reports no progress.
    m_voicesProgress->setRange(0, 0);
    m_voicesProgress->setTextVisible(false);
    m_voicesProgress->setMaximumHeight(4);
    layout->addWidget(m_voicesProgress);

    m_sampleButton = new QPushButton(box);
    m_sampleButton->setObjectName(QStringLiteral("listenSampleButton"));
    layout->addWidget(m_sampleButton, 0, Qt::AlignLeft);
    connect(m_sampleButton, &QPushButton::clicked, this, [this] { TaskRunner::run(this, previewVoice()); });

    m_profileButtons =
        choiceRow(box, {QStringLiteral("profileFast"), QStringLiteral("profileMedium"), QStringLiteral("profileSlow")});
    for (int i = 0; i < m_profileButtons.size(); ++i) {
        connect(m_profileButtons.at(i), &QPushButton::clicked, this, [this, i] {
            m_aiModelProfile = kConfigVoiceProfiles[i];
            refreshVoice();
        });
    }
}

// Sets only the texts that depend on nothing but the language. The sample button and the automatic
// voice entry are worded in refreshVoice(), so a language change needs that call as well;
// chooseLanguage() gets it through loadVoices().
void ConfigScreen::retranslateVoice()
{
    m_inputButtons.at(0)->setText(text(QStringLiteral("button")));
    m_inputButtons.at(1)->setText(text(QStringLiteral("conversation")));
    m_answerButtons.at(0)->setText(text(QStringLiteral("voiceAndText")));
    m_answerButtons.at(1)->setText(text(QStringLiteral("textOnly")));
    m_languageLabel->setText(text(QStringLiteral("languageAccent")));
    const PosText texts = PosText::fromCode(m_speechLocale);
    const QList<PosLocaleDefinition> &options = PosLocaleCatalog::visibleOptions();
    // Item i must still stand for option i, the order in which buildVoiceSection() added them. The
    // double bound keeps the loop inside both lists if their lengths differ.
    for (int i = 0; i < m_languageBox->count() && i < options.size(); ++i) {
        m_languageBox->setItemText(i, texts.localeLabel(options.at(i)));
    }
    m_readingVoiceLabel->setText(text(QStringLiteral("readingVoice")));
    m_profileButtons.at(0)->setText(text(QStringLiteral("fast")));
    m_profileButtons.at(1)->setText(text(QStringLiteral("medium")));
    m_profileButtons.at(2)->setText(text(QStringLiteral("slow")));
}

// Rebuilds the state of the section's controls from the fields and changes none of those fields,
// so it can be called after any change.
void ConfigScreen::refreshVoice()
{
    const bool textOnly = m_responseMode == ResponseMode::textOnly;
    for (int i = 0; i < m_resourceButtons.size(); ++i) {
        // With text-only answers the effective resource is qev, so that button shows as checked
        // while the whole row is disabled.
        m_resourceButtons.at(i)->setChecked(effectiveResource() == kConfigVoiceResources[i]);
        m_resourceButtons.at(i)->setEnabled(!textOnly);
    }
    for (int i = 0; i < m_inputButtons.size(); ++i) {
        m_inputButtons.at(i)->setChecked(effectiveInputMode() == kConfigVoiceInputs[i]);
        m_inputButtons.at(i)->setEnabled(!textOnly && effectiveResource() != AiResource::qev);
    }
    for (int i = 0; i < m_answerButtons.size(); ++i) {
        m_answerButtons.at(i)->setChecked(m_responseMode == kConfigVoiceAnswers[i]);
    }
    for (int i = 0; i < m_profileButtons.size(); ++i) {
        m_profileButtons.at(i)->setChecked(m_aiModelProfile == kConfigVoiceProfiles[i]);
    }
    {
        // Keeps setCurrentIndex() from emitting change signals. A locale code that is not in the
        // box gives index -1, which leaves it without a selection.
        const QSignalBlocker blocker(m_languageBox);
        m_languageBox->setCurrentIndex(m_languageBox->findData(m_speechLocale));
    }
    {
        // Clearing and refilling the box moves its current index several times; the blocker hides
        // these steps from listeners.
        const QSignalBlocker blocker(m_voiceBox);
        m_voiceBox->clear();
        // The automatic entry is always at index 0 and has an empty id, which selectVoice() reads
        // as "no stored voice".
        m_voiceBox->addItem(text(QStringLiteral("automaticDevice")), QString());
        for (const ConfigVoiceCatalog::Option &option : m_voiceOptions) {
            m_voiceBox->addItem(option.name + QStringLiteral(" · ") + option.locale, option.id());
        }
        // An id that is not found gives -1, which qMax turns into 0, the automatic entry. The
        // second loaded option sits at index 2.
        m_voiceBox->setCurrentIndex(qMax(0, m_voiceBox->findData(selectedVoiceId())));
    }
    // Only the voice box is locked during a load. The language box stays usable, which is why
    // loads can overlap and loadVoices() numbers them.
    m_voiceBox->setEnabled(!m_loadingVoices && voiceReadingEnabled());
    m_voicesProgress->setVisible(m_loadingVoices);
    m_sampleButton->setText(text(m_playingSample ? QStringLiteral("playing") : QStringLiteral("listenSample")));
    m_sampleButton->setIcon(m_playingSample
                                ? QIcon::fromTheme(QStringLiteral("hourglass"), style()->standardIcon(QStyle::SP_BrowserReload))
                                : style()->standardIcon(QStyle::SP_MediaVolume));
    m_sampleButton->setEnabled(!m_playingSample && voiceReadingEnabled());
}

void ConfigScreen::chooseResource(AiResource resource)
{
    // Text-only answers fix the resource to qev, so a choice made in that mode is dropped.
    if (m_responseMode == ResponseMode::textOnly) {
        return;
    }
    m_aiResource = resource;
    if (resource == AiResource::qev) {
        // Overwrites the stored mode as well, so moving from qev to another resource later starts
        // with button and not with an earlier conversation choice.
        m_inputMode = VoiceInputMode::button;
    }
    refreshVoice();
}

// Going from openai with conversation to text-only and back to voice answers ends with qev and
// button.
void ConfigScreen::chooseResponseMode(ResponseMode mode)
{
    m_responseMode = mode;
    if (mode == ResponseMode::textOnly) {
        // Switching back to voice answers leaves these as they are.
        m_aiResource = AiResource::qev;
        m_inputMode = VoiceInputMode::button;
    }
    refreshVoice();
}

void ConfigScreen::chooseLanguage(const QString &code)
{
    // Choosing the current language again must stop here, since the load below would clear the
    // chosen voice.
    if (code == m_speechLocale) {
        return;
    }
    m_speechLocale = code;
    // The language applies to the whole application at once, before anything is saved.
    PosLocaleController::useConfiguredCode(code);
    retranslate();
    // Passes true because the stored voice was chosen for the previous language.
    TaskRunner::run(this, loadVoices(true));
}

// Fetches the voices and keeps those that match the speech code. The fields are changed and the
// busy state shown before the first wait; the result is applied only if the screen still exists
// and no later load has begun.
QCoro::Task<void> ConfigScreen::loadVoices(bool clearSelection)
{
    // Read before the wait, so the filter uses the language this call was started for.
    const QString code = speechCode();
    if (clearSelection) {
        m_voiceName.reset();
        m_voiceLocale.reset();
    }
    // A list asked for an earlier language must not replace a newer one.
    const int generation = ++m_voiceLoadGeneration;
    m_loadingVoices = true;
    refreshVoice();
    QPointer<ConfigScreen> self(this);
    std::optional<QList<SpeechVoice>> voices;
    try {
        voices = co_await plugin<TextToSpeech>().voices();
    } catch (...) {
        // The previous options stay.
        voices.reset();
    }
    // The pointer is tested first, because m_voiceLoadGeneration is gone with the screen. An
    // outdated call also leaves m_loadingVoices alone: if call 1 returns while call 2 is running,
    // the bar must stay until call 2 ends.
    if (!self || generation != m_voiceLoadGeneration) {
        co_return;
    }
    // A successful but empty answer does replace the options; only a failed call keeps them.
    if (voices) {
        m_voiceOptions = ConfigVoiceCatalog::matching(*voices, code);
    }
    m_loadingVoices = false;
    refreshVoice();
}

void ConfigScreen::selectVoice(const QString &id)
{
    if (!voiceReadingEnabled()) {
        return;
    }
    // The empty id of the automatic entry clears both fields. An id that matches no option leaves
    // the earlier voice in place, and the refresh shows it again.
    if (id.isEmpty()) {
        m_voiceName.reset();
        m_voiceLocale.reset();
    } else {
        for (const ConfigVoiceCatalog::Option &option : m_voiceOptions) {
            if (option.id() == id) {
                m_voiceName = option.name;
                m_voiceLocale = option.locale;
                break;
            }
        }
    }
    refreshVoice();
}

// Speaks a sample in the stored voice and language, so unsaved choices can be heard.
QCoro::Task<void> ConfigScreen::previewVoice()
{
    if (!voiceReadingEnabled() || m_playingSample) {
        co_return;
    }
    // Set before the first wait, so a second click during preparation or playback returns at the
    // check above.
    m_playingSample = true;
    refreshVoice();
    const QString code = speechCode();
    // An empty name with only the speech code stands for the automatic voice; a stored name that
    // is not blank replaces it.
    SpeechVoice voice{QString(), code};
    if (m_voiceName && !m_voiceName->trimmed().isEmpty()) {
        voice = SpeechVoice{*m_voiceName, m_voiceLocale.value_or(code)};
    }
    const QString sample = ConfigVoiceCatalog::sample(code);
    QPointer<ConfigScreen> self(this);
    bool failed = false;
    try {
        co_await PosTtsService::prepare(&plugin<TextToSpeech>());
        // Preparation may take long enough for the screen to close; this check prevents a sample
        // from starting after that.
        if (!self) {
            co_return;
        }
        co_await plugin<TextToSpeech>().speak(sample, voice, 0.0);
    } catch (...) {
        // Only noted here, because the message needs a living screen and that is tested after the
        // catch block.
        failed = true;
    }
    if (!self) {
        co_return;
    }
    if (failed) {
        showSnack(text(QStringLiteral("voiceError")));
    }
    // Reached after success and failure alike; otherwise the sample button would stay disabled.
    m_playingSample = false;
    refreshVoice();
}
