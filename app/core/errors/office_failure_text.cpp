/*
 * Forwards to the shared failure and message describers with officeTexts() fixed as the language;
 * printFailed joins prefix and reason with no separator of its own, so the prefix must end with
 * one.
 */
#include "core/errors/office_failure_text.h"

#include "core/errors/failure_text.h"
#include "core/errors/quenzor_error_text.h"
#include "core/texts/office_texts.h"

namespace OfficeFailureText {

QString describe(const std::exception_ptr &failure)
{
    return FailureText::describe(failure, officeTexts());
}

QString localize(const QString &message, const std::optional<QString> &code, bool fromServer)
{
    return QuenzorErrorText::localize(message, code, fromServer, officeTexts());
}

QString printFailed(const QString &prefix, const std::exception_ptr &failure)
{
    return prefix + describe(failure);
}

} // namespace OfficeFailureText
