/*
 * Fetches a module's rows page by page into the shared WorkspaceScreenState and notifies whoever
 * follows it. load() asks the module for its request, awaits the service, and passes the reply to
 * apply() or turns a failure into state. Each load takes a new requestGeneration, and
 * delayedLoad() advances it too, so a reply that comes back under an older number is dropped.
 */
#include "office/shell/workspace_list_loader.h"

#include "core/client/quenzor_service.h"
#include "core/errors/office_failure_text.h"
#include "core/errors/quenzor_exception.h"
#include "office/shell/office_module.h"
#include "office/shell/workspace_modules.h"
#include "office/shell/workspace_screen_state.h"
#include "platform/errors/format_error.h"

#include <QPointer>
#include <QTimer>

WorkspaceListLoader::WorkspaceListLoader(QuenzorService *service, QuenzorSession session, WorkspaceScreenState *state,
                                         QObject *parent)
    : QObject(parent)
    , m_service(service)
    , m_session(std::move(session))
    , m_state(state)
{
}

void WorkspaceListLoader::endWithoutRequest(std::optional<QString> error)
{
    m_state->loading = false;
    m_state->currentPage = 0;
    m_state->replaceRows({});
    m_state->totalCount = 0;
    m_state->errorText = std::move(error);
    m_state->notify();
}

QCoro::Task<void> WorkspaceListLoader::load(bool more)
{
    // The loader may be destroyed while a reply is awaited; `self` is then null, and it is tested
    // before the state or a member is used again.
    QPointer<WorkspaceListLoader> self(this);
    WorkspaceScreenState *state = m_state;
    const int generation = ++state->requestGeneration;
    const int module = state->selectedModule;
    // The state's page number advances only after the reply: when page 3 fails with an error text,
    // currentPage stays 2.
    const int page = more ? state->currentPage + 1 : 0;
    state->loading = true;
    state->errorText.reset();
    if (!more) {
        state->replaceRows({});
        state->totalCount = 0;
    }
    state->notify();

    QuenzorService *service = m_service;
    const QuenzorSession session = m_session;
    const QString action = WorkspaceModules::at(module).action;
    OfficeModule *current = moduleAt ? moduleAt(module) : nullptr;
    bool missingIsEmpty = true;
    // A catch handler can't contain co_await, so the handler only sets this flag and
    // onSessionEnded() is awaited after the try block.
    bool sessionEnded = false;
    try {
        // Throws FormatError on filters that do not read; nothing is sent then.
        const OfficeListRequest request = current ? current->listRequest() : OfficeListRequest::nothing();
        if (!request.send) {
            endWithoutRequest(request.refusal);
            co_return;
        }
        missingIsEmpty = request.missingIsEmpty;
        Rows reply;
        if (request.query) {
            reply = co_await service->query(session, action, request.text, page);
        } else {
            reply = co_await service->execute(session, action, request.text, page, request.fields);
        }
        if (!self || generation != state->requestGeneration) {
            co_return;
        }
        apply(*current, page, more, reply);
    } catch (const QuenzorException &e) {
        if (!self || generation != state->requestGeneration) {
            co_return;
        }
        state->loading = false;
        const QString shown = OfficeFailureText::describe(std::current_exception());
        if (e.code == QLatin1String("SESSION_INVALID")) {
            sessionEnded = true;
        } else if (missingIsEmpty
                   && (e.code == QLatin1String("ACTION_UNKNOWN") || shown.contains(QStringLiteral("não disponível")))) {
            // An action the server doesn't offer counts as an empty list instead of an error,
            // unless the module's request says otherwise.
            state->currentPage = page;
            state->replaceRows({});
            state->totalCount = 0;
        } else {
            state->errorText = shown;
        }
        state->notify();
    } catch (const FormatError &) {
        if (!self || generation != state->requestGeneration) {
            co_return;
        }
        state->loading = false;
        state->replaceRows({});
        state->totalCount = 0;
        state->errorText = OfficeFailureText::describe(std::current_exception());
        state->notify();
    } catch (...) {
        // Other failures go on to the caller, but the busy state is cleared first if no newer load
        // has taken it over.
        if (self && generation == state->requestGeneration) {
            state->loading = false;
            state->notify();
        }
        throw;
    }
    if (sessionEnded && self && onSessionEnded) {
        state->notify();
        co_await onSessionEnded();
    }
}

void WorkspaceListLoader::apply(const OfficeModule &module, int page, bool more, const Rows &reply)
{
    WorkspaceScreenState *state = m_state;
    // May throw FormatError (an amount that does not read): nothing of the page shows then.
    const OfficeListPage kept = module.keep(reply);
    state->currentPage = page;
    if (more) {
        state->appendRows(kept.rows);
    } else {
        state->replaceRows(kept.rows);
    }
    // The total is the "Total" of the reply's first row, so "120" gives 120; if that isn't a whole
    // number, the reply's size stands in. An empty reply gives the rows already held: 50 held and
    // an empty next page make 50, which ends the paging. With countKept the held rows count in
    // every case.
    int total = int(state->rows.size());
    if (!reply.isEmpty()) {
        bool isInteger = false;
        const int reported = reply.constFirst().value(QStringLiteral("Total")).trimmed().toInt(&isInteger);
        total = isInteger ? reported : int(reply.size());
    }
    if (kept.countKept) {
        total = int(state->rows.size());
    }
    state->totalCount = total;
    state->loading = false;
    state->notify();
}

void WorkspaceListLoader::delayedLoad()
{
    // Makes a reply still under way stale at once, so it can't fill the list with results for the
    // earlier text during the pause.
    ++m_state->requestGeneration;
    m_state->searchTimer()->stop();
    OfficeModule *current = moduleAt ? moduleAt(m_state->selectedModule) : nullptr;
    if (current && current->loadsWithoutPause()) {
        Q_EMIT loadRequested();
        return;
    }
    // Each call restarts the wait, so continued typing pushes the load back.
    m_state->searchTimer()->start();
}
