#pragma once

#include "platform/app_export.h"

#include <QString>

class QDialog;
class QWidget;

// The assistant page's two dialogs, shown as navigator routes.
namespace AiScreenDialogs {

// A text under a title, selectable and scrolling, with "Fechar".
APP_EXPORT QDialog *details(const QString &title, const QString &text, QWidget *parent);
// "O que está errado na resposta?": pops with the trimmed comment (maybe empty) on "Enviar",
// with nothing on "Cancelar" or Esc.
APP_EXPORT QDialog *comment(QWidget *parent);

} // namespace AiScreenDialogs
