#pragma once

#include "pos/documents/email/pos_email_suggestion_result.h"

#include <QMetaType>
#include <QString>

// The recipient dialog's answer: the trimmed address and the suggestions it was built on.
struct PosEmailSelection
{
    QString email;
    PosEmailSuggestionResult suggestions;
};
Q_DECLARE_METATYPE(PosEmailSelection)
