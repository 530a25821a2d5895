#pragma once

#include "platform/app_export.h"

#include <QPointer>
#include <QWidget>

class DocumentFormDialogState;
class DocumentFormInputs;
class QPushButton;

// "COMANDOS": copy the lines of another document, a final discount, delete every line, and
// move, copy or duplicate the document. Every command but the line copy asks first.
class APP_EXPORT DocumentCommandsSection : public QWidget
{
    Q_OBJECT
public:
    DocumentCommandsSection(DocumentFormDialogState *state, DocumentFormInputs *inputs, QWidget *parent = nullptr);

    // The button of `action` ("Document.Move", ...), or none.
    QPushButton *button(const QString &action) const;

private:
    QPushButton *command(const QString &text, const QString &action, const QString &title);

    QPointer<DocumentFormDialogState> m_state;
};
