/*
 * Defines the destructor out of line, which gives the class's vtable one home in the exporting
 * library.
 */
#include "platform/format_error.h"

FormatError::~FormatError() = default;
