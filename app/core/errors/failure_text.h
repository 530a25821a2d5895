#pragma once

#include "platform/app_export.h"

#include <QString>

#include <exception>

class PosText;

// The one line a user reads for a failure, in `texts`' language: the failure's own sentence
// when it has one a user can read, never its kind nor a word of the wire. `noAnswer` is true
// when the caller's transport saw no server at all: then that is what the user is told.
namespace FailureText {
APP_EXPORT QString describe(const std::exception_ptr &error, const PosText &texts, bool noAnswer = false);
// True for text no user should read: action names, protocol words, request ids, markup, codes.
APP_EXPORT bool technical(const QString &message);
} // namespace FailureText
