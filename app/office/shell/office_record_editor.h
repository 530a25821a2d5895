#pragma once

#include "office/shell/workspace_screen_state.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QString>
#include <QStringList>

#include <optional>

// How the editor host serves one kind of record edited in place: where the open record is
// kept, how its records are named in the outbox and how its writes are sent. The module that
// brings the editor describes it in its own folder and registers it with itself.
struct APP_EXPORT OfficeRecordEditor
{
    // The records' name: the first word of their actions ("Document") and the root of their
    // place in the outbox ("Document/FT 1"). Kept writes are stored under it: it never changes.
    QString root;
    // The editor's identity: this prefix and "new", else the first present of `identityKeys`;
    // a changed identity makes a fresh editor.
    QString prefix;
    QStringList identityKeys;
    // The record's code in the outbox: the first of these that is not blank.
    QStringList recordKeys;
    // The state's slot the open record is kept in.
    std::optional<OpenRecord> WorkspaceScreenState::*slot = nullptr;
    // The editor writes through the host (false: only through its module's save).
    bool executes = true;
    // Every lookup goes as an execute, without fields.
    bool executesLookups = false;
    // The customer and category lookups are read 100 at a time.
    bool limitsLists = false;
    // Writes whose emptied fields are cleared on the server, so they go empty.
    QStringList sendsEmptied;
    // Writes that go as a whole record through the service's entity save.
    QStringList savedWhole;
    // A create's reply names the record it made by the first present of these; an edit made
    // since its first try then goes as that record's update. Empty: the create is all.
    QStringList createdKeys;
    // Read again to open a record ("Document.Read" of its code) and joined to the list's row;
    // empty: a record opens as its row.
    QString readAction;
    Row (*joinRead)(const Row &listRow, const Row &read) = nullptr;

    // The key of the editor of (row, isNew).
    QString key(const Row &row, bool isNew) const;
};

// Registers (or replaces) the editor of `editor.root`; filled once at start-up.
APP_EXPORT void registerOfficeRecordEditor(OfficeRecordEditor editor);
// The editor registered for `root`, or null.
APP_EXPORT const OfficeRecordEditor *officeRecordEditor(const QString &root);
// The editor of an action's records ("Supplier.Document.Line.Create": the document's), or null.
APP_EXPORT const OfficeRecordEditor *officeRecordEditorOf(const QString &action);
