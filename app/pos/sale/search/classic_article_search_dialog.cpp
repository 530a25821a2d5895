/*
 * Runs article searches against the back end and hands the chosen article to the caller. pick()
 * shows the dialog and waits; typed text enters through runSearch() and a scanned code through
 * scanAndSearch(), and both end in search(), which sets the loading flag, the message and the
 * results. refresh() copies the flag and the message into the widgets, so it has to follow each
 * change of them. A request's reply counts only while its ticket is the latest. The dialog can be
 * destroyed while a coroutine waits, so a QPointer is tested before its members are used again.
 */
#include "pos/sale/search/classic_article_search_dialog.h"

#include "core/errors/quenzor_error_text.h"
#include "platform/ui/navigator.h"
#include "platform/ui/task_runner.h"
#include "pos/protocol/pos_service.h"
#include "pos/protocol/readers/pos_soap_rows.h"
#include "pos/sale/scanner/pos_barcode_scanner_screen.h"
#include "pos/sale/search/classic_article_result_delegate.h"
#include "pos/sale/search/classic_article_result_model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariant>

#include <utility>

ClassicArticleSearchDialog::ClassicArticleSearchDialog(GlobalData data, QString entityCode, QWidget *parent)
    : QDialog(parent)
    , m_data(std::move(data))
    , m_entityCode(std::move(entityCode))
    , m_texts(PosText::of(parent))
{
    setObjectName(QStringLiteral("article-search-dialog"));
    setWindowTitle(m_texts.ui(QStringLiteral("searchProduct")));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(windowTitle(), this);
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold; color: #2f3b48;"));
    layout->addWidget(title);

    auto *content = new QWidget(this);
    content->setFixedSize(620, 430);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    m_field = new QLineEdit(content);
    m_field->setObjectName(QStringLiteral("article-search-field"));
    m_field->setPlaceholderText(m_texts.ui(QStringLiteral("productSearchHint")));
    m_field->setAccessibleName(m_field->placeholderText());
    m_field->setMinimumHeight(40);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { font-size: 16px; padding: 4px 8px; }"));
    connect(m_field, &QLineEdit::returnPressed, this, &ClassicArticleSearchDialog::runSearch);
    row->addWidget(m_field, 1);
    const auto iconButton = [content](const QString &glyph, const QString &name, const QString &tip) {
        auto *button = new QToolButton(content);
        button->setObjectName(name);
        button->setText(glyph);
        button->setToolTip(tip);
        button->setAccessibleName(tip);
        button->setFixedSize(40, 40);
        return button;
    };
    m_scanButton = iconButton(QStringLiteral("▥"), QStringLiteral("article-search-scan"), m_texts.ui(QStringLiteral("scanBarcode")));
    m_searchButton = iconButton(m_texts.ui(QStringLiteral("search")), QStringLiteral("article-search-run"),
                                m_texts.ui(QStringLiteral("search")));
    // This button shows a translated word instead of a glyph, so the 40 px width from iconButton
    // is replaced by one that fits the text.
    m_searchButton->setFixedWidth(m_searchButton->sizeHint().width() + 16);
    connect(m_scanButton, &QToolButton::clicked, this, &ClassicArticleSearchDialog::scan);
    connect(m_searchButton, &QToolButton::clicked, this, &ClassicArticleSearchDialog::runSearch);
    row->addWidget(m_scanButton);
    row->addWidget(m_searchButton);
    column->addLayout(row);

    m_progress = new QProgressBar(content);
    m_progress->setObjectName(QStringLiteral("article-search-progress"));
    // An empty range turns the bar into a busy indicator; the length of a search is not known.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(4);
    column->addWidget(m_progress);
    m_messageLabel = new QLabel(content);
    m_messageLabel->setObjectName(QStringLiteral("article-search-message"));
    m_messageLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_messageLabel->setWordWrap(true);
    column->addWidget(m_messageLabel);

    m_results = new ClassicArticleResultModel(this);
    m_list = new QListView(content);
    m_list->setObjectName(QStringLiteral("article-search-results"));
    m_list->setModel(m_results);
    m_list->setItemDelegate(new ClassicArticleResultDelegate(m_list));
    m_list->setUniformItemSizes(true);
    m_list->setMouseTracking(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    connect(m_list, &QListView::clicked, this, &ClassicArticleSearchDialog::choose);
    connect(m_list, &QListView::activated, this, &ClassicArticleSearchDialog::choose);
    column->addWidget(m_list, 1);
    layout->addWidget(content);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *cancel = new QPushButton(m_texts.ui(QStringLiteral("cancel")), this);
    cancel->setObjectName(QStringLiteral("article-search-cancel"));
    // Push buttons in a QDialog are auto-default, so Enter in the search field could otherwise
    // press Cancel and close the dialog.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(cancel);
    layout->addLayout(actions);
    // Brings the widgets in line with the initial state, which hides the progress bar and the
    // message.
    refresh();
}

void ClassicArticleSearchDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The focus is set from the event loop, once showing has finished. The field is the timer's
    // context object, so the call is dropped if the field is destroyed first.
    QTimer::singleShot(0, m_field, [field = m_field] { field->setFocus(); });
}

void ClassicArticleSearchDialog::refresh()
{
    // Only the buttons are disabled. The field still accepts Enter during a search, which is how a
    // newer search can overtake a running one.
    m_scanButton->setEnabled(!m_loading);
    m_searchButton->setEnabled(!m_loading);
    m_progress->setVisible(m_loading);
    m_messageLabel->setText(m_message.value_or(QString()));
    m_messageLabel->setVisible(m_message.has_value());
}

void ClassicArticleSearchDialog::runSearch()
{
    TaskRunner::run(this, search(m_field->text()));
}

QCoro::Task<void> ClassicArticleSearchDialog::search(QString text)
{
    const QString query = text.trimmed();
    if (query.isEmpty()) {
        m_results->replaceAll({});
        m_message = m_texts.ui(QStringLiteral("articleSearchRequired"));
        refresh();
        co_return;
    }
    // If "cafe" is still waiting when "cha" is submitted, the ticket for "cafe" is no longer the
    // latest and its reply is dropped, whichever reply arrives first.
    const int ticket = m_requests.start();
    m_loading = true;
    m_message.reset();
    refresh();
    QPointer<ClassicArticleSearchDialog> self(this);
    // Copied into the coroutine, so the request does not depend on the dialog's members while it
    // waits.
    const GlobalData data = m_data;
    const QString entity = m_entityCode;
    std::optional<QString> failure;
    QList<ProdutoPos> found;
    try {
        const std::optional<QString> reply = co_await PosService::searchProdutos(data, entity, query);
        if (!self) {
            co_return;
        }
        // An overtaken reply leaves the loading flag, message and list alone, since they now
        // belong to the newer search.
        if (!m_requests.isLatest(ticket)) {
            Q_EMIT replyHandled(false);
            co_return;
        }
        if (!reply || reply->trimmed().isEmpty()) {
            failure = m_texts.ui(QStringLiteral("serverNoResponse"));
        } else {
            // A reply with 250 articles is cut to the first 100; a shorter one is kept whole.
            found = parseProdutosFromXml(*reply).mid(0, kShownArticles);
        }
    } catch (...) {
        if (!self) {
            co_return;
        }
        if (!m_requests.isLatest(ticket)) {
            Q_EMIT replyHandled(false);
            co_return;
        }
        failure = QuenzorErrorText::forDisplay(std::current_exception());
    }
    if (failure) {
        m_results->replaceAll({});
        m_message = m_texts.ui(QStringLiteral("productSearchError"), {{QStringLiteral("error"), *failure}});
    } else {
        // Emptiness is tested before the list is moved into the model on the next line.
        m_message = found.isEmpty() ? std::optional<QString>(m_texts.ui(QStringLiteral("noProductsFound"))) : std::nullopt;
        m_results->replaceAll(std::move(found));
    }
    m_loading = false;
    refresh();
    // Emitted last, so a listener finds the flag, message and results already final.
    Q_EMIT replyHandled(true);
}

void ClassicArticleSearchDialog::scan()
{
    if (!m_loading) {
        TaskRunner::run(this, scanAndSearch());
    }
}

QCoro::Task<void> ClassicArticleSearchDialog::scanAndSearch()
{
    QPointer<ClassicArticleSearchDialog> self(this);
    // The camera page lies under this window-modal dialog, so the dialog steps aside meanwhile.
    hide();
    const std::optional<QString> code = co_await PosBarcodeScannerScreen::read(this);
    if (!self) {
        co_return;
    }
    // Shown again before the code is examined, so backing out of the scan also brings the dialog
    // back. showEvent() then returns the focus to the field.
    show();
    if (!code || code->trimmed().isEmpty()) {
        co_return;
    }
    // The code goes into the field, so the operator sees what was searched and can edit it.
    m_field->setText(code->trimmed());
    co_await search(m_field->text());
}

void ClassicArticleSearchDialog::choose(const QModelIndex &index)
{
    if (!index.isValid()) {
        return;
    }
    // A copy, because popping the route may destroy the dialog along with the model that holds the
    // article.
    const ProdutoPos article = m_results->articleAt(index.row());
    if (auto *navigator = Navigator::of(this)) {
        navigator->popRoute(this, QVariant::fromValue(article));
    } else {
        accept();
    }
}

QCoro::Task<std::optional<ProdutoPos>> ClassicArticleSearchDialog::pick(QWidget *owner, GlobalData data,
                                                                        QString entityCode)
{
    Navigator *navigator = Navigator::of(owner);
    if (!navigator) {
        co_return std::nullopt;
    }
    auto *dialog = new ClassicArticleSearchDialog(std::move(data), std::move(entityCode), owner->window());
    const RouteResult result = co_await navigator->showDialog(dialog);
    // A missing result and a value that is not an article are both treated as a cancel.
    if (!result || !result->canConvert<ProdutoPos>()) {
        co_return std::nullopt;
    }
    co_return result->value<ProdutoPos>();
}
