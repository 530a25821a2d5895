/*
 * Keeps one map of record editors by root and answers from it which editor serves a root or an
 * action. Registration fills the map, and the lookups hand out pointers into its nodes. The
 * struct's own methods turn an open record into its identity key, its outbox name and its widget.
 */
#include "office/shell/office_record_editor.h"
#include "core/client/quenzor_service.h"

#include "office/shell/office_record_rows.h"
#include "office/shell/workspace_screen_state.h"

#include <map>

namespace {
// Nodes stay put: the editors handed out outlive a later registration.
std::map<QString, OfficeRecordEditor> &recordEditors()
{
    static std::map<QString, OfficeRecordEditor> editors;
    return editors;
}
} // namespace

QString OfficeRecordEditor::key(const Row &row, bool isNew) const
{
    return prefix + (isNew ? QStringLiteral("new") : OfficeRecordRows::presentText(row, identityKeys));
}

QString OfficeRecordEditor::recordOf(const OpenRecord &open) const
{
    if (open.isNew) {
        return QString();
    }
    const QString code = open.row.firstNonBlank(recordKeys).trimmed();
    // With the root "Document", a code " FT 1 " gives "Document/FT 1"; a blank code gives an empty
    // name, not "Document/".
    return code.isEmpty() ? QString() : root + QLatin1Char('/') + code;
}

QWidget *OfficeRecordEditor::build(const OpenRecord &open, WorkspaceEditorCallbacks callbacks) const
{
    return make ? make(open.row, open.isNew, std::move(callbacks)) : nullptr;
}

void registerOfficeRecordEditor(OfficeRecordEditor editor)
{
    const QString root = editor.root;
    // An earlier editor of the same root is overwritten in its node, so pointers already handed
    // out then read the new one.
    recordEditors()[root] = std::move(editor);
}

const OfficeRecordEditor *officeRecordEditor(const QString &root)
{
    const auto found = recordEditors().find(root);
    return found != recordEditors().end() ? &found->second : nullptr;
}

const OfficeRecordEditor *officeRecordEditorOf(const QString &action)
{
    return officeRecordEditor(QuenzorService::withoutSide(action).section(QLatin1Char('.'), 0, 0));
}

bool officeActionSupplierSided(const QString &action)
{
    for (const auto &[root, editor] : recordEditors()) {
        for (const QString &sided : editor.supplierSided) {
            // An entry ending in a dot matches as a beginning: "Document." covers
            // "Document.Create" but not "Documents.Read". Without the dot the whole action must be
            // equal.
            if (sided.endsWith(QLatin1Char('.')) ? action.startsWith(sided) : action == sided) {
                return true;
            }
        }
    }
    return false;
}
