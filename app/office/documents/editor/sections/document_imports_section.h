#pragma once

#include "platform/app_export.h"

#include <QPointer>
#include <QWidget>

class DocumentFormDialogState;
class DocumentSectionModel;
class QLabel;
class QPushButton;

// "IMP/EXP": the document's import and export records, read again by "ATUALIZAR". The
// button is never off, not even while a write runs: each press starts its own read.
class APP_EXPORT DocumentImportsSection : public QWidget
{
    Q_OBJECT
public:
    explicit DocumentImportsSection(DocumentFormDialogState *state, QWidget *parent = nullptr);

    DocumentSectionModel *model() const { return m_model; }
    QPushButton *refreshButton() const { return m_refresh; }
    QLabel *emptyText() const { return m_empty; }

private:
    void refresh();

    QPointer<DocumentFormDialogState> m_state;
    DocumentSectionModel *m_model = nullptr;
    QPushButton *m_refresh = nullptr;
    QLabel *m_empty = nullptr;
};
