#pragma once

#include "core/client/write_outbox.h"
#include "entities/pos/pos_entity_form_dialog.h"
#include "platform/app_export.h"
#include "platform/data/row.h"
#include "pos/models/global_data.h"
#include "pos/models/pos_entity_search_result.h"

#include <QCoroTask>
#include <QMetaType>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <optional>

class PosEntityListModel;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTableView;
class QToolButton;

// The point-of-sale customer search page: finds a customer by name, tax id or code and pops
// with a PosEntitySearchResult (nothing on back). It also creates and edits customers in the
// point-of-sale editor, shown in place of the list, and performs that editor's reads and writes.
class APP_EXPORT PosEntitySearchScreen : public QWidget
{
    Q_OBJECT
public:
    static constexpr int debounceMs = 400;

    explicit PosEntitySearchScreen(GlobalData data, QWidget *parent = nullptr);
    ~PosEntitySearchScreen() override;

    // Pushes the page on `owner`'s navigator and waits for the chosen customer.
    static QCoro::Task<std::optional<PosEntitySearchResult>> choose(QWidget *owner, GlobalData data);

    // The customer a list row stands for (the session's country decides a Portuguese
    // final-consumer tax id).
    static PosEntitySearchResult resultFor(const Row &row, const QString &sessionCountry);
    static QString entityEmail(const Row &row);

    // The editor's callbacks, on their own: no page state.
    static QCoro::Task<Rows> lookup(GlobalData data, QString action, QString query);
    static QCoro::Task<Rows> execute(GlobalData data, QString action, QString query, Row values);

    void runSearchNow();
    QCoro::Task<void> load();
    void use(const Row &row);
    QCoro::Task<void> edit(Row row);
    void newRecord();

    const Rows &rows() const { return m_rows; }
    bool isLoading() const { return m_loading > 0; }
    bool searched() const { return m_searched; }
    QString errorText() const { return m_error; }
    PosEntityFormDialog *editor() const { return m_editor; }
    QTimer *searchTimer() { return &m_searchTimer; }

private:
    // A new customer's create, kept in the outbox under its request id until an answer comes.
    struct KeptCreate
    {
        OutboxWrite write;
        Row values;
    };
    static WriteOutbox outboxOf(const GlobalData &data);
    QCoro::Task<void> save(Row values);
    void openEditor(Row record, bool creating);
    void closeEditor();
    void clearSearch();
    void setLoading(int delta);
    void showRows();
    void showError(const QString &error);
    void back();

    GlobalData m_data;
    QTimer m_searchTimer;
    int m_loading = 0;
    bool m_creating = false;
    std::optional<KeptCreate> m_keptCreate;
    bool m_searched = false;
    QString m_error;
    Rows m_rows;
    QPointer<PosEntityFormDialog> m_editor;

    QProgressBar *m_topBusy = nullptr;
    QLabel *m_topError = nullptr;
    QStackedWidget *m_body = nullptr;
    QWidget *m_listSection = nullptr;
    QLineEdit *m_search = nullptr;
    QToolButton *m_clear = nullptr;
    QPushButton *m_searchButton = nullptr;
    QProgressBar *m_listBusy = nullptr;
    QLabel *m_listError = nullptr;
    QLabel *m_noResults = nullptr;
    QTableView *m_table = nullptr;
    PosEntityListModel *m_model = nullptr;
};

Q_DECLARE_METATYPE(PosEntitySearchResult)
