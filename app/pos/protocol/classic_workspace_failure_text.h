#pragma once

#include "platform/app_export.h"

#include <QString>

#include <exception>

class PosText;

// What the sale workspace shows for a failure: the message alone, never the kind of the
// failure; when no server answered, the sentence that says so. Refusals keep their own text.
namespace ClassicWorkspaceFailureText {
APP_EXPORT QString describe(std::exception_ptr error, const PosText &text);
}
