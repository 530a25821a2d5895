/*
 * Defines the interface's virtual destructor out of line, giving its vtable one home.
 */
#include "core/errors/user_readable_failure.h"

UserReadableFailure::~UserReadableFailure() = default;
