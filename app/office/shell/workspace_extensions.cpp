/*
 * Finds, through the navigator's routes, the workspace that a page was opened over, and holds the
 * registry from which the workspace takes its plugged-in pages.
 */
#include "office/shell/workspace_extensions.h"

#include "platform/ui/navigator.h"

#include <QWidget>

WorkspaceDocumentOpening::~WorkspaceDocumentOpening() = default;

WorkspaceDocumentOpening *WorkspaceDocumentOpening::under(const QWidget *page)
{
    Navigator *navigator = Navigator::of(page);
    if (!navigator) {
        return nullptr;
    }
    const QList<QWidget *> routes = navigator->routes();
    qsizetype at = -1;
    // `page` may sit deep inside a route, so its parents are tried in turn; with no match `at`
    // stays -1, the loop below is skipped and the result is null.
    for (const QWidget *w = page; w && at < 0; w = w->parentWidget()) {
        at = routes.indexOf(const_cast<QWidget *>(w));
    }
    // From the page's own route down: the first workspace met is the one the page was opened from.
    for (qsizetype i = at; i >= 0; --i) {
        QWidget *route = routes.at(i);
        if (!route) {
            continue;
        }
        if (auto *workspace = dynamic_cast<WorkspaceDocumentOpening *>(route)) {
            return workspace;
        }
        for (QWidget *inside : route->findChildren<QWidget *>()) {
            if (auto *workspace = dynamic_cast<WorkspaceDocumentOpening *>(inside)) {
                return workspace;
            }
        }
    }
    return nullptr;
}

WorkspaceExtensions &workspaceExtensions()
{
    // Built on the first call, so callers don't depend on the order of static initialisation.
    static WorkspaceExtensions extensions;
    return extensions;
}
