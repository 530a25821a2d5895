#pragma once

#include "platform/app_export.h"
#include "platform/async/latest_only.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QTimer;

// "Escolher artigo": finds an article by part of its reference or description through the
// caller's search, after a pause in typing, and closes with the row tapped.
class APP_EXPORT CatalogArticlePicker : public QDialog
{
    Q_OBJECT
public:
    using ArticleSearch = std::function<QCoro::Task<Rows>(QString text)>;
    static constexpr int maxRows = 50;

    CatalogArticlePicker(ArticleSearch articleSearch, std::optional<QString> excludeReference, QWidget *parent = nullptr);

    // The pause after the last keystroke before a search; tests shorten it.
    static int pauseMs();
    static void setPauseForTesting(int ms);

    // The rows of an answer the picker offers, in answer order, at most maxRows.
    static Rows offered(const Rows &answer, const std::optional<QString> &excludeReference);
    // What a row shows in the list.
    static QString rowText(const Row &row);

    const Rows &rows() const { return m_rows; }
    bool isLoading() const { return m_loading; }
    QString errorText() const { return m_error; }
    std::optional<Row> chosen() const { return m_chosen ? *m_chosen : std::nullopt; }
    // Where the choice is written as the dialog closes (it may be deleted right after).
    void shareChoice(std::shared_ptr<std::optional<Row>> choice) { m_chosen = std::move(choice); }

    QLineEdit *searchField() const { return m_field; }
    QListWidget *list() const { return m_list; }
    QProgressBar *busyBar() const { return m_busyBar; }
    QLabel *errorLabel() const { return m_errorLabel; }
    void choose(int row);

    void done(int result) override;

Q_SIGNALS:
    // A search ended and its outcome was applied.
    void searchApplied();

private:
    void textChanged(const QString &text);
    QCoro::Task<void> search(QString text, int ticket);
    void setRows(Rows rows);
    void setLoading(bool loading);
    void setError(const QString &text);

    ArticleSearch m_search;
    std::optional<QString> m_exclude;
    Rows m_rows;
    bool m_loading = false;
    bool m_closed = false;
    QString m_error;
    LatestOnly m_latest;
    QString m_pendingText;
    int m_pendingTicket = 0;
    std::shared_ptr<std::optional<Row>> m_chosen = std::make_shared<std::optional<Row>>();

    QLineEdit *m_field = nullptr;
    QProgressBar *m_busyBar = nullptr;
    QLabel *m_errorLabel = nullptr;
    QListWidget *m_list = nullptr;
    QTimer *m_timer = nullptr;
};

// Opens the picker over `parent`'s window; the row tapped, or none when closed without one.
APP_EXPORT QCoro::Task<std::optional<Row>> showCatalogArticlePicker(QWidget *parent,
                                                                      CatalogArticlePicker::ArticleSearch articleSearch,
                                                                      std::optional<QString> excludeReference = std::nullopt);
