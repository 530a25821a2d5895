#pragma once

#include "platform/app_export.h"
#include "pos/sale/classic_workspace_pages.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

// The lines of a waiter entry just registered, under a header with the brand, the position
// and the operator; "Nova entrada" closes the page.
class APP_EXPORT ClassicEntryReviewScreen : public QWidget
{
    Q_OBJECT
public:
    explicit ClassicEntryReviewScreen(ClassicEntryReviewRequest request, QWidget *parent = nullptr);

    // "Mesa 12 · Entrada registada" or "Comanda 0042 · Entrada registada".
    static QString title(const ClassicEntryReviewRequest &request);

    // Pushes the review over `owner`'s pages and waits until it is closed.
    static QCoro::Task<void> open(QWidget *owner, ClassicEntryReviewRequest request);
};
