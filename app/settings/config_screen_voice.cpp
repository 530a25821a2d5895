/*
 * Edits a draft of the assistant's voice settings and keeps the widgets in step with it. A click
 * on a choice button changes m_draft first, then refresh() redraws the controls, and edited() goes
 * out last, so a listener calling draft() reads the new state. The voices come from the speech
 * engine through loadVoices(), are narrowed by ConfigVoiceCatalog and stay in m_voiceOptions,
 * where refresh() and selectVoice() look them up. Loading and playing a sample are coroutines: a
 * flag marks each as running, and both check after waiting that the page still exists.
 */
#include "settings/config_screen_voice.h"

#include "core/texts/pos_locale_catalog.h"
#include "core/texts/pos_text.h"
#include "platform/plugins/plugin_registry.h"
#include "platform/plugins/text_to_speech.h"
#include "platform/ui/kivo_icons.h"
#include "platform/ui/kivo_style.h"
#include "platform/ui/snack_bar.h"
#include "platform/ui/task_runner.h"
#include "settings/pos_tts_service.h"

#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

// Text only answers override the stored resource: a draft loaded with textOnly and openai reports
// qev.
AiResource VoiceDraft::effectiveResource() const
{
    return responseMode == ResponseMode::textOnly ? AiResource::qev : aiResource;
}

// A stored conversation mode is ignored for text only answers and for qev, not erased; with
// voiceAndText and openai it is returned as stored.
VoiceInputMode VoiceDraft::effectiveInputMode() const
{
    if (responseMode == ResponseMode::textOnly || aiResource == AiResource::qev) {
        return VoiceInputMode::button;
    }
    return inputMode;
}

// The voice box, the sample button, selectVoice() and previewVoice() all hang on this one test.
bool VoiceDraft::voiceReadingEnabled() const
{
    return responseMode == ResponseMode::voiceAndText && aiResource != AiResource::openai;
}

QString VoiceDraft::speechCode() const
{
    return PosLocaleCatalog::normalizeSpeechCode(speechLocale);
}

void VoiceDraft::chooseResource(AiResource resource)
{
    if (responseMode == ResponseMode::textOnly) {
        return;
    }
    aiResource = resource;
    // This writes to the draft: picking qev and then openai leaves the input on button until
    // conversation is picked again.
    if (resource == AiResource::qev) {
        inputMode = VoiceInputMode::button;
    }
}

void VoiceDraft::chooseResponseMode(ResponseMode mode)
{
    responseMode = mode;
    if (mode == ResponseMode::textOnly) {
        // The earlier choices are overwritten: openai with conversation, switched to text only and
        // back, returns as qev by button.
        aiResource = AiResource::qev;
        inputMode = VoiceInputMode::button;
    }
}

namespace {
// Values of each choice row, in the order of its buttons.
const AiResource kConfigVoiceResources[] = {AiResource::openai, AiResource::googleSpeech, AiResource::qev};
const VoiceInputMode kConfigVoiceInputs[] = {VoiceInputMode::button, VoiceInputMode::conversation};
const ResponseMode kConfigVoiceAnswers[] = {ResponseMode::voiceAndText, ResponseMode::textOnly};
const AiModelProfile kConfigVoiceProfiles[] = {AiModelProfile::rapido, AiModelProfile::medio, AiModelProfile::lento};
} // namespace

ConfigScreenVoice::ConfigScreenVoice(QWidget *parent)
    : ConfigScreenSection(QStringLiteral("voiceAiSection"), parent)
{
    QVBoxLayout *layout = body();
    m_resourceButtons =
        choiceRow({QStringLiteral("resourceOpenai"), QStringLiteral("resourceGoogleSpeech"), QStringLiteral("resourceQev")});
    // Product names, the same in every language.
    m_resourceButtons.at(0)->setText(QStringLiteral("OpenAI"));
    m_resourceButtons.at(1)->setText(QStringLiteral("Google Speech"));
    m_resourceButtons.at(2)->setText(QStringLiteral("QEV"));
    // Button i stands for entry i of the value array, so the names given to choiceRow() and the
    // array must keep the same order. The rows below follow the same rule.
    for (int i = 0; i < m_resourceButtons.size(); ++i) {
        connect(m_resourceButtons.at(i), &QPushButton::clicked, this, [this, i] {
            m_draft.chooseResource(kConfigVoiceResources[i]);
            refresh();
            Q_EMIT edited();
        });
    }

    m_inputButtons = choiceRow({QStringLiteral("inputButton"), QStringLiteral("inputConversation")});
    for (int i = 0; i < m_inputButtons.size(); ++i) {
        connect(m_inputButtons.at(i), &QPushButton::clicked, this, [this, i] {
            // Set without a check, because refresh() disables these buttons for text only answers
            // and for qev.
            m_draft.inputMode = kConfigVoiceInputs[i];
            refresh();
            Q_EMIT edited();
        });
    }

    m_answerButtons = choiceRow({QStringLiteral("answersVoiceAndText"), QStringLiteral("answersTextOnly")});
    for (int i = 0; i < m_answerButtons.size(); ++i) {
        connect(m_answerButtons.at(i), &QPushButton::clicked, this, [this, i] {
            m_draft.chooseResponseMode(kConfigVoiceAnswers[i]);
            refresh();
            Q_EMIT edited();
        });
    }

    m_languageLabel = new QLabel(this);
    layout->addWidget(m_languageLabel);
    m_languageBox = new QComboBox(this);
    m_languageBox->setObjectName(QStringLiteral("languageSelector"));
    for (const PosLocaleDefinition &option : PosLocaleCatalog::visibleOptionsByName()) {
        // The item carries the code as its data; its visible name is set in retranslate().
        m_languageBox->addItem(QString(), option.code);
    }
    m_languageLabel->setBuddy(m_languageBox);
    layout->addWidget(m_languageBox);
    connect(m_languageBox, &QComboBox::activated, this,
            [this](int index) { chooseLanguage(m_languageBox->itemData(index).toString()); });

    m_readingVoiceLabel = new QLabel(this);
    layout->addWidget(m_readingVoiceLabel);
    m_voiceBox = new QComboBox(this);
    m_voiceBox->setObjectName(QStringLiteral("readingVoiceSelector"));
    m_readingVoiceLabel->setBuddy(m_voiceBox);
    layout->addWidget(m_voiceBox);
    // The item data is an option id, or empty for the automatic entry that refresh() puts first.
    connect(m_voiceBox, &QComboBox::activated, this,
            [this](int index) { selectVoice(m_voiceBox->itemData(index).toString()); });
    m_voicesProgress = new QProgressBar(this);
    m_voicesProgress->setObjectName(QStringLiteral("voicesProgress"));
    // A range from 0 to 0 turns the bar into a busy indicator without a percentage.
    m_voicesProgress->setRange(0, 0);
    m_voicesProgress->setTextVisible(false);
    m_voicesProgress->setMaximumHeight(4);
    layout->addWidget(m_voicesProgress);

    m_sampleButton = new QPushButton(this);
    m_sampleButton->setObjectName(QStringLiteral("listenSampleButton"));
    KivoStyle::setKind(m_sampleButton, KivoStyle::Kind::outlinedButton);
    m_speakerIcon = KivoIcons::speaker(KivoStyle::primary());
    m_playingIcon = KivoIcons::hourglass(KivoStyle::primary());
    layout->addWidget(m_sampleButton, 0, Qt::AlignLeft);
    connect(m_sampleButton, &QPushButton::clicked, this, [this] { TaskRunner::run(this, previewVoice()); });

    m_profileButtons = choiceRow({QStringLiteral("profileFast"), QStringLiteral("profileMedium"), QStringLiteral("profileSlow")});
    for (int i = 0; i < m_profileButtons.size(); ++i) {
        connect(m_profileButtons.at(i), &QPushButton::clicked, this, [this, i] {
            m_draft.aiModelProfile = kConfigVoiceProfiles[i];
            refresh();
            Q_EMIT edited();
        });
    }
}

ConfigScreenVoice::~ConfigScreenVoice()
{
    // A sample still playing ends with the page.
    try {
        plugin<TextToSpeech>().stop();
    } catch (const PluginError &) {
        // No speech engine registered: nothing is playing.
    }
}

// Does not ask the engine for voices. Until loadVoices() has filled the options, a stored voice
// shows as the automatic entry, while the draft keeps its name.
void ConfigScreenVoice::load(const VoiceDraft &draft)
{
    m_draft = draft;
    refresh();
}

void ConfigScreenVoice::retranslate(const ConfigScreenTexts &texts)
{
    // Kept for later: refresh() and the error message of previewVoice() read their texts from this
    // copy.
    m_texts = texts;
    setHeading(texts.text(QStringLiteral("voiceAi")));
    m_inputButtons.at(0)->setText(texts.text(QStringLiteral("button")));
    m_inputButtons.at(1)->setText(texts.text(QStringLiteral("conversation")));
    m_answerButtons.at(0)->setText(texts.text(QStringLiteral("voiceAndText")));
    m_answerButtons.at(1)->setText(texts.text(QStringLiteral("textOnly")));
    m_languageLabel->setText(texts.text(QStringLiteral("languageAccent")));
    // Each language in its own name, whatever the screen's language: the one a reader knows.
    const QList<PosLocaleDefinition> &options = PosLocaleCatalog::visibleOptionsByName();
    // Items and languages are matched by position, so the catalogue must give the same order here
    // as when the constructor filled the box.
    for (int i = 0; i < m_languageBox->count() && i < options.size(); ++i) {
        m_languageBox->setItemText(i, options.at(i).nativeName);
    }
    m_readingVoiceLabel->setText(texts.text(QStringLiteral("readingVoice")));
    m_profileButtons.at(0)->setText(texts.text(QStringLiteral("fast")));
    m_profileButtons.at(1)->setText(texts.text(QStringLiteral("medium")));
    m_profileButtons.at(2)->setText(texts.text(QStringLiteral("slow")));
    refresh();
}

// Builds the id that Option::id() would give and returns it when a loaded option has it, otherwise
// an empty string. A name "Voice A" without a locale, under speech code pt-PT, is looked up as
// "pt-PT::Voice A".
QString ConfigScreenVoice::selectedVoiceId() const
{
    const QString name = m_draft.voiceName.value_or(QString()).trimmed();
    if (name.isEmpty()) {
        return QString();
    }
    const QString locale = m_draft.voiceLocale ? m_draft.voiceLocale->trimmed() : m_draft.speechCode();
    const QString id = locale + QStringLiteral("::") + name;
    for (const ConfigVoiceCatalog::Option &option : m_voiceOptions) {
        if (option.id() == id) {
            return id;
        }
    }
    return QString();
}

// Derives what the widgets show from the draft, the loaded voices and the two flags, and leaves
// the draft untouched. setChecked() raises no clicked, so the button handlers do not run again
// from here.
void ConfigScreenVoice::refresh()
{
    const bool textOnly = m_draft.responseMode == ResponseMode::textOnly;
    for (int i = 0; i < m_resourceButtons.size(); ++i) {
        m_resourceButtons.at(i)->setChecked(m_draft.effectiveResource() == kConfigVoiceResources[i]);
        m_resourceButtons.at(i)->setEnabled(!textOnly);
    }
    for (int i = 0; i < m_inputButtons.size(); ++i) {
        m_inputButtons.at(i)->setChecked(m_draft.effectiveInputMode() == kConfigVoiceInputs[i]);
        m_inputButtons.at(i)->setEnabled(!textOnly && m_draft.effectiveResource() != AiResource::qev);
    }
    // This row is not disabled, since it is the way back out of text only answers.
    for (int i = 0; i < m_answerButtons.size(); ++i) {
        m_answerButtons.at(i)->setChecked(m_draft.responseMode == kConfigVoiceAnswers[i]);
    }
    for (int i = 0; i < m_profileButtons.size(); ++i) {
        m_profileButtons.at(i)->setChecked(m_draft.aiModelProfile == kConfigVoiceProfiles[i]);
    }
    select(m_languageBox, m_draft.speechLocale);
    {
        // Clearing and refilling moves the current index several times; the blocker keeps the box
        // silent meanwhile.
        const QSignalBlocker blocker(m_voiceBox);
        m_voiceBox->clear();
        m_voiceBox->addItem(m_texts.text(QStringLiteral("automaticDevice")), QString());
        for (const ConfigVoiceCatalog::Option &option : m_voiceOptions) {
            m_voiceBox->addItem(option.name + QStringLiteral(" · ") + option.locale, option.id());
        }
        // findData() gives -1 for an id that is not listed; qMax turns that into 0, the automatic
        // entry.
        m_voiceBox->setCurrentIndex(qMax(0, m_voiceBox->findData(selectedVoiceId())));
    }
    m_voiceBox->setEnabled(!m_loadingVoices && m_draft.voiceReadingEnabled());
    m_voicesProgress->setVisible(m_loadingVoices);
    m_sampleButton->setText(m_texts.text(m_playingSample ? QStringLiteral("playing") : QStringLiteral("listenSample")));
    m_sampleButton->setIcon(m_playingSample ? m_playingIcon : m_speakerIcon);
    m_sampleButton->setEnabled(!m_playingSample && m_draft.voiceReadingEnabled());
}

void ConfigScreenVoice::chooseLanguage(const QString &code)
{
    // activated also fires when the current item is picked again; without this test that would
    // clear the chosen voice and load the list anew.
    if (code == m_draft.speechLocale) {
        return;
    }
    m_draft.speechLocale = code;
    Q_EMIT edited();
    // The page applies the language and relabels itself, this section included.
    Q_EMIT languageChosen(code);
    TaskRunner::run(this, loadVoices(true));
}

QCoro::Task<void> ConfigScreenVoice::loadVoices(bool clearSelection)
{
    // Read before the wait, so the answer is filtered for the language it was requested for.
    const QString code = m_draft.speechCode();
    // Name and locale go together: a voice of the previous language need not exist in the new one,
    // so the choice falls back to automatic.
    if (clearSelection) {
        m_draft.voiceName.reset();
        m_draft.voiceLocale.reset();
    }
    // A list asked for an earlier language must not replace a newer one.
    const int ticket = m_voiceLoads.start();
    m_loadingVoices = true;
    refresh();
    QPointer<ConfigScreenVoice> self(this);
    std::optional<QList<SpeechVoice>> voices;
    try {
        voices = co_await plugin<TextToSpeech>().voices();
    } catch (...) {
        // The previous options stay.
        voices.reset();
    }
    // The pointer is tested first because m_voiceLoads belongs to the page. An outdated call
    // leaves m_loadingVoices alone: the newer call still needs it and clears it itself.
    if (!self || !m_voiceLoads.isLatest(ticket)) {
        co_return;
    }
    if (voices) {
        m_voiceOptions = ConfigVoiceCatalog::matching(*voices, code);
    }
    m_loadingVoices = false;
    refresh();
}

void ConfigScreenVoice::selectVoice(const QString &id)
{
    if (!m_draft.voiceReadingEnabled()) {
        return;
    }
    // An empty id is the automatic entry. An id that matches no option leaves the stored voice as
    // it was.
    if (id.isEmpty()) {
        m_draft.voiceName.reset();
        m_draft.voiceLocale.reset();
    } else {
        for (const ConfigVoiceCatalog::Option &option : m_voiceOptions) {
            if (option.id() == id) {
                m_draft.voiceName = option.name;
                m_draft.voiceLocale = option.locale;
                break;
            }
        }
    }
    refresh();
    Q_EMIT edited();
}

QCoro::Task<void> ConfigScreenVoice::previewVoice()
{
    if (!m_draft.voiceReadingEnabled() || m_playingSample) {
        co_return;
    }
    // Set before the first wait, so a second click meanwhile returns at the test above.
    m_playingSample = true;
    refresh();
    // The code, voice and sentence are fixed here; a language change during the wait cannot mix
    // one language's sentence with another's voice.
    const QString code = m_draft.speechCode();
    SpeechVoice voice{QString(), code};
    if (m_draft.voiceName && !m_draft.voiceName->trimmed().isEmpty()) {
        voice = SpeechVoice{*m_draft.voiceName, m_draft.voiceLocale.value_or(code)};
    }
    const QString sample = ConfigVoiceCatalog::sample(code);
    QPointer<ConfigScreenVoice> self(this);
    bool failed = false;
    try {
        co_await PosTtsService::prepare(&plugin<TextToSpeech>());
        // If the page went away during preparation, its destructor has already called stop();
        // speaking now would start a sample that nothing ends.
        if (!self) {
            co_return;
        }
        co_await plugin<TextToSpeech>().speak(sample, voice, 0.0);
    } catch (...) {
        // Just noted here: the page may be gone as well, and its members may be used only after
        // the test below.
        failed = true;
    }
    if (!self) {
        co_return;
    }
    if (failed) {
        SnackBar::show(this, m_texts.text(QStringLiteral("voiceError")));
    }
    // Reached after success and failure alike; otherwise the sample button would stay disabled.
    m_playingSample = false;
    refresh();
}
