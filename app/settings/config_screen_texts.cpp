/*
 * Each lookup asks PosText for the table of the stored code at the moment of the call, so no text
 * is kept here between calls.
 */
#include "settings/config_screen_texts.h"

#include "core/texts/pos_text.h"

ConfigScreenTexts::ConfigScreenTexts(QString code)
    : m_code(std::move(code))
{
}

QString ConfigScreenTexts::text(const QString &key, const Values &values) const
{
    return PosText::fromCode(m_code).config(key, values);
}

QString ConfigScreenTexts::ui(const QString &key) const
{
    return PosText::fromCode(m_code).ui(key);
}

QString ConfigScreenTexts::serverError() const
{
    return PosText::fromCode(m_code).serverError();
}
