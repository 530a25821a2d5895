#include "pos/screen/config/config_screen.h"

#include <QPointer>

// PENDING: the settings texts come from PosText in the page's language (m_speechLocale)
// once the text tables are available; until then every key shows as itself, which is
// the lookup's own last fallback.
QString ConfigScreen::text(const QString &key) const
{
    return key;
}

QString ConfigScreen::serverErrorText() const
{
    return QStringLiteral("serverError");
}

ConfigurationPinTexts ConfigScreen::pinTexts() const
{
    QPointer<const ConfigScreen> self(this);
    return ConfigurationPinTexts{[self](const QString &key) { return self ? self->text(key) : key; },
                                 serverErrorText()};
}
