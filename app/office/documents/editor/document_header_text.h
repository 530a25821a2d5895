#pragma once

#include "platform/app_export.h"

#include <QString>

#include <optional>

namespace DocumentForm {

// The company header the back end sends as HTML, as plain lines: line-break tags and the
// ends of paragraphs, divisions and table rows break lines, other tags become spaces,
// "&nbsp;" and "&amp;" are read, runs of blanks shrink to one. Empty when none came.
APP_EXPORT QString plainHeaderText(const std::optional<QString> &header);

} // namespace DocumentForm
