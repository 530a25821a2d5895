#include "pos/screen/config/config_screen.h"

#include "pos/functions/i18n/pos_locale_catalog.h"

AiResource ConfigScreen::effectiveResource() const
{
    return m_responseMode == ResponseMode::textOnly ? AiResource::qev : m_aiResource;
}

VoiceInputMode ConfigScreen::effectiveInputMode() const
{
    if (m_responseMode == ResponseMode::textOnly || m_aiResource == AiResource::qev) {
        return VoiceInputMode::button;
    }
    return m_inputMode;
}

bool ConfigScreen::voiceReadingEnabled() const
{
    return m_responseMode == ResponseMode::voiceAndText && m_aiResource != AiResource::openai;
}

QString ConfigScreen::speechCode() const
{
    return PosLocaleCatalog::normalizeSpeechCode(m_speechLocale);
}

QString ConfigScreen::selectedVoiceId() const
{
    const QString name = m_voiceName.value_or(QString()).trimmed();
    if (name.isEmpty()) {
        return QString();
    }
    const QString locale = m_voiceLocale ? m_voiceLocale->trimmed() : speechCode();
    const QString id = locale + QStringLiteral("::") + name;
    for (const ConfigVoiceCatalog::Option &option : m_voiceOptions) {
        if (option.id() == id) {
            return id;
        }
    }
    return QString();
}
