#pragma once

#include "core/settings/app_config_enums.h"
#include "platform/app_export.h"
#include "platform/async/latest_only.h"
#include "settings/config_screen_section.h"
#include "settings/config_voice_catalog.h"

#include <QCoroTask>
#include <QIcon>
#include <QList>
#include <QString>

#include <optional>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

// The assistant's voice and language choices, as edited. The stored resource and input mode
// are the effective ones.
struct APP_EXPORT VoiceDraft
{
    AiResource aiResource = AiResource::googleSpeech;
    VoiceInputMode inputMode = VoiceInputMode::button;
    ResponseMode responseMode = ResponseMode::voiceAndText;
    AiModelProfile aiModelProfile = AiModelProfile::rapido;
    QString speechLocale = QStringLiteral("pt-PT");
    std::optional<QString> voiceName;
    std::optional<QString> voiceLocale;

    bool operator==(const VoiceDraft &) const = default;

    AiResource effectiveResource() const;
    VoiceInputMode effectiveInputMode() const;
    bool voiceReadingEnabled() const;
    QString speechCode() const;
    // Ignored while answers are text only; QEV only takes voice input by button.
    void chooseResource(AiResource resource);
    // Text only answers need QEV by button; going back to voice leaves both as they are.
    void chooseResponseMode(ResponseMode mode);
};

// The voice and assistant section: resource, input, answers, language, reading voice with a
// spoken sample, and the speed profile.
class APP_EXPORT ConfigScreenVoice : public ConfigScreenSection
{
    Q_OBJECT
public:
    explicit ConfigScreenVoice(QWidget *parent = nullptr);
    ~ConfigScreenVoice() override;

    void load(const VoiceDraft &draft); // fills the widgets, emits nothing
    VoiceDraft draft() const { return m_draft; }

    void retranslate(const ConfigScreenTexts &texts) override;

    // Lists the engine's voices for the chosen language; a later call wins.
    QCoro::Task<void> loadVoices(bool clearSelection);

Q_SIGNALS:
    // The operator chose another language (already in the draft).
    void languageChosen(const QString &code);

private:
    void refresh();
    void chooseLanguage(const QString &code);
    void selectVoice(const QString &id);
    QString selectedVoiceId() const;
    QCoro::Task<void> previewVoice();

    VoiceDraft m_draft;
    ConfigScreenTexts m_texts;
    QList<ConfigVoiceCatalog::Option> m_voiceOptions;
    bool m_loadingVoices = false;
    bool m_playingSample = false;
    LatestOnly m_voiceLoads;

    QList<QPushButton *> m_resourceButtons;
    QList<QPushButton *> m_inputButtons;
    QList<QPushButton *> m_answerButtons;
    QLabel *m_languageLabel = nullptr;
    QComboBox *m_languageBox = nullptr;
    QLabel *m_readingVoiceLabel = nullptr;
    QComboBox *m_voiceBox = nullptr;
    QProgressBar *m_voicesProgress = nullptr;
    QPushButton *m_sampleButton = nullptr;
    QIcon m_speakerIcon;
    QIcon m_playingIcon;
    QList<QPushButton *> m_profileButtons;
};
