#pragma once

#include "platform/app_export.h"

#include <QString>

#include <exception>
#include <optional>

class PosText;

// Turns whatever went wrong into the one line the operator reads, in the chosen language:
// shown as it came, replaced by a fixed text, or hidden behind the general server error.
class APP_EXPORT QuenzorErrorText
{
public:
    static QString localize(const QString &rawMessage, const std::optional<QString> &code = std::nullopt,
                            bool fromServer = false);
    // The same in the language of `texts`, whatever language the operator chose.
    static QString localize(const QString &rawMessage, const std::optional<QString> &code, bool fromServer,
                            const PosText &texts);
    // What FailureText::describe says in the operator's language.
    static QString forDisplay(const std::exception_ptr &error);
    // A print that could not be opened: `portuguesePrefix` and why, in Portuguese; in another
    // language that language's "Printing failed: why", never a Portuguese head on a translated reason.
    static QString printFailed(const QString &portuguesePrefix, const std::exception_ptr &error);
    static QString sessionTitle();
    // The sentence shown when the company session has ended.
    static QString sessionMessage();
    static QString entitySearchMinimumHint();
    // The same in the language of `texts`.
    static QString entitySearchMinimumHint(const PosText &texts);

    // The operator's language as a lower-case translation code ("pt", "pt-br", "zh-hans").
    static QString languageCode();
    // Lower-cased, accents of Portuguese removed, for phrase matching.
    static QString normalize(const QString &text);
};
