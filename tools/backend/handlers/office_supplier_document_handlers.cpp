// The supplier-documents workspace: its client puts "Supplier." in front of every document
// action. Each one answers as the customer side's action over the same stored documents
// (purchases are stored with side 'F' and addressed by their number like any document); the
// list, its suppliers and its types, and the create, know the side from the action's name.
#include "handler_areas.h"
#include "handler_registry.h"

namespace {
// The document search and its customer lists belong to the office's search, not to a workspace.
bool servesSupplierWorkspace(const QString &action)
{
    return !action.startsWith(QLatin1String("Document.Search"));
}
} // namespace

void registerSupplierDocumentHandlers(HandlerRegistry &registry)
{
    const QString jq = QStringLiteral("JQ");
    for (const QString &action : registry.actions(jq, QStringLiteral("Document."))) {
        const QString supplierAction = QStringLiteral("Supplier.") + action;
        if (!servesSupplierWorkspace(action) || registry.knowsAction(jq, supplierAction)) {
            continue;
        }
        const std::optional<HandlerRegistry::Entry> entry = registry.find(jq, action, QString());
        if (entry) {
            registry.add(jq, supplierAction, {}, entry->kind, entry->handler);
        }
    }
}
