#pragma once

#include "core/texts/pos_text.h"
#include "platform/app_export.h"
#include "pos/models/global_data.h"
#include "pos/models/pos_history_document.h"
#include "pos/models/pos_invoice.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class QToolButton;
class PosHistoryListModel;

// The invoice preview page for a reopened document.
APP_EXPORT QWidget *posHistoryPreviewPage(PosInvoice invoice, GlobalData data);

// What the history page is opened with.
struct APP_EXPORT PosHistoryScreenArgs
{
    GlobalData data;
    // The page that shows a reopened document (the invoice preview); the history pushes
    // what it returns. Empty: reopening says the preview is not there.
    std::function<QWidget *(PosInvoice invoice, GlobalData data)> previewPage = posHistoryPreviewPage;
};

// The last documents of the point of sale, searched on the device; a tap reopens one as a
// second copy in the preview. Pushed on the Navigator; pops with no value.
class APP_EXPORT PosHistoryScreen : public QWidget
{
    Q_OBJECT
public:
    explicit PosHistoryScreen(PosHistoryScreenArgs args, QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    // The text of the error view, empty when none is shown.
    QString errorText() const { return m_error; }
    const QList<PosHistoryDocument> &documents() const { return m_documents; }
    PosHistoryListModel *model() const { return m_model; }

    QCoro::Task<void> loadHistory();
    QCoro::Task<void> openDocument(PosHistoryDocument document);

private:
    void setSearch(const QString &text);
    void refresh();

    PosHistoryScreenArgs m_args;
    PosText m_texts;
    bool m_loading = true;
    QString m_error;
    QList<PosHistoryDocument> m_documents;
    QString m_search;

    QPushButton *m_refresh = nullptr;
    QStackedWidget *m_body = nullptr;
    QWidget *m_progressPage = nullptr;
    QWidget *m_errorPage = nullptr;
    QLabel *m_errorLabel = nullptr;
    QLabel *m_emptyPage = nullptr;
    QWidget *m_listPage = nullptr;
    QLineEdit *m_searchField = nullptr;
    QToolButton *m_clear = nullptr;
    QStackedWidget *m_results = nullptr;
    QListView *m_view = nullptr;
    QLabel *m_noMatch = nullptr;
    PosHistoryListModel *m_model = nullptr;
};
