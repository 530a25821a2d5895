#pragma once

#include "platform/app_export.h"

#include <QString>

class QLabel;
class QPushButton;
class QStackedWidget;
class QWidget;

// The busy page and the error page with its retry button that a loading page shows in its body.
struct APP_EXPORT LoadPages
{
    QWidget *progress = nullptr;
    QWidget *error = nullptr;
    QLabel *errorLabel = nullptr;
    QPushButton *retry = nullptr;

    // Adds both pages to `body`; their parts are named "<prefix>-progress", "-error", "-retry".
    static LoadPages addTo(QStackedWidget *body, const QString &prefix, const QString &retryText);
};
