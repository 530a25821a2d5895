#pragma once

#include "platform/app_export.h"

#include <QCoroTask>
#include <QWidget>

// A view with its own state shown in the workspace's content area (debt receipts, fiscal
// documents, the service module). The workspace's refresh reaches it through reload().
class APP_EXPORT WorkspaceEmbeddedView : public QWidget
{
    Q_OBJECT
public:
    explicit WorkspaceEmbeddedView(QWidget *parent = nullptr)
        : QWidget(parent)
    {
    }

    virtual QCoro::Task<void> reload() = 0;
    // Views with several faces (the service module) switch between them; others ignore it.
    virtual void setView(int view) { Q_UNUSED(view); }
};
