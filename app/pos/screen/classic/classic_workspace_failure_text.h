#pragma once

#include "platform/app_export.h"

#include <QString>

#include <exception>

class PosText;

// What the sale workspace shows for a failure: the kind as a prefix ("Bad state: ",
// "Exception: ", "FormatException: ") and the message; service failures keep their own text.
namespace ClassicWorkspaceFailureText {
APP_EXPORT QString describe(std::exception_ptr error, const PosText &text);
}
