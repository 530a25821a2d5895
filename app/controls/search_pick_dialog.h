#pragma once

#include "controls/table_column.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QDialog>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class SearchPickRowModel;
class QLabel;
class QLineEdit;
class QListView;
class QProgressBar;
class QPushButton;
class QTimer;

// What the search-and-pick dialog is opened with.
struct APP_EXPORT SearchPickDialogArgs
{
    QString title;
    QString searchLabel;
    QString initialText;
    // Searches run only when the trimmed text has at least this many characters.
    int minimumCharacters = 0;
    // True: a tap selects a row and "OK" returns it. False: a tap returns the row at once.
    bool requireConfirmation = false;
    // Code of the row to select first (with confirmation).
    QString selectedCode;
    Rows initialRows;
    std::function<QCoro::Task<Rows>(QString text)> search;
    // The first column is a row's title, the others its subtitle.
    QList<TableColumn> columns;
    // A click outside the dialog closes it without a row.
    bool dismissible = false;
};

// A modal dialog that searches as the operator types and returns the row picked. Typing
// waits for a pause of 300 ms; a result applies only while the field still holds the text
// it was searched for, so the last text wins.
class APP_EXPORT SearchPickDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SearchPickDialog(SearchPickDialogArgs args, QWidget *parent = nullptr);
    ~SearchPickDialog() override;

    // The pause in typing before a search (tests may shorten it).
    QTimer *debounce() const { return m_debounce; }
    QLineEdit *searchField() const { return m_field; }
    QPushButton *searchButton() const { return m_searchButton; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *backButton() const { return m_back; }
    QListView *list() const { return m_list; }
    const Rows &rows() const;
    std::optional<Row> selectedRow() const { return m_selected; }
    // The text shown in place of the list, or empty while the list shows.
    QString shownMessage() const;
    bool searching() const { return m_searching > 0; }

    // Searches the field's text now (the button and the field's submit).
    QCoro::Task<void> search();
    void startSearch();
    // Ends the dialog with `row` (the navigator's value when it has one).
    void finishWith(const Row &row);

private:
    void textChanged(const QString &text);
    void showRows(Rows rows);
    void tapped(int row);
    void refresh();

    SearchPickDialogArgs m_args;
    std::optional<Row> m_selected;
    std::optional<QString> m_error;
    int m_searching = 0;
    QTimer *m_debounce = nullptr;
    SearchPickRowModel *m_model = nullptr;
    QLineEdit *m_field = nullptr;
    QPushButton *m_searchButton = nullptr;
    QProgressBar *m_progress = nullptr;
    QListView *m_list = nullptr;
    QLabel *m_message = nullptr;
    QPushButton *m_back = nullptr;
    QPushButton *m_ok = nullptr;
};

// Shows the dialog over `context` and waits: the row picked, or none when it was closed
// otherwise ("VOLTAR", Esc, a click outside a dismissible one).
APP_EXPORT QCoro::Task<std::optional<Row>> pickSearchRow(QWidget *context, SearchPickDialogArgs args);
