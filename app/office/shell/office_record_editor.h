#pragma once

#include "office/shell/workspace_editor_callbacks.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
struct OpenRecord;

// One kind of record edited in place, as the module that brings it describes it in its own
// entry: its editor, how its records are named in the outbox and how its writes are sent. The
// shell keeps one open record for whichever module shows it and names no editor itself.
struct APP_EXPORT OfficeRecordEditor
{
    using Make = std::function<QWidget *(Row row, bool isNew, WorkspaceEditorCallbacks callbacks)>;

    // The records' name: the first word of their actions ("Document"), the root of their place
    // in the outbox ("Document/FT 1") and the key of the workspace's open record. Kept writes
    // are stored under it: it never changes.
    QString root;
    // The editor on a record with the callbacks its module gives; empty: not part of this build.
    Make make;
    // The editor's identity: this prefix and "new", else the first present of `identityKeys`;
    // a changed identity makes a fresh editor.
    QString prefix;
    QStringList identityKeys;
    // The record's code in the outbox: the first of these that is not blank.
    QStringList recordKeys;
    // The editor writes through the host (false: only through its module's save).
    bool executes = true;
    // Every lookup goes as an execute, without fields.
    bool executesLookups = false;
    // Lookups read 100 at a time (the customers and categories of a document's pickers).
    QStringList limitedLookups;
    // Writes whose emptied fields are cleared on the server, so they go empty.
    QStringList sendsEmptied;
    // Writes that go as a whole record through the service's entity save.
    QStringList savedWhole;
    // Saves that add a child each time (a file, a payment), never a change of an earlier one;
    // every ".Create" and ".Upload" does so too.
    QStringList addsChild;
    // Actions (or their beginnings, "Document.") that the supplier-documents workspace sends
    // with its side ("Supplier.Document.Create"); a kept one is that side's alone.
    QStringList supplierSided;
    // A create's reply names the record it made by the first present of these; an edit made
    // since its first try then goes as that record's update. Empty: the create is all.
    QStringList createdKeys;
    // Read again to open a record ("Document.Read" of its code) and joined to the list's row;
    // empty: a record opens as its row.
    QString readAction;
    // The field the read names its record by: sent alone, and the row holding the record's code
    // is the record. Empty: the code goes as the read's query.
    QString readKey;
    Row (*joinRead)(const Row &listRow, const Row &read) = nullptr;

    // The key of the editor of (row, isNew).
    QString key(const Row &row, bool isNew) const;
    // The outbox's name of an open record ("Document/FT 1"); empty for a new one or none.
    QString recordOf(const OpenRecord &open) const;
    // The editor on `open`, or null when this build has none.
    QWidget *build(const OpenRecord &open, WorkspaceEditorCallbacks callbacks) const;
};

// Registers (or replaces) the editor of `editor.root`; registerOfficeModule() does it for the
// editor a module brings.
APP_EXPORT void registerOfficeRecordEditor(OfficeRecordEditor editor);
// The editor registered for `root`, or null.
APP_EXPORT const OfficeRecordEditor *officeRecordEditor(const QString &root);
// The editor of an action's records ("Supplier.Document.Line.Create": the document's), or null.
APP_EXPORT const OfficeRecordEditor *officeRecordEditorOf(const QString &action);
// Whether a registered editor says the supplier-documents workspace sends `action` with its side.
APP_EXPORT bool officeActionSupplierSided(const QString &action);
