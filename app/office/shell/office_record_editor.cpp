#include "office/shell/office_record_editor.h"

#include "office/shell/office_record_rows.h"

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

void registerOfficeRecordEditor(OfficeRecordEditor editor)
{
    const QString root = editor.root;
    recordEditors()[root] = std::move(editor);
}

const OfficeRecordEditor *officeRecordEditor(const QString &root)
{
    const auto found = recordEditors().find(root);
    return found != recordEditors().end() ? &found->second : nullptr;
}

const OfficeRecordEditor *officeRecordEditorOf(const QString &action)
{
    static const QString supplierPrefix = QStringLiteral("Supplier.");
    const QString plain = action.startsWith(supplierPrefix) ? action.mid(supplierPrefix.size()) : action;
    return officeRecordEditor(plain.section(QLatin1Char('.'), 0, 0));
}
