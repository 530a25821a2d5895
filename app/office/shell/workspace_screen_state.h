#pragma once

#include "controls/lookup_value.h"
#include "platform/app_export.h"
#include "platform/async/latest_only.h"
#include "platform/data/row.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class QTimer;

// A record shown in an inline editor; `isNew` when it does not exist in the back end yet.
struct APP_EXPORT OpenRecord
{
    Row row;
    bool isNew = false;
};

struct APP_EXPORT DocumentFilters
{
    QString entityCode;
    QString entityLabel = QStringLiteral("<Todos>");
    QString entityView = QStringLiteral("<Todos>");
    std::optional<Row> entityRow;
    QString typeFilter = QStringLiteral("<Todos>");
    QList<LookupValue> entities; // customers with open documents: the "Cliente" value list
    QList<LookupValue> types;    // "<Todos>" first once loaded
    bool loadingEntities = false;
    bool loadingTypes = false;
    std::optional<QString> deleting; // number of the document being deleted
};

// Sent as Aberto, Fechado and Divida; fixed.
struct APP_EXPORT EntityFilters
{
    QString open = QStringLiteral("%");
    QString closed = QStringLiteral("%");
    QString debt = QStringLiteral("%");
};

struct APP_EXPORT CatalogFilters
{
    QList<LookupValue> categories; // the "Categoria" value list
    bool loadingCategories = false;
};

// The current account's filters; the chosen codes outlive a visit to another module.
struct APP_EXPORT AccountFilters
{
    QString startDate;
    QString endDate;
    QString currency = QStringLiteral("EUR");
    QString customer;
    QString address = QStringLiteral("%"); // "%": every address
    QString company;                       // the session's company, shown over the period
    QList<LookupValue> currencies;
    QList<LookupValue> customers;
    QList<LookupValue> addresses;
    bool loadingCurrencies = false;
    bool loadingCustomers = false;
    bool loadingAddresses = false;
    LatestOnly addressRequest; // only the newest address reply is applied
};

// Filters of the document search; its module sets the dates once, when the workspace is made.
struct APP_EXPORT DocumentSearchFilters
{
    QString startDate;
    QString endDate;
    QString currency = QStringLiteral("EUR");
    QString entity = QStringLiteral("%");
    QString documentType = QStringLiteral("%");
    QList<LookupValue> currencies;
    QList<LookupValue> types;
    QList<LookupValue> entities;
    bool preparing = false; // the three value lists are being read
};

// The shell's state and the modules' filters of one workspace. A company switch makes a
// new one, so nothing here outlives its session.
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
    QString categoryFilter;
    int selectedModule = 0;
    int requestGeneration = 0;
    int currentPage = 0;
    int totalCount = 0;
    bool loading = true;
    bool documentSearched = false;
    std::optional<QString> errorText;
    Rows rows;
    // Raised on every change of `rows`; `appendedFrom` is the first new row of an appended
    // page, or -1 when the rows were replaced.
    int rowsRevision = 0;
    int appendedFrom = -1;
    void replaceRows(Rows next);
    void appendRows(const Rows &page);

    std::optional<OpenRecord> openDocument;
    std::optional<OpenRecord> openEntity;
    std::optional<OpenRecord> openCatalog;
    std::optional<OpenRecord> openCategory;

    DocumentFilters documents;
    EntityFilters entities;
    CatalogFilters catalog;
    AccountFilters account;
    DocumentSearchFilters documentSearch;
    // The trimmed "Documento" of the finance row whose print runs; empty when none. The
    // finance grids mark that row and hold every other print button meanwhile.
    QString printingDocument;

    // The current account's period: the last 90 calendar days up to today.
    void setDefaultAccountDates();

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
