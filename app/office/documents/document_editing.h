#pragma once

#include "office/documents/document_filters.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QObject>

#include <functional>

class OfficeModule;
class QWidget;
struct OpenRecord;

// The documents module's editor side: the document editor on an open record with its save and
// its delete, each write under the id of the user's action. A found document of the document
// search opens in the same editor.
class APP_EXPORT DocumentEditing : public QObject
{
    Q_OBJECT
public:
    // `module` is the documents module and `filters` its list's; `chooseCustomer` gives its list
    // a customer again when none is chosen (after a delete).
    DocumentEditing(const OfficeModule &module, DocumentFilters &filters, std::function<void()> chooseCustomer,
                    QObject *parent = nullptr);

    // The registered document editor on `open`, or null when it is not part of this build.
    QWidget *editor(const OpenRecord &open);
    // "Document.Create" or "Document.Update", then the document read again: the editor becomes
    // the saved document's and the list is read again; ends with the saved document.
    QCoro::Task<Row> save(Row values, bool isNew);
    // Asks, deletes, closes that document's editor and reloads the list; a failure of the
    // reload is passed on once the delete has ended.
    QCoro::Task<void> deleteDocument(Row row);

private:
    QCoro::Task<void> removeOpenDocument(Row fallback);

    const OfficeModule &m_module;
    DocumentFilters &m_filters;
    std::function<void()> m_chooseCustomer;
};
