#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QPointer>
#include <QWidget>

class DocumentFormDialogState;
class DocumentFormInputs;
class DocumentSectionModel;
class QPushButton;

// "DUPLICATA": the fields of the instalments to generate, "GERAR", and the instalments the
// back end holds for the document (one "Sem duplicatas" row when it holds none).
class APP_EXPORT DocumentDuplicataSection : public QWidget
{
    Q_OBJECT
public:
    DocumentDuplicataSection(DocumentFormDialogState *state, DocumentFormInputs *inputs, QWidget *parent = nullptr);

    // The rows the table shows for `duplicates`.
    static Rows shownRows(const Rows &duplicates);
    static DocumentSectionModel *duplicateModel(QObject *parent = nullptr);

    DocumentSectionModel *model() const { return m_model; }
    QPushButton *createButton() const { return m_create; }

private:
    void refresh();

    QPointer<DocumentFormDialogState> m_state;
    DocumentSectionModel *m_model = nullptr;
    QPushButton *m_create = nullptr;
};
