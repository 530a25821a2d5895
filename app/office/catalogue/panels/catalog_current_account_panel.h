#pragma once

#include "office/catalogue/panels/catalog_panel.h"
#include "platform/app_export.h"
#include "platform/async/latest_only.h"

#include <QDate>
#include <QStringList>
#include <QVariant>

#include <exception>
#include <optional>
#include <utility>

class CatalogAccountModel;
class JqValueList;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class QToolButton;

// "C/C": one article's stock records of one kind over a period, read only. The reply is held
// whole, sorted on a copy and paged on the screen. Its texts speak the tab's own language.
class APP_EXPORT CatalogCurrentAccountPanel : public CatalogPanel
{
    Q_OBJECT
public:
    static constexpr int referenceLimit = 50;

    explicit CatalogCurrentAccountPanel(int tab, QWidget *parent = nullptr);
    ~CatalogCurrentAccountPanel() override;

    void setInputs(CatalogPanelInputs inputs) override;

    // Checks the filter and sends the query; a reply overtaken by a later search or a drop is
    // never applied.
    QCoro::Task<void> search();
    // Drops the shown result, and with it any search under way.
    void clear();
    // The kind list's choice: none counts as "conta".
    void chooseKind(const QString &code);
    // The pager's size list: -1 for "Todos", none counts as 10.
    void choosePageSize(const QVariant &size);
    void goToPage(int index);
    // A click on a column title.
    void sortBy(const QString &field);

    // The language of the screen the tab sits in; empty follows the chosen language or the screen's.
    void setScreenLanguage(const QString &code);
    QString language() const { return m_language; }
    QString text(const QString &portuguese) const;
    QString display(const QString &field, const QString &value) const;
    QString kind() const { return m_kind; }
    const Rows &rows() const { return m_rows; }
    QStringList columnFields() const;
    QStringList columnTitles() const;
    Rows shownRows() const;
    int pageCount() const;
    int pageIndex() const { return m_pageIndex; }
    bool isBusy() const { return m_busy; }
    // The failed search's line, in the tab's language; empty when the last search did not fail.
    QString errorText() const;

    QLineEdit *referenceField() const { return m_reference; }
    QLineEdit *startField() const { return m_start; }
    QLineEdit *endField() const { return m_end; }
    QLabel *referenceError() const { return m_referenceError; }
    QLabel *startError() const { return m_startError; }
    QLabel *endError() const { return m_endError; }
    QToolButton *startCalendar() const { return m_startPick; }
    QToolButton *endCalendar() const { return m_endPick; }
    JqValueList *kindList() const { return m_kindList; }
    JqValueList *sizeList() const { return m_sizeList; }
    QPushButton *searchButton() const { return m_search; }
    QPushButton *previousButton() const { return m_previous; }
    QPushButton *nextButton() const { return m_next; }
    QLabel *pageLabel() const { return m_page; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *messageLabel() const { return m_message; }
    QTableView *table() const { return m_table; }
    CatalogAccountModel *model() const { return m_model; }

Q_SIGNALS:
    // A search ended, applied or not.
    void searchEnded();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString period() const;
    bool checkFields(bool show);
    QCoro::Task<void> pickDate(QLineEdit *field);
    void retranslate();
    void resort();
    void showResult();

    QString m_articleReference;
    bool m_started = false;
    QString m_language;
    QString m_screenLanguage;
    QString m_period;
    QString m_kind = QStringLiteral("conta");
    Rows m_rows;
    Rows m_sorted;
    // The columns of m_rows for m_kind, read once per reply: a page turn reads no row.
    mutable std::optional<std::pair<QString, QStringList>> m_columns;
    std::exception_ptr m_failure; // worded when shown, so it follows the tab's language
    bool m_busy = false;
    LatestOnly m_generation;
    int m_pageIndex = 0;
    int m_pageSize = 10;
    QString m_sortField;
    bool m_ascending = true;

    QLineEdit *m_reference = nullptr;
    QLineEdit *m_start = nullptr;
    QLineEdit *m_end = nullptr;
    QLabel *m_referenceLabel = nullptr;
    QLabel *m_kindLabel = nullptr;
    QLabel *m_startLabel = nullptr;
    QLabel *m_endLabel = nullptr;
    QLabel *m_referenceError = nullptr;
    QLabel *m_startError = nullptr;
    QLabel *m_endError = nullptr;
    QToolButton *m_startPick = nullptr;
    QToolButton *m_endPick = nullptr;
    JqValueList *m_kindList = nullptr;
    QPushButton *m_search = nullptr;
    QLabel *m_title = nullptr;
    QProgressBar *m_busyBar = nullptr;
    QLabel *m_message = nullptr;
    QTableView *m_table = nullptr;
    CatalogAccountModel *m_model = nullptr;
    QLabel *m_sizeLabel = nullptr;
    JqValueList *m_sizeList = nullptr;
    QPushButton *m_previous = nullptr;
    QLabel *m_page = nullptr;
    QPushButton *m_next = nullptr;
};
