#pragma once

#include "core/texts/pos_text.h"
#include "platform/app_export.h"

// The texts of the office's and the service desk's screens. Their captions are Portuguese
// whatever language the session chose, so a sentence beside a field or a failure line of theirs
// reads in Portuguese too: one language per screen.
APP_EXPORT PosText officeTexts();
