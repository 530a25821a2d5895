#pragma once

#include "platform/app_export.h"

#include <QString>

class QPushButton;
class QWidget;

// The frame the plain point-of-sale pages share: their light background and the back arrow
// that closes them.
namespace PosPageChrome {

// Names `page` and gives it the pages' background.
APP_EXPORT void setUp(QWidget *page, const QString &objectName);
// A flat "←" button named `objectName` that pops `page` off its navigator.
APP_EXPORT QPushButton *backButton(QWidget *page, const QString &objectName, const QString &accessibleName);

} // namespace PosPageChrome
