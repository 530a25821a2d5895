#pragma once

#include "platform/app_export.h"

#include <QPointer>
#include <QWidget>

class DocumentFormDialogState;
class DocumentFormInputs;
class QPushButton;

// The form of a document that does not exist yet: back to the list, the company header
// beside the customer, currency, type, series and date, the general discounts, reference
// and notes, and "CRIAR DOCUMENTO". Choosing a type reads its series again.
class APP_EXPORT DocumentNewForm : public QWidget
{
    Q_OBJECT
public:
    DocumentNewForm(DocumentFormDialogState *state, DocumentFormInputs *inputs, QWidget *parent = nullptr);

    QPushButton *backButton() const { return m_back; }
    QPushButton *createButton() const { return m_create; }

private:
    void refresh();

    QPointer<DocumentFormDialogState> m_state;
    QPushButton *m_back = nullptr;
    QPushButton *m_create = nullptr;
};
