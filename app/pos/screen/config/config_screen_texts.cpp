#include "pos/screen/config/config_screen.h"

#include "pos/functions/i18n/pos_text.h"

#include <QPointer>

// The page speaks the language chosen on it, not the application's current one, so that a
// new choice shows at once.
QString ConfigScreen::text(const QString &key) const
{
    return PosText::fromCode(m_speechLocale).config(key);
}

QString ConfigScreen::text(const QString &key, const QList<std::pair<QString, QVariant>> &values) const
{
    return PosText::fromCode(m_speechLocale).config(key, values);
}

QString ConfigScreen::serverErrorText() const
{
    return PosText::fromCode(m_speechLocale).serverError();
}

ConfigurationPinTexts ConfigScreen::pinTexts() const
{
    QPointer<const ConfigScreen> self(this);
    return ConfigurationPinTexts{[self](const QString &key) { return self ? self->text(key) : key; },
                                 serverErrorText()};
}
