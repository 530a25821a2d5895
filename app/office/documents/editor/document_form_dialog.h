#pragma once

#include "office/shell/workspace_extensions.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QWidget>

class DocumentActionBar;
class DocumentCompanyHeader;
class DocumentFormDialogState;
class DocumentFormInputs;
class DocumentSummaryBox;
class QLabel;
class QVBoxLayout;

// The document editor the workspace shows in place of the document list: one card at most
// 1240 pixels wide holding the action bar (existing documents), the error line, one red line
// per failed section load, and the body: the new-document form, or the "DOCUMENTOS" view or
// the complementary view of an existing document. The editor starts loading when it is made.
class APP_EXPORT DocumentFormDialog : public QWidget
{
    Q_OBJECT
public:
    static constexpr int maximumWidth = 1240;

    DocumentFormDialog(Row row, bool isNew, WorkspaceEditorCallbacks callbacks, QWidget *parent = nullptr);

    DocumentFormDialogState *state() const { return m_state; }
    // The action bar; hidden for a new document.
    QWidget *actionBarSlot() const;
    DocumentActionBar *actionBar() const { return m_actionBar; }
    QWidget *body() const { return m_body; }
    // The view the body shows now.
    QWidget *view() const { return m_view; }
    DocumentFormInputs *inputs() const { return m_inputs; }
    // The company header and totals of the view on screen (none where the view has none).
    DocumentCompanyHeader *companyHeader() const;
    DocumentSummaryBox *summaryBox() const;
    // The red lines shown above the body, in order.
    QStringList errorLines() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refreshErrors();
    void showView();

    DocumentFormDialogState *m_state = nullptr;
    DocumentFormInputs *m_inputs = nullptr;
    DocumentActionBar *m_actionBar = nullptr;
    QLabel *m_error = nullptr;
    QWidget *m_sectionErrors = nullptr;
    QVBoxLayout *m_sectionErrorsLayout = nullptr;
    QWidget *m_body = nullptr;
    QWidget *m_view = nullptr;
    bool m_viewIsMain = false;
    bool m_viewLocked = false; // the complement view was built for a closed document
};
