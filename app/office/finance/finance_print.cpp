/*
 * Opens the print of a finance document and supplies the queries an opened print makes. The print
 * path checks the row and the running print, marks the document in the shared state, reads its
 * report, hands the first row to the registered opener and clears the mark when that finishes. The
 * workspace can disappear during either wait, so it is held weakly and checked before the state is
 * touched again.
 */
#include "office/finance/finance_print.h"

#include "controls/unavailable_page.h"
#include "core/client/no_answer.h"
#include "core/client/quenzor_service.h"
#include "core/errors/office_failure_text.h"
#include "core/errors/quenzor_exception.h"
#include "office/finance/finance_row_rules.h"
#include "office/shell/workspace_screen_state.h"
#include "platform/ui/snack_bar.h"

#include <QPointer>
#include <QWidget>

namespace {
QCoro::Task<Rows> queryFiscalPrint(QuenzorService *service, QuenzorSession session, QString action, QString query)
{
    // This action goes through execute() because it needs the document as a field as well as the
    // query; the others are plain queries.
    if (action == QLatin1String("Fiscal.Document.Print.Query")) {
        Row fields{{QStringLiteral("Documento"), query}};
        co_return co_await service->execute(session, std::move(action), query, 0, std::move(fields));
    }
    co_return co_await service->query(session, std::move(action), std::move(query));
}
} // namespace

WorkspaceExtensions::PrintLookup financePrintLookup(OfficeModuleContext context, bool fiscal)
{
    QPointer<QWidget> workspace(context.workspace);
    QuenzorService *service = context.service;
    const QuenzorSession session = context.session;
    return [workspace, service, session, fiscal](QString action, QString query) -> QCoro::Task<Rows> {
        // A print can outlive its workspace; from then on its queries no longer reach the service.
        if (!workspace) {
            return noAnswerTask<Rows>();
        }
        if (fiscal) {
            return queryFiscalPrint(service, session, std::move(action), std::move(query));
        }
        return service->query(session, std::move(action), std::move(query));
    };
}

QCoro::Task<void> printFinanceDocument(OfficeModuleContext context, Row row)
{
    QPointer<QWidget> workspace(context.workspace);
    if (!workspace) {
        co_return;
    }
    WorkspaceScreenState *state = context.state;
    // Any running print blocks a new one, not just a print of the same document.
    if (!financeDocumentCanPrint(row) || !state->printingDocument.isEmpty()) {
        co_return;
    }
    // Looked up before the mark is set, so that leaving here has nothing to clear.
    const WorkspaceExtensions::PrintOpener opener = workspaceExtensions().openDocumentPrint;
    if (!opener) {
        SnackBar::show(workspace, UnavailablePage::message());
        co_return;
    }
    const QString document = row.value(QStringLiteral("Documento")).trimmed();
    // Set before the first wait; a second click meanwhile then stops at the check above.
    state->printingDocument = document;
    state->notify();
    std::exception_ptr failure;
    try {
        Row fields{{QStringLiteral("Documento"), document}};
        const Rows reply = co_await context.service->execute(context.session, QStringLiteral("Document.Print.Query"),
                                                             document, 0, std::move(fields));
        // constFirst() below needs at least one row. The exception lands in the catch below and is
        // reported like any other failure.
        if (reply.isEmpty()) {
            throw QuenzorException(QStringLiteral("O servidor não devolveu o relatório do documento."),
                                   QStringLiteral("SERVICE_ERROR"));
        }
        if (!workspace) {
            co_return;
        }
        WorkspaceExtensions::PrintLookup lookup = financePrintLookup(context);
        QCoro::Task<void> shown = opener(workspace, reply.constFirst(), std::move(lookup));
        co_await std::move(shown);
    } catch (...) {
        // Carried out of the handler so that success and failure share the same clean-up.
        failure = std::current_exception();
    }
    // Once the workspace is gone, neither the message nor the state is touched.
    if (!workspace) {
        co_return;
    }
    if (failure) {
        SnackBar::show(workspace,
                       OfficeFailureText::printFailed(QStringLiteral("Não foi possível abrir a impressão: "), failure));
    }
    // The opener's task has been awaited by now, so the mark covers the whole print and not just
    // the report's query.
    state->printingDocument.clear();
    state->notify();
}
