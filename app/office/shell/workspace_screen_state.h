#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class QTimer;

// A record shown in an inline editor: `editor` is the root of the module's record editor
// ("Document", OfficeRecordEditor) that shows it; `isNew` when it does not exist in the back end
// yet.
struct APP_EXPORT OpenRecord
{
    QString editor;
    Row row;
    bool isNew = false;
};

// The shell's state of one workspace: the list, its paging, the search and the one open
// record; each module keeps its own filters. A company switch makes a new one, so nothing here
// outlives its session.
class APP_EXPORT WorkspaceScreenState : public QObject
{
    Q_OBJECT
public:
    explicit WorkspaceScreenState(bool supplierDocumentsMode, QObject *parent = nullptr);

    // The supplier-documents workspace: its entities are suppliers, and are named so.
    const bool supplierSide = false;
    ~WorkspaceScreenState() override;

    // Debounce of the search field (400 ms); tests may shorten it.
    QTimer *searchTimer() const { return m_searchTimer; }

    QString searchText;
    int selectedModule = 0;
    int requestGeneration = 0;
    int currentPage = 0;
    int totalCount = 0;
    bool loading = true;
    std::optional<QString> errorText;
    Rows rows;
    // Raised on every change of `rows`; `appendedFrom` is the first new row of an appended
    // page, or -1 when the rows were replaced.
    int rowsRevision = 0;
    int appendedFrom = -1;
    void replaceRows(Rows next);
    void appendRows(const Rows &page);

    // The record open in place, whichever module's editor shows it: one at a time.
    std::optional<OpenRecord> openRecord;
    // The open record when `editor` shows it, else null.
    const OpenRecord *openOf(const QString &editor) const;
    // Forgets the open record when `editor` shows it (nothing else is told).
    void closeRecord(const QString &editor);

    // The trimmed "Documento" of the finance row whose print runs; empty when none. The
    // finance grids mark that row and hold every other print button meanwhile.
    QString printingDocument;

    bool hasOpenEditor() const;
    void closeEditors();
    // Nothing loads, no editor is open and there are no rows: the list shows a message.
    bool idleEmpty() const { return !loading && !hasOpenEditor() && rows.isEmpty(); }
    // An idle list without rows, error or search done: a module whose panel starts the first
    // load waits so.
    void clearResults();
    // Tells the views that something above changed.
    void notify() { Q_EMIT changed(); }

Q_SIGNALS:
    void changed();

private:
    QTimer *m_searchTimer = nullptr;
};
