#pragma once

#include "platform/app_export.h"

#include <QWidget>

// Stands where a page of the office is not part of this build yet: says so plainly and
// leads back.
class APP_EXPORT UnavailablePage : public QWidget
{
    Q_OBJECT
public:
    explicit UnavailablePage(const QString &title, QWidget *parent = nullptr);

    static QString message();
    // The same words as a panel, for views shown inside the workspace.
    static QWidget *panel(const QString &title, QWidget *parent);
};
