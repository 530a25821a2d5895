#pragma once

#include "platform/app_export.h"

#include <QCoroTask>

class QDialog;
class QWidget;

// Waits for a dialog opened with open() to finish, without a nested event loop. Resumes
// with QDialog::Rejected when the dialog is destroyed first (e.g. its parent closed).
APP_EXPORT QCoro::Task<int> awaitDialog(QDialog *dialog);

// Shows `dialog` through the navigator of `context`'s window when it has one, else opens it over
// that window; resumes when it has closed. The dialog is deleted afterwards either way, so a
// caller reads what it chose through something it shares with the dialog.
APP_EXPORT QCoro::Task<void> showAndAwait(QWidget *context, QDialog *dialog);
