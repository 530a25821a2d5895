#pragma once

#include "platform/app_export.h"

#include <QList>
#include <QString>

// The choices of the assistant's selector bar, and which of them an access level may use.
namespace AiScreenChoices {

struct Choice
{
    QString code;
    QString label;
};

// "rapido", "medio", "lento"; labels are text keys of the interface.
APP_EXPORT const QList<Choice> &models();
APP_EXPORT const QList<Choice> &programs();
// The 21 topics in their order.
APP_EXPORT const QList<Choice> &topics();
// The topics an access level lists: all at "0", four at "1", three at "2", else "Geral" alone.
APP_EXPORT QList<Choice> topicsFor(const QString &accessLevel);
// Only level "0" may change the program and the topic.
APP_EXPORT bool mayChooseProgramAndTopic(const QString &accessLevel);

} // namespace AiScreenChoices
