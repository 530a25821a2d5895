#pragma once

#include "office/finance/account/account_status_draft.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The state of one current-account line, from which its document is cancelled. It closes
// with true after a confirmed cancellation; while the cancellation runs nothing closes it.
class APP_EXPORT AccountStatusDialog : public QDialog
{
    Q_OBJECT
public:
    // Sends "Document.Cancel" for (document, reason) and gives the reply's rows.
    using Cancel = std::function<QCoro::Task<Rows>(QString document, QString reason)>;

    AccountStatusDialog(const Row &row, Cancel cancel, QWidget *parent = nullptr);

    const AccountStatusDraft &draft() const { return m_draft; }
    QComboBox *situationBox() const { return m_situation; }
    QLineEdit *reasonField() const { return m_reason; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *closeButton() const { return m_close; }
    QString shownError() const;

    // Shows the dialog over `context`'s window; true when the document was cancelled.
    static QCoro::Task<bool> ask(QWidget *context, Row row, Cancel cancel);

    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QCoro::Task<void> sendCancel();
    void refresh();

    AccountStatusDraft m_draft;
    Cancel m_send;
    QComboBox *m_situation = nullptr;
    QLineEdit *m_reason = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_close = nullptr;
    QPushButton *m_cancel = nullptr;
};
