#pragma once

#include "platform/app_export.h"

#include <QCoroTask>

class QDialog;

// Waits for a dialog opened with open() to finish, without a nested event loop. Resumes
// with QDialog::Rejected when the dialog is destroyed first (e.g. its parent closed).
APP_EXPORT QCoro::Task<int> awaitDialog(QDialog *dialog);
