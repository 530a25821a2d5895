#pragma once

#include "models/quenzor_session.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QString>

#include <functional>

#include <gmpxx.h>

class QuenzorService;
class QWidget;

// What the receipt dialog is opened with: the prepared debts of one entity.
struct APP_EXPORT ReceiptDialogArgs
{
    QuenzorService *service = nullptr;
    QuenzorSession session;
    QString entity;
    QString currency;
    QString kind;
    mpz_class totalCents;
    std::function<QCoro::Task<void>(Row row)> onPrintDocument;
};

// Opens the receipt for the prepared debts; true when a receipt was made.
APP_EXPORT QCoro::Task<bool> showReceiptDialog(QWidget *context, ReceiptDialogArgs args);
