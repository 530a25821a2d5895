#pragma once

#include "platform/app_export.h"

#include <QString>

class QLabel;
class QWidget;
class WebViewWidget;

// What the map frames (an entity's map, the delivery map) are made of: a white prompt while
// there is no address, else a web view showing the map page.
namespace MapFrameParts {

APP_EXPORT QLabel *prompt(QWidget *parent, const QString &text, const QString &objectName);
// Nothing when this system has no web view; the frame then stays empty.
APP_EXPORT WebViewWidget *view(QWidget *parent, const QString &objectName, const QString &html);

} // namespace MapFrameParts
