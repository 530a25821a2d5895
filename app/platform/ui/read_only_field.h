#pragma once

#include "platform/app_export.h"

class QWidget;

// An input that shows a value which cannot be changed where it stands (a header on a summary
// view): it takes neither focus nor clicks, so no caret or selection suggests typing, and
// KivoStyle draws it as a value rather than as an input. `field` is a QLineEdit, QTextEdit or
// QPlainTextEdit (made read-only too) or any other widget.
namespace ReadOnlyField {

APP_EXPORT void mark(QWidget *field);
// Whether `field` was marked.
APP_EXPORT bool isMarked(const QWidget *field);

} // namespace ReadOnlyField
