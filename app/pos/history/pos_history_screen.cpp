/*
 * Shows the recent documents of the point of sale and reopens one of them as an invoice preview.
 * loadHistory fetches and parses the reply into m_documents; refresh then derives the visible
 * page, the filtered model and the buttons from m_loading, m_error, m_documents and m_search, so a
 * change to any of these takes effect only once refresh runs. A click on a row starts
 * openDocument, which fetches the whole document and its tax summary, builds the invoice and
 * pushes the preview. Both coroutines can outlive the page, so they test a QPointer after each
 * service or worker await before touching a member.
 */
#include "pos/history/pos_history_screen.h"

#include "platform/async/off_thread.h"
#include "platform/errors/state_error.h"
#include "platform/ui/input_barrier.h"
#include "platform/ui/load_pages.h"
#include "platform/ui/navigator.h"
#include "platform/ui/snack_bar.h"
#include "platform/ui/task_runner.h"
#include "pos/controls/pos_page_chrome.h"
#include "pos/documents/preview/pos_invoice_preview_args.h"
#include "pos/documents/preview/pos_invoice_preview_screen.h"
#include "pos/history/pos_history_card_delegate.h"
#include "pos/history/pos_history_copy.h"
#include "pos/history/pos_history_list_model.h"
#include "pos/history/pos_history_reader.h"
#include "pos/protocol/classic_workspace_failure_text.h"
#include "pos/protocol/pos_service.h"
#include "pos/protocol/readers/pos_fiscal_parser.h"
#include "pos/protocol/readers/pos_iva_parser.h"
#include "pos/protocol/readers/pos_soap_rows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>
#include <optional>
#include <utility>

namespace {
// Serves both the empty page and the no-match page; word wrap lets a long translation break
// instead of widening the window.
QLabel *centredLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("QLabel { color: #2f3b48; font-size: 15px; }"));
    return label;
}

// The blocking progress indicator of an opening, gone with the opening however it ends.
struct BarrierGuard
{
    // A QPointer because the window can be destroyed first and take the barrier with it; the
    // pointer is then null and the delete below does nothing.
    QPointer<InputBarrier> barrier;
    void reset()
    {
        delete barrier.data();
        barrier = nullptr;
    }
    // Covers the early co_return paths; after an explicit reset it finds null and does nothing.
    ~BarrierGuard() { reset(); }
};
} // namespace

// The default of PosHistoryScreenArgs::previewPage. The page is returned without a parent, and
// openDocument hands it straight to Navigator::push.
QWidget *posHistoryPreviewPage(PosInvoice invoice, GlobalData data)
{
    PosInvoicePreviewArgs args;
    args.invoice = std::move(invoice);
    args.data = std::move(data);
    return new PosInvoicePreviewScreen(std::move(args));
}

// Builds every widget before the first refresh, since refresh uses the member pointers without
// null checks.
PosHistoryScreen::PosHistoryScreen(PosHistoryScreenArgs args, QWidget *parent)
    : QWidget(parent)
    , m_args(std::move(args))
    , m_texts(PosText::of(this))
{
    PosPageChrome::setUp(this, QStringLiteral("history-screen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 12);
    layout->setSpacing(10);

    auto *bar = new QHBoxLayout;
    auto *back = PosPageChrome::backButton(this, QStringLiteral("history-back"), m_texts.ui(QStringLiteral("back")));
    bar->addWidget(back);
    auto *title = new QLabel(m_texts.ui(QStringLiteral("history")), this);
    title->setObjectName(QStringLiteral("history-title"));
    title->setStyleSheet(QStringLiteral("QLabel { color: #2f3b48; font-size: 20px; font-weight: bold; }"));
    bar->addWidget(title, 1);
    m_refresh = new QPushButton(style()->standardIcon(QStyle::SP_BrowserReload), QString(), this);
    m_refresh->setObjectName(QStringLiteral("history-refresh"));
    m_refresh->setToolTip(m_texts.ui(QStringLiteral("refresh")));
    m_refresh->setAccessibleName(m_texts.ui(QStringLiteral("refresh")));
    m_refresh->setFlat(true);
    m_refresh->setFixedSize(40, 40);
    connect(m_refresh, &QPushButton::clicked, this, [this] { TaskRunner::run(this, loadHistory()); });
    bar->addWidget(m_refresh);
    layout->addLayout(bar);

    m_body = new QStackedWidget(this);
    layout->addWidget(m_body, 1);

    // The retry button of the error page and the refresh button in the bar both end in
    // loadHistory, so there is one loading path.
    const LoadPages load = LoadPages::addTo(m_body, QStringLiteral("history"), m_texts.ui(QStringLiteral("retry")));
    m_progressPage = load.progress;
    m_errorPage = load.error;
    m_errorLabel = load.errorLabel;
    connect(load.retry, &QPushButton::clicked, this, [this] { TaskRunner::run(this, loadHistory()); });

    m_emptyPage = centredLabel(m_texts.ui(QStringLiteral("noDocuments")), m_body);
    m_emptyPage->setObjectName(QStringLiteral("history-empty"));
    m_body->addWidget(m_emptyPage);

    // The list page holds a second stack of its own, so the search field stays on screen and
    // editable when the search finds nothing.
    m_listPage = new QWidget(m_body);
    auto *listLayout = new QVBoxLayout(m_listPage);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(10);
    auto *searchRow = new QHBoxLayout;
    m_searchField = new QLineEdit(m_listPage);
    m_searchField->setObjectName(QStringLiteral("history-search"));
    m_searchField->setPlaceholderText(m_texts.ui(QStringLiteral("searchHistory")));
    m_searchField->setMinimumHeight(40);
    m_searchField->setStyleSheet(QStringLiteral("QLineEdit { background: white; border: 1px solid #dde2e6;"
                                                " border-radius: 10px; padding: 0 12px; font-size: 14px; }"));
    connect(m_searchField, &QLineEdit::textChanged, this, &PosHistoryScreen::setSearch);
    searchRow->addWidget(m_searchField, 1);
    m_clear = new QToolButton(m_listPage);
    m_clear->setObjectName(QStringLiteral("history-clear"));
    m_clear->setText(QStringLiteral("✕"));
    m_clear->setToolTip(m_texts.ui(QStringLiteral("clear")));
    m_clear->setAccessibleName(m_texts.ui(QStringLiteral("clear")));
    m_clear->setFixedSize(40, 40);
    // Clearing the field emits textChanged, which runs setSearch; no separate reset of m_search is
    // needed here.
    connect(m_clear, &QToolButton::clicked, this, [this] { m_searchField->clear(); });
    searchRow->addWidget(m_clear);
    listLayout->addLayout(searchRow);

    m_results = new QStackedWidget(m_listPage);
    m_model = new PosHistoryListModel(this);
    m_model->setWords({m_texts.ui(QStringLiteral("ticket")), m_texts.ui(QStringLiteral("document"))});
    m_view = new QListView(m_results);
    m_view->setObjectName(QStringLiteral("history-list"));
    m_view->setModel(m_model);
    m_view->setItemDelegate(new PosHistoryCardDelegate(m_view));
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // With uniform sizes Qt may measure one row and use its size for the others, so the delegate
    // must give all cards the same height.
    m_view->setUniformItemSizes(true);
    m_view->setMouseTracking(true);
    m_view->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    // The row counts within the filtered list, so the record comes from the model; the same index
    // in m_documents could be another document.
    connect(m_view, &QListView::clicked, this, [this](const QModelIndex &index) {
        if (index.isValid()) {
            TaskRunner::run(this, openDocument(m_model->recordAt(index.row())));
        }
    });
    m_results->addWidget(m_view);
    m_noMatch = centredLabel(m_texts.ui(QStringLiteral("noDocumentsFound")), m_results);
    m_noMatch->setObjectName(QStringLiteral("history-no-match"));
    m_results->addWidget(m_noMatch);
    listLayout->addWidget(m_results, 1);
    m_body->addWidget(m_listPage);

    // m_loading starts as true, so this shows the progress page before the first request is
    // started.
    refresh();
    TaskRunner::run(this, loadHistory());
}

// Replaces the document list, or leaves the old one in m_documents and shows the error page over
// it when the request or the parsing fails.
QCoro::Task<void> PosHistoryScreen::loadHistory()
{
    QPointer<PosHistoryScreen> self(this);
    m_loading = true;
    m_error.clear();
    refresh();
    const GlobalData data = m_args.data;
    try {
        const std::optional<QString> reply = co_await PosService::getHistoricoUltimos50(data);
        if (!self) {
            co_return;
        }
        // A missing or blank reply is thrown so that it takes the same path as a failed request,
        // through the handler below.
        if (!reply || reply->trimmed().isEmpty()) {
            throw StateError(m_texts.ui(QStringLiteral("serverNoResponse")));
        }
        // A parse error leaves by exception before the assignment, so m_documents holds either the
        // previous list or a complete new one.
        m_documents = PosHistoryReader::parseHistoryReply(*reply);
        m_loading = false;
        // Clearing the field clears the search and shows the new list.
        const QSignalBlocker quiet(m_searchField);
        // With the signals blocked setSearch does not run, so m_search has to be cleared by hand;
        // the single refresh below then draws the new list unfiltered.
        m_searchField->clear();
        m_search.clear();
        refresh();
    } catch (...) {
        // The exception may arrive after the page is gone, so even the error text must not be
        // stored before this check.
        if (!self) {
            co_return;
        }
        m_error = ClassicWorkspaceFailureText::describe(std::current_exception(), m_texts);
        m_loading = false;
        refresh();
    }
}

// Takes the document by value: the copy lives in the coroutine, so a reload or a new search that
// replaces the model's rows cannot change it midway.
QCoro::Task<void> PosHistoryScreen::openDocument(PosHistoryDocument document)
{
    // The ticket is the key of both requests below, so a document without one is turned away
    // before the barrier goes up.
    const QString ticket = document.ticket.trimmed();
    if (ticket.isEmpty()) {
        SnackBar::show(this, m_texts.ui(QStringLiteral("historyNoTicketNumber")));
        co_return;
    }
    QPointer<PosHistoryScreen> self(this);
    BarrierGuard barrier{new InputBarrier(window())};
    // A copy held by the coroutine, so the requests and the preview work with the same session
    // values throughout.
    const GlobalData data = m_args.data;
    std::optional<PosInvoice> invoice;
    try {
        const std::optional<QString> reply = co_await PosService::getTalaoCompleto(data, ticket, QStringLiteral("2.0"));
        if (!self) {
            co_return;
        }
        if (!reply || reply->trimmed().isEmpty()) {
            throw StateError(m_texts.ui(QStringLiteral("serverNoResponse")));
        }
        // A long document is read on a worker; only plain values come back.
        auto readDocument = [text = *reply] {
            // This may run off the interface thread, so it works on its own copy of the text and
            // uses nothing of the page.
            PosHistoryReopenInput read;
            // The rows are split once and serve both lines and payments; the fiscal data is parsed
            // from the raw text instead.
            const Rows rows = readPosSoapRows(text);
            read.lines = PosHistoryReader::parseLines(rows);
            read.payments = PosHistoryReader::parsePayments(rows);
            read.fiscal = PosFiscalParser::parse(text);
            return read;
        };
        QCoro::Task<PosHistoryReopenInput> reading = Async::offThread(reply->size(), std::move(readDocument));
        PosHistoryReopenInput input = co_await reading;
        if (!self) {
            co_return;
        }
        input.document = document;
        input.session = data;
        // A second request for the same ticket. A blank answer falls back to the document, but an
        // exception here ends the whole opening.
        const std::optional<QString> taxReply = co_await PosService::getIvaResumo(data, ticket);
        if (!self) {
            co_return;
        }
        // A blank tax summary is read from the document itself.
        input.taxSummaries =
            PosIvaParser::parse(taxReply && !taxReply->trimmed().isEmpty() ? *taxReply : *reply);
        invoice = PosHistoryCopy::build(input);
    } catch (...) {
        if (!self) {
            co_return;
        }
        // The barrier goes first, so the message does not appear behind a blocked window.
        barrier.reset();
        SnackBar::show(this, m_texts.ui(QStringLiteral("historyCopyFailed"),
                                        {{QStringLiteral("error"),
                                          ClassicWorkspaceFailureText::describe(std::current_exception(), m_texts)}}));
        co_return;
    }
    // Left to its destructor, the barrier would stay up until the coroutine ends, which is after
    // the awaited push below.
    barrier.reset();
    Navigator *navigator = Navigator::of(this);
    if (!m_args.previewPage || !navigator) {
        SnackBar::show(this, m_texts.ui(QStringLiteral("previewUnavailable")));
        co_return;
    }
    // The invoice is set here, because every path that failed to build it has already returned.
    co_await navigator->push(m_args.previewPage(std::move(*invoice), data));
}

// Runs on each edit of the field and filters m_documents afresh, so shortening the search brings
// documents back without a request.
void PosHistoryScreen::setSearch(const QString &text)
{
    m_search = text;
    refresh();
}

// The order of the tests decides the page: loading hides an earlier error, and an error hides
// documents kept from an earlier load.
void PosHistoryScreen::refresh()
{
    m_refresh->setEnabled(!m_loading);
    m_errorLabel->setText(m_error);
    if (m_loading) {
        m_body->setCurrentWidget(m_progressPage);
        return;
    }
    if (!m_error.isEmpty()) {
        m_body->setCurrentWidget(m_errorPage);
        return;
    }
    if (m_documents.isEmpty()) {
        m_body->setCurrentWidget(m_emptyPage);
        return;
    }
    m_body->setCurrentWidget(m_listPage);
    // Judged on the trimmed text, so a search of blanks alone shows no clear button.
    m_clear->setVisible(!m_search.trimmed().isEmpty());
    QList<PosHistoryDocument> shown;
    for (const PosHistoryDocument &document : std::as_const(m_documents)) {
        if (PosHistoryReader::matches(document, m_search)) {
            shown.append(document);
        }
    }
    // With three documents loaded and a search that fits one, the model gets one row; if it fits
    // none, the model is emptied and the no-match label takes the view's place.
    m_model->replaceAll(shown);
    // The cast gives both branches a common type; QLabel and QListView pointers do not convert to
    // each other.
    m_results->setCurrentWidget(shown.isEmpty() ? static_cast<QWidget *>(m_noMatch) : m_view);
}
