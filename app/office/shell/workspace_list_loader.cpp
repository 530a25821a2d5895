#include "office/shell/workspace_list_loader.h"

#include "core/client/quenzor_service.h"
#include "core/errors/quenzor_error_text.h"
#include "core/errors/quenzor_exception.h"
#include "office/documents/document_module_rules.h"
#include "office/documents/documents_module.h"
#include "office/finance/account/current_account_rows.h"
#include "office/finance/search/document_search_module.h"
#include "office/shell/workspace_modules.h"
#include "office/shell/workspace_screen_state.h"
#include "platform/errors/format_error.h"

#include <QPointer>
#include <QTimer>

namespace {
// One page of the catalogue; "Carregar mais" asks for the next one.
constexpr int kCatalogPage = 20;
}

WorkspaceListLoader::WorkspaceListLoader(QuenzorService *service, QuenzorSession session, WorkspaceScreenState *state,
                                         QObject *parent)
    : QObject(parent)
    , m_service(service)
    , m_session(std::move(session))
    , m_state(state)
{
}

Row WorkspaceListLoader::moduleFields() const
{
    switch (m_state->selectedModule) {
    case WorkspaceModules::entities:
        return Row{{QStringLiteral("Limite"), QStringLiteral("50")},
                   {QStringLiteral("Aberto"), m_state->entities.open},
                   {QStringLiteral("Fechado"), m_state->entities.closed},
                   {QStringLiteral("Divida"), m_state->entities.debt}};
    case WorkspaceModules::catalog:
        return Row{{QStringLiteral("Categoria"), m_state->categoryFilter},
                   {QStringLiteral("Limite"), QString::number(kCatalogPage)}};
    case WorkspaceModules::currentAccount:
        return Row{{QStringLiteral("Entidade"), m_state->account.customer},
                   {QStringLiteral("Data_Inicio"), m_state->account.startDate},
                   {QStringLiteral("Data_Fim"), m_state->account.endDate},
                   {QStringLiteral("Moeda"), m_state->account.currency},
                   {QStringLiteral("Morada"), m_state->account.address}};
    case WorkspaceModules::documentSearch:
        // Throws FormatError on dates that do not read; nothing is sent then.
        return DocumentSearchModule::searchFields(*m_state);
    case WorkspaceModules::documents:
        return DocumentsModule::listFields(*m_state);
    default:
        return Row();
    }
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
    QPointer<WorkspaceListLoader> self(this);
    WorkspaceScreenState *state = m_state;
    const int generation = ++state->requestGeneration;
    const int module = state->selectedModule;
    const int page = more ? state->currentPage + 1 : 0;
    state->loading = true;
    state->errorText.reset();
    if (!more) {
        state->replaceRows({});
        state->totalCount = 0;
    }
    state->notify();

    const QString filter = (module == WorkspaceModules::currentAccount ? state->account.customer : state->searchText)
                               .trimmed();
    bool allowed = true;
    if (module == WorkspaceModules::entities) {
        allowed = QuenzorService::hasMinimumEntitySearch(filter);
    } else if (module == WorkspaceModules::currentAccount) {
        allowed = !filter.isEmpty() && !state->account.address.trimmed().isEmpty() && !state->account.loadingAddresses;
    } else if (module != WorkspaceModules::home && module != WorkspaceModules::documents
               && module != WorkspaceModules::categories && module != WorkspaceModules::documentSearch
               && module != WorkspaceModules::catalog) {
        // The catalogue lists every article when neither a text nor a category narrows it.
        allowed = !filter.isEmpty();
    }
    if (!allowed) {
        endWithoutRequest(std::nullopt);
        co_return;
    }
    if (module != WorkspaceModules::home && module != WorkspaceModules::documentSearch && filter == QLatin1String("%")) {
        endWithoutRequest(QuenzorErrorText::localize(QStringLiteral("Indique um filtro válido para pesquisar."),
                                                     QStringLiteral("INVALID_REQUEST")));
        co_return;
    }

    QuenzorService *service = m_service;
    const QuenzorSession session = m_session;
    const QString action = WorkspaceModules::at(module).action;
    bool sessionEnded = false;
    try {
        Rows reply;
        if (module == WorkspaceModules::home) {
            reply = co_await service->query(session, action, state->searchText, page);
        } else if (module == WorkspaceModules::categories) {
            reply = co_await service->execute(session, action, QString(), page);
        } else {
            const QString query = module == WorkspaceModules::currentAccount ? state->account.customer : state->searchText;
            reply = co_await service->execute(session, action, query, page, moduleFields());
        }
        if (!self || generation != state->requestGeneration) {
            co_return;
        }
        apply(module, page, more, reply);
    } catch (const QuenzorException &e) {
        if (!self || generation != state->requestGeneration) {
            co_return;
        }
        state->loading = false;
        const QString shown = QuenzorErrorText::localize(e.rawMessage, e.code, e.fromServer);
        if (e.code == QLatin1String("SESSION_INVALID")) {
            sessionEnded = true;
        } else if (module != WorkspaceModules::currentAccount
            && (e.code == QLatin1String("ACTION_UNKNOWN") || shown.contains(QStringLiteral("não disponível")))) {
            state->currentPage = page;
            state->replaceRows({});
            state->totalCount = 0;
        } else {
            state->errorText = shown;
        }
        state->notify();
    } catch (const FormatError &e) {
        if (!self || generation != state->requestGeneration) {
            co_return;
        }
        state->loading = false;
        state->replaceRows({});
        state->totalCount = 0;
        state->errorText = QuenzorErrorText::forDisplay(e);
        state->notify();
    } catch (...) {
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

void WorkspaceListLoader::apply(int module, int page, bool more, const Rows &reply)
{
    WorkspaceScreenState *state = m_state;
    Rows kept = reply;
    // Documents: each row with its type's description, only the rows of the chosen type.
    bool documentsDropped = false;
    if (module == WorkspaceModules::documents) {
        kept = DocumentModuleRules::keptDocumentRows(reply, state->documents.typeFilter, state->documents.types);
        documentsDropped = kept.size() < reply.size();
    }
    if (module == WorkspaceModules::currentAccount) {
        // Each line gets its running balance; one unreadable amount fails the whole reply
        // (FormatError) before anything is shown.
        kept = currentAccountRows(kept);
    }
    state->currentPage = page;
    if (more) {
        state->appendRows(kept);
    } else {
        state->replaceRows(kept);
    }
    int total = int(state->rows.size());
    if (!reply.isEmpty()) {
        bool isInteger = false;
        const int reported = reply.constFirst().value(QStringLiteral("Total")).trimmed().toInt(&isInteger);
        total = isInteger ? reported : int(reply.size());
    }
    if (module == WorkspaceModules::currentAccount) {
        total = int(state->rows.size());
    }
    if (documentsDropped) {
        // The server sent rows of other types: only the kept ones are counted. A server that
        // filtered already keeps its own total, so its further pages stay reachable.
        total = int(state->rows.size());
    }
    state->totalCount = total;
    state->loading = false;
    state->notify();
}

void WorkspaceListLoader::delayedLoad()
{
    ++m_state->requestGeneration;
    m_state->searchTimer()->stop();
    if (m_state->selectedModule == WorkspaceModules::entities
        && !QuenzorService::hasMinimumEntitySearch(m_state->searchText)) {
        Q_EMIT loadRequested();
        return;
    }
    m_state->searchTimer()->start();
}
