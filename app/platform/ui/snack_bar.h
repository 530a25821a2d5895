#pragma once

#include "platform/app_export.h"

#include <QString>

#include <chrono>

class QWidget;

// A short message over the bottom of the window that holds `anchor`. A new one replaces
// the one already shown.
class APP_EXPORT SnackBar
{
public:
    static void show(QWidget *anchor, const QString &text,
                     std::chrono::milliseconds duration = std::chrono::milliseconds(4000));
    // Text of the snack bar shown over `anchor`'s window, or empty.
    static QString currentText(const QWidget *anchor);
};
