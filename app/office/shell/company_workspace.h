#pragma once

#include "core/client/quenzor_company.h"
#include "core/client/quenzor_service.h"
#include "core/client/quenzor_session.h"
#include "office/shell/workspace_screen.h"
#include "platform/app_export.h"
#include "platform/ui/input_barrier.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QStackedLayout;

// The page opened after a successful sign-in. Keeps the current company session, offers
// the user's companies in the top bar and shows the workspace of the current session.
// Owns the service it is given; the workspace borrows it.
class APP_EXPORT CompanyWorkspace : public QWidget
{
    Q_OBJECT
public:
    CompanyWorkspace(std::unique_ptr<QuenzorService> service, QList<QuenzorSession> sessions,
                     QWidget *parent = nullptr);
    ~CompanyWorkspace() override;

    QuenzorService *service() const { return m_service.get(); }
    const QList<QuenzorSession> &sessions() const { return m_sessions; }
    const QuenzorSession &current() const { return m_current; }
    const QList<QuenzorCompany> &companies() const { return m_companies; }
    bool isLoading() const { return m_loading; }
    bool isSwitching() const { return m_switching; }
    bool hasCompanyError() const { return m_error.has_value(); }
    bool isCompanyUnconfirmed() const { return m_companyUnconfirmed; }
    // The workspace of the current session; nullptr once the company is unconfirmed.
    WorkspaceScreen *workspace() const { return m_workspace; }
    // "<company>:<session id>" of the current workspace.
    QString workspaceKey() const;

    // Reads the company list; the last load to finish wins.
    QCoro::Task<void> loadCompanies();
    // Switches to the company `code`; nothing when it is already current or a switch runs.
    QCoro::Task<void> select(std::optional<QString> code);
    // The user chose `code` in the company box: asks first when an editor has unsaved edits,
    // then switches; kept editing, the box shows the current company again.
    void choose(std::optional<QString> code);
    // A new view of the company box, kept up to date with this frame.
    QWidget *makeCompanyHeader();

Q_SIGNALS:
    void changed();

private:
    void showWorkspace();
    void showUnconfirmed();
    void closeAbove();

    std::unique_ptr<QuenzorService> m_service;
    QList<QuenzorSession> m_sessions;
    QuenzorSession m_current;
    QList<QuenzorCompany> m_companies;
    std::optional<QString> m_error;
    bool m_loading = true;
    bool m_switching = false;
    bool m_companyUnconfirmed = false;
    QPointer<InputBarrier> m_switchOverlay;
    QStackedLayout *m_stack = nullptr;
    QPointer<WorkspaceScreen> m_workspace;
};
