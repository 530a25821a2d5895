#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;

// "Alterar classe": the class mark of one debt. "Gravar" sends the chosen class and closes
// with true once the reply holds it; a failure stays in the dialog.
class APP_EXPORT DebtClassDialog : public QDialog
{
    Q_OBJECT
public:
    using Save = std::function<QCoro::Task<Rows>(QString chosen)>;

    DebtClassDialog(const QString &current, Save save, QWidget *parent = nullptr);

    QComboBox *classList() const { return m_list; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }
    QString shownError() const;
    void reject() override;

    // Shown over `context`'s window; true when a class was saved.
    static QCoro::Task<bool> ask(QWidget *context, QString current, Save save);

private:
    QCoro::Task<void> sendSave();
    void setBusy(bool busy);

    Save m_send;
    bool m_busy = false;
    QComboBox *m_list = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_save = nullptr;
};
