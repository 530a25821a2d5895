#pragma once

#include "core/client/quenzor_session.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QToolButton;
class QuenzorService;
class TabletAdminDocuments;
class TabletAdminScreenState;
class UserConfigForm;

// The administration page of the office: document types and their series (module 10,
// documents mode) or the signed-in user's settings (module 11). It runs the loads, the edit
// dialogs and the writes; it cannot be left while one runs.
class APP_EXPORT TabletAdminScreen : public QWidget
{
    Q_OBJECT
public:
    TabletAdminScreen(QuenzorService *service, QuenzorSession session, bool documentsMode,
                      QWidget *parent = nullptr);

    TabletAdminScreenState *state() const { return m_state; }
    // The support account's name the user form compares with; tests set their own before
    // the configuration arrives.
    void setSupportUser(const QString &name) { m_supportUser = name; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();
    void leave();
    void showState();
    void showUserForm();
    void selectType(const QString &type);
    QCoro::Task<void> edit(Row row, bool isSeries, bool create);
    QCoro::Task<void> send(Row series);
    QCoro::Task<void> write(QString operation, Row fields);

    TabletAdminScreenState *m_state = nullptr;
    QString m_supportUser;
    QToolButton *m_back = nullptr;
    QToolButton *m_refresh = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_error = nullptr;
    TabletAdminDocuments *m_documents = nullptr;
    QScrollArea *m_userArea = nullptr;
    QPointer<UserConfigForm> m_form;
    QString m_formStamp;
};
