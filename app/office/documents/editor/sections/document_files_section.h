#pragma once

#include "platform/app_export.h"

#include <QPointer>
#include <QWidget>

class DocumentFormDialogState;
class DocumentFormInputs;
class DocumentSectionModel;
class QPushButton;

// "FICHEIROS": choose one file, describe it and attach it to the document; the files the
// back end holds for the document below.
class APP_EXPORT DocumentFilesSection : public QWidget
{
    Q_OBJECT
public:
    DocumentFilesSection(DocumentFormDialogState *state, DocumentFormInputs *inputs, QWidget *parent = nullptr);

    static DocumentSectionModel *fileModel(QObject *parent = nullptr);

    DocumentSectionModel *model() const { return m_model; }
    QPushButton *chooseButton() const { return m_choose; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *refreshButton() const { return m_refresh; }

private:
    QPointer<DocumentFormDialogState> m_state;
    DocumentSectionModel *m_model = nullptr;
    QPushButton *m_choose = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_refresh = nullptr;
};
