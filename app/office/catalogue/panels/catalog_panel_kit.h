#pragma once

#include "office/catalogue/panels/catalog_panel.h"
#include "office/catalogue/panels/catalog_panel_pager.h"
#include "office/catalogue/panels/catalog_panel_row_model.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QWidget>

#include <exception>
#include <functional>
#include <optional>

class CatalogPanelButtonDelegate;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTableView;

// What the article panels share: the filter field, the busy bar and the red error over the
// table, the table of the page shown with its row buttons, the empty-state text and the pager
// with "NOVO". The rows stay on screen under the error and the busy bar. Each panel keeps its
// own filter, columns and requests.
class APP_EXPORT CatalogPanelKit : public QWidget
{
    Q_OBJECT
public:
    // Whether a row passes the filter as typed (each panel trims or not).
    using Filter = std::function<bool(const Row &row, const QString &filter)>;
    // Asks the operator to confirm a deletion: true for "Eliminar".
    using Confirm = std::function<QCoro::Task<bool>(QWidget *context, QString title, QString text)>;

    CatalogPanelKit(QString blankText, QString emptyText, QWidget *parent = nullptr);

    void setColumns(QList<CatalogPanelColumn> columns, QStringList buttons);
    void setFilter(Filter filter);
    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }
    QCoro::Task<bool> confirm(QString title, QString text);
    // The default confirmation: "Cancelar" or "Eliminar" over `context`'s window.
    static QCoro::Task<bool> askDelete(QWidget *context, QString title, QString text);
    // The line a failed request shows: a back-end failure in the user's words, else `fallback`.
    static QString failureText(const std::exception_ptr &failure, const QString &fallback);
    // Sends one write of article `reference` through `request`: nothing when it went through,
    // else the line to show (see failureText).
    static QCoro::Task<std::optional<QString>> sendWrite(CatalogPanelInputs::Request request, QString action,
                                                         QString reference, Row fields, QString fallback);
    // A write of article `reference` and its check: when the write went through, the panel's
    // rows are read again by `reread` (false when that read failed) and `check` says what to
    // show when they do not hold the write.
    struct CheckedWrite
    {
        CatalogPanelInputs::Request request;
        QString action;
        QString reference;
        Row fields;
        QString fallback;
        std::function<QCoro::Task<bool>()> reread;
        std::function<std::optional<QString>(const Rows &rows)> check;
    };
    // The check of a write that shows `text` unless `held`.
    static std::optional<QString> unconfirmedUnless(bool held, const QString &text);
    // Runs `write` with the kit busy and its error cleared, and ends with it not busy. False
    // when the kit was destroyed meanwhile.
    QCoro::Task<bool> runCheckedWrite(CheckedWrite write);
    // A read of the rows of article `reference` (sent as "Referencia"), shown while
    // `stillShown` says the panel shows what was read when the reply comes; a failure shows
    // the line of failureText with `fallback`, and with `clearOnFailure` no rows under it.
    struct RowsRead
    {
        CatalogPanelInputs::Request request;
        QString action;
        QString reference;
        QString fallback;
        std::function<bool()> stillShown;
        bool clearOnFailure = false;
    };
    // Runs `read` with the kit busy and its error cleared; true when the rows read are shown.
    QCoro::Task<bool> runRowsRead(RowsRead read);
    // One read of article `reference` through `request`: its rows, or what failed (no request
    // at all counts as a failure).
    struct Read
    {
        std::optional<Rows> rows;
        std::exception_ptr failure;
    };
    static QCoro::Task<Read> readRows(CatalogPanelInputs::Request request, QString action, QString reference,
                                      Row fields);

    // Replaces the rows and goes back to the first page.
    void setRows(Rows rows);
    const Rows &rows() const { return m_rows; }
    Rows passingRows() const;
    Rows shownRows() const;
    // With a blank reference the whole panel is one line of text.
    void setBlank(bool blank);
    bool isBlank() const { return m_blank; }
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    // Whether "NOVO" may open the editor at all (it is off while busy in any case).
    void setNewAllowed(bool allowed);
    void setError(const QString &text);
    void clearError() { setError(QString()); }
    QString errorText() const { return m_error; }
    const CatalogPanelPager &pager() const { return m_pager; }
    void setPageSize(int size);
    void goToPage(int index);

    // A tap on row button `button` of shown row `row`, as the table reports it.
    void activateRowButton(int row, int button);

    QLineEdit *filterField() const { return m_filter; }
    QComboBox *sizeList() const { return m_sizes; }
    QPushButton *previousButton() const { return m_previous; }
    QPushButton *nextButton() const { return m_next; }
    QPushButton *newButton() const { return m_new; }
    QLabel *pageLabel() const { return m_page; }
    QLabel *emptyLabel() const { return m_empty; }
    QLabel *blankLabel() const { return m_blankLabel; }
    QLabel *errorLabel() const { return m_errorLabel; }
    QProgressBar *busyBar() const { return m_busyBar; }
    QTableView *table() const { return m_table; }
    CatalogPanelRowModel *model() const { return m_model; }
    CatalogPanelButtonDelegate *buttonDelegate() const { return m_delegate; }

Q_SIGNALS:
    void newRequested();
    void rowButtonClicked(const Row &row, int button);

private:
    void refresh();

    Rows m_rows;
    Filter m_filterFn;
    Confirm m_confirm;
    CatalogPanelPager m_pager;
    QString m_error;
    bool m_busy = false;
    bool m_blank = false;
    bool m_newAllowed = true;

    QStackedWidget *m_stack = nullptr;
    QLabel *m_blankLabel = nullptr;
    QLineEdit *m_filter = nullptr;
    QProgressBar *m_busyBar = nullptr;
    QLabel *m_errorLabel = nullptr;
    QTableView *m_table = nullptr;
    CatalogPanelRowModel *m_model = nullptr;
    CatalogPanelButtonDelegate *m_delegate = nullptr;
    QLabel *m_empty = nullptr;
    QComboBox *m_sizes = nullptr;
    QPushButton *m_previous = nullptr;
    QLabel *m_page = nullptr;
    QPushButton *m_next = nullptr;
    QPushButton *m_new = nullptr;
};
