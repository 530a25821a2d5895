#pragma once

#include "platform/app_export.h"

#include <QPointer>
#include <QWidget>

class DocumentFormDialogState;
class DocumentFormInputs;
class DocumentSectionModel;
class QPushButton;

// "LACRES": record a seal number on the document; the seals the back end holds below.
class APP_EXPORT DocumentSealsSection : public QWidget
{
    Q_OBJECT
public:
    DocumentSealsSection(DocumentFormDialogState *state, DocumentFormInputs *inputs, QWidget *parent = nullptr);

    DocumentSectionModel *model() const { return m_model; }
    QPushButton *createButton() const { return m_create; }
    QPushButton *refreshButton() const { return m_refresh; }

private:
    QPointer<DocumentFormDialogState> m_state;
    DocumentSectionModel *m_model = nullptr;
    QPushButton *m_create = nullptr;
    QPushButton *m_refresh = nullptr;
};
