/*
 * Keeps what the workspace's parts share: the selected module, the open record, the search timer
 * and the loaded rows. Both ways of changing rows here advance rowsRevision.
 */
#include "office/shell/workspace_screen_state.h"

#include "office/shell/office_module_description.h"

#include <QTimer>

// A failed module lookup gives a negative index, which qMax turns into module 0.
WorkspaceScreenState::WorkspaceScreenState(bool supplierDocumentsMode, QObject *parent)
    : QObject(parent)
    , supplierSide(supplierDocumentsMode)
    , selectedModule(qMax(0, officeModuleWhere(supplierDocumentsMode ? &OfficeModuleDescription::opensSupplierWorkspace
                                                                     : &OfficeModuleDescription::opensWorkspace)))
    , m_searchTimer(new QTimer(this))
{
    m_searchTimer->setSingleShot(true);
    m_searchTimer->setInterval(400);
}

WorkspaceScreenState::~WorkspaceScreenState() = default;

bool WorkspaceScreenState::hasOpenEditor() const
{
    return openRecord.has_value();
}

void WorkspaceScreenState::closeEditors()
{
    openRecord.reset();
}

// An empty editor name never matches, even if the open record's own is empty.
const OpenRecord *WorkspaceScreenState::openOf(const QString &editor) const
{
    return openRecord && !editor.isEmpty() && openRecord->editor == editor ? &*openRecord : nullptr;
}

void WorkspaceScreenState::closeRecord(const QString &editor)
{
    if (openOf(editor)) {
        openRecord.reset();
    }
}

void WorkspaceScreenState::clearResults()
{
    loading = false;
    errorText.reset();
    replaceRows({});
    totalCount = 0;
}

void WorkspaceScreenState::replaceRows(Rows next)
{
    rows = std::move(next);
    appendedFrom = -1;
    ++rowsRevision;
}

// appendedFrom marks the first new row: adding 20 rows to 50 sets it to 50. It must be read before
// the append; replaceRows() resets it to -1.
void WorkspaceScreenState::appendRows(const Rows &page)
{
    appendedFrom = int(rows.size());
    rows.append(page);
    ++rowsRevision;
}
