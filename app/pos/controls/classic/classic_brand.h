#pragma once

#include "platform/app_export.h"

#include <QString>

// Which brand strip the classic screens show.
enum class ClassicBrand { corvalis, brisko, tolvane };

// The brand of a point-of-sale endpoint, recognised by a word in its address.
APP_EXPORT ClassicBrand classicBrandForServer(const QString &serverText);
