#pragma once

#include "platform/app_export.h"
#include "platform/plugins/text_to_speech.h"

#include <QList>
#include <QString>

// Which of the engine's voices the settings screen offers for a speech code, and the
// sentence it speaks as a sample.
class APP_EXPORT ConfigVoiceCatalog
{
public:
    struct Option
    {
        QString name;
        QString locale;
        QString id() const { return locale + QStringLiteral("::") + name; }
        bool operator==(const Option &other) const = default;
    };

    // The voices of the speech code's region, or of its language when the region has
    // none; sorted by name.
    static QList<Option> matching(const QList<SpeechVoice> &voices, const QString &speechCode);
    // The sample sentence for a speech code; Portuguese for any code without its own.
    static QString sample(const QString &speechCode);
};
