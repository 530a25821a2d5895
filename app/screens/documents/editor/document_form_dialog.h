#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"
#include "screens/workspace/workspace_extensions.h"

#include <QWidget>

class DocumentCompanyHeader;
class DocumentFormDialogState;
class DocumentSummaryBox;
class QLabel;
class QVBoxLayout;

// The document editor the workspace shows in place of the document list: one card at most
// 1240 pixels wide holding the action bar (existing documents), the error line, one red line
// per failed section load, and the body. The editor starts loading when it is made.
class APP_EXPORT DocumentFormDialog : public QWidget
{
    Q_OBJECT
public:
    static constexpr int maximumWidth = 1240;

    DocumentFormDialog(Row row, bool isNew, WorkspaceEditorCallbacks callbacks, QWidget *parent = nullptr);

    DocumentFormDialogState *state() const { return m_state; }
    // Where the action bar goes; hidden for a new document.
    QWidget *actionBarSlot() const { return m_actionBar; }
    QWidget *body() const { return m_body; }
    DocumentCompanyHeader *companyHeader() const { return m_companyHeader; }
    DocumentSummaryBox *summaryBox() const { return m_summaryBox; }
    // The red lines shown above the body, in order.
    QStringList errorLines() const;

private:
    void refreshErrors();

    DocumentFormDialogState *m_state = nullptr;
    QWidget *m_actionBar = nullptr;
    QLabel *m_error = nullptr;
    QWidget *m_sectionErrors = nullptr;
    QVBoxLayout *m_sectionErrorsLayout = nullptr;
    QWidget *m_body = nullptr;
    DocumentCompanyHeader *m_companyHeader = nullptr;
    DocumentSummaryBox *m_summaryBox = nullptr;
};
