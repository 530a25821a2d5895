#pragma once

#include "core/client/quenzor_session.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QObject>

#include <functional>

class OfficeModule;
class QuenzorService;
class WorkspaceScreenState;

// The one load of every list module: asks the module what to send (or why nothing is sent),
// sends it, and applies only the newest reply, as the module keeps it. Failures it cannot
// word reach the caller; whoever starts it from a timer or a button shows them.
class APP_EXPORT WorkspaceListLoader : public QObject
{
    Q_OBJECT
public:
    WorkspaceListLoader(QuenzorService *service, QuenzorSession session, WorkspaceScreenState *state,
                        QObject *parent = nullptr);

    // Run when the back end says the session is over.
    std::function<QCoro::Task<void>()> onSessionEnded;
    // The workspace's module of an index.
    std::function<OfficeModule *(int index)> moduleAt;

    QCoro::Task<void> load(bool more = false);
    // The search field changed: drops a reply in flight and waits for a pause in typing.
    void delayedLoad();

Q_SIGNALS:
    // Asks for an immediate load (started by the owner, which catches its failures).
    void loadRequested();

private:
    void endWithoutRequest(std::optional<QString> error);
    void apply(const OfficeModule &module, int page, bool more, const Rows &reply);

    QuenzorService *m_service = nullptr;
    QuenzorSession m_session;
    WorkspaceScreenState *m_state = nullptr;
};
