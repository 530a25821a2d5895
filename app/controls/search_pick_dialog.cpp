/*
 * Lets the operator search through a callback and pick one row of the reply. Typing, Enter and the
 * search button all lead to search(), which awaits the callback, narrows the reply and passes it
 * to showRows(). A tap then ends the dialog or only marks a row for "OK", depending on
 * requireConfirmation. The widgets do not follow the state by themselves: while the dialog stays
 * open, refresh() has to run after the rows, the error, the selection or the search counter
 * change. pickSearchRow() opens the dialog and turns its end into a row or nothing.
 */
#include "controls/search_pick_dialog.h"

#include "controls/search_pick_row_delegate.h"
#include "controls/search_pick_row_model.h"
#include "controls/search_pick_rows.h"
#include "core/errors/quenzor_error_text.h"
#include "core/errors/quenzor_exception.h"
#include "platform/ui/dialog_waiter.h"
#include "platform/ui/kivo_style.h"
#include "platform/ui/navigator.h"
#include "platform/ui/task_runner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int kDebounceMs = 300;
constexpr int kContentWidth = 820;
constexpr int kListHeight = 320;
} // namespace

SearchPickDialog::SearchPickDialog(SearchPickDialogArgs args, QWidget *parent)
    : QDialog(parent)
    , m_args(std::move(args))
    , m_debounce(new QTimer(this))
{
    setObjectName(QStringLiteral("documentSearchDialog"));
    setWindowTitle(m_args.title);
    m_debounce->setSingleShot(true);
    m_debounce->setInterval(kDebounceMs);
    connect(m_debounce, &QTimer::timeout, this, &SearchPickDialog::startSearch);

    auto *column = new QVBoxLayout(this);
    column->setSpacing(KivoStyle::spaceS);
    auto *title = new QLabel(m_args.title, this);
    title->setObjectName(QStringLiteral("documentSearchTitle"));
    KivoStyle::setKind(title, KivoStyle::Kind::heading);
    column->addWidget(title);

    auto *searchRow = new QHBoxLayout;
    m_field = new QLineEdit(m_args.initialText, this);
    m_field->setObjectName(QStringLiteral("documentSearchField"));
    m_field->setPlaceholderText(m_args.searchLabel);
    m_field->setMinimumWidth(kContentWidth - 160);
    searchRow->addWidget(m_field, 1);
    m_searchButton = new QPushButton(QStringLiteral("Pesquisar"), this);
    m_searchButton->setObjectName(QStringLiteral("documentSearchRun"));
    KivoStyle::setKind(m_searchButton, KivoStyle::Kind::outlinedButton);
    searchRow->addWidget(m_searchButton);
    column->addLayout(searchRow);

    m_progress = new QProgressBar(this);
    // An empty range turns the bar into a busy indicator without a percentage.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(3);
    column->addWidget(m_progress);

    m_model = new SearchPickRowModel(m_args.columns, this);
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("documentSearchList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new SearchPickRowDelegate(m_args.requireConfirmation, m_list));
    m_list->setMouseTracking(true);
    m_list->setMaximumHeight(kListHeight);
    // The delegate gives every entry the same height, so the view need not measure each one.
    m_list->setUniformItemSizes(true);
    column->addWidget(m_list);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("documentSearchMessage"));
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setMinimumHeight(60);
    column->addWidget(m_message);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    m_back = new QPushButton(QStringLiteral("VOLTAR"), this);
    m_back->setObjectName(QStringLiteral("documentSearchBack"));
    KivoStyle::setKind(m_back, KivoStyle::Kind::textButton);
    actions->addWidget(m_back);
    // Without confirmation m_ok stays null, which is why refresh() tests it before use.
    if (m_args.requireConfirmation) {
        m_ok = new QPushButton(QStringLiteral("OK"), this);
        m_ok->setObjectName(QStringLiteral("documentSearchOk"));
        KivoStyle::setKind(m_ok, KivoStyle::Kind::filledButton);
        actions->addWidget(m_ok);
        connect(m_ok, &QPushButton::clicked, this, [this] {
            if (m_selected) {
                finishWith(*m_selected);
            }
        });
    }
    column->addLayout(actions);
    setMinimumWidth(kContentWidth + 2 * KivoStyle::spaceL);

    connect(m_back, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_searchButton, &QPushButton::clicked, this, &SearchPickDialog::startSearch);
    connect(m_field, &QLineEdit::returnPressed, this, &SearchPickDialog::startSearch);
    // Connected after the field got its initial text, so that text starts no debounce; the end of
    // the constructor searches for it directly.
    connect(m_field, &QLineEdit::textChanged, this, &SearchPickDialog::textChanged);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) { tapped(index.row()); });

    // The initial rows are cut to the limit but not filtered. The selection is looked up only when
    // there are rows, so preferredRow() cannot return -1 and at() stays in range.
    const Rows first = m_args.initialRows.mid(0, SearchPickRows::maxShown);
    int selected = -1;
    if (m_args.requireConfirmation && !first.isEmpty()) {
        selected = SearchPickRows::preferredRow(first, QString(), m_args.selectedCode);
        m_selected = first.at(selected);
    }
    m_model->setRows(first, selected);
    refresh();
    // With a minimum of 0 even an empty initial text leads to a search; with a minimum of 3, "ab"
    // does not.
    if (m_args.initialText.trimmed().size() >= m_args.minimumCharacters) {
        startSearch();
    }
}

SearchPickDialog::~SearchPickDialog() = default;

const Rows &SearchPickDialog::rows() const
{
    return m_model->rows();
}

QString SearchPickDialog::shownMessage() const
{
    return m_message->isVisibleTo(this) ? m_message->text() : QString();
}

void SearchPickDialog::textChanged(const QString &text)
{
    // Each change restarts the pause: with the 300 ms interval, keys at 0 and 200 ms give one
    // search at 500 ms. A text that is too short, or a lone "%", starts none and empties the list
    // instead.
    m_debounce->stop();
    const QString trimmed = text.trimmed();
    if (trimmed.size() >= m_args.minimumCharacters && trimmed != QLatin1String("%")) {
        m_debounce->start();
        return;
    }
    // The selected row stays: it comes back when a later result holds it.
    m_error.reset();
    m_model->setRows({}, -1);
    refresh();
}

void SearchPickDialog::startSearch()
{
    TaskRunner::run(this, search());
}

QCoro::Task<void> SearchPickDialog::search()
{
    // This copy identifies the search: it is compared with the field again once the reply is in.
    const QString text = m_field->text().trimmed();
    if (text.size() < m_args.minimumCharacters || text == QLatin1String("%") || !m_args.search) {
        co_return;
    }
    QPointer<SearchPickDialog> self(this);
    // A counter and not a flag, because searches may overlap: when the first of two ends, the
    // count falls from 2 to 1 and the dialog still shows as busy.
    ++m_searching;
    m_error.reset();
    refresh();
    // The callback is copied: its captures must outlive the dialog while the search runs.
    const std::function<QCoro::Task<Rows>(QString)> callback = m_args.search;
    // The outcome is held in locals, and the handlers below touch no member, because the dialog
    // may be gone by the time the callback ends.
    std::optional<Rows> found;
    std::optional<QString> error;
    try {
        const Rows reply = co_await callback(text);
        found = SearchPickRows::filtered(reply, text);
    } catch (const QuenzorException &) {
        // One describer for every failure of the office: a refused connection reads as no connection.
        error = QuenzorErrorText::forDisplay(std::current_exception());
    } catch (...) {
        // Anything else is no sentence for a clerk.
        error = QuenzorErrorText::localize(QStringLiteral("O serviço não respondeu ao pedido. Tente novamente."),
                                           QStringLiteral("SERVICE_ERROR"));
    }
    if (!self) {
        co_return;
    }
    // Lowered for an outdated reply too, otherwise the dialog would stay busy for good.
    --m_searching;
    // A reply for "ab" that arrives when the field already reads "abc" is dropped, and so is its
    // error.
    if (m_field->text().trimmed() == text) {
        if (found) {
            showRows(std::move(*found));
        } else {
            m_error = error;
            // The rows must go as well, since refresh() shows a message only when the list is
            // empty.
            m_model->setRows({}, -1);
        }
    }
    refresh();
}

void SearchPickDialog::showRows(Rows rows)
{
    int selected = -1;
    if (m_args.requireConfirmation) {
        // The current code is read before m_selected is overwritten, so a new result keeps the
        // operator's row if it still holds it. An empty result clears the selection, and refresh()
        // then disables "OK".
        const QString current = m_selected ? SearchPickRows::rowCode(*m_selected) : QString();
        selected = SearchPickRows::preferredRow(rows, current, m_args.selectedCode);
        m_selected = selected >= 0 ? std::optional<Row>(rows.at(selected)) : std::nullopt;
    }
    m_model->setRows(std::move(rows), selected);
}

void SearchPickDialog::tapped(int row)
{
    // Guards against an index that no longer fits the model's rows.
    if (row < 0 || row >= m_model->rows().size()) {
        return;
    }
    const Row picked = m_model->rows().at(row);
    if (!m_args.requireConfirmation) {
        finishWith(picked);
        return;
    }
    m_selected = picked;
    m_model->setSelected(row);
    refresh();
}

void SearchPickDialog::finishWith(const Row &row)
{
    if (Navigator *navigator = Navigator::of(this)) {
        navigator->popRoute(this, QVariant::fromValue(row));
        return;
    }
    // pickSearchRow() reads selectedRow() after the dialog is accepted, so the row is stored
    // first. Without confirmation, nothing else sets it.
    m_selected = row;
    accept();
}

void SearchPickDialog::refresh()
{
    const bool busy = m_searching > 0;
    m_searchButton->setEnabled(!busy);
    m_progress->setVisible(busy);
    // The list stays visible during a search even when it is empty, so "Sem resultados." does not
    // appear before the reply.
    const bool showList = busy || !m_model->rows().isEmpty();
    m_list->setVisible(showList);
    QString message;
    // An error comes before the hint about length, and that hint before the plain "no results"
    // text.
    if (m_error) {
        message = *m_error;
    } else if (m_field->text().trimmed().size() < m_args.minimumCharacters) {
        message = QStringLiteral("Digite pelo menos %1 caracteres.").arg(m_args.minimumCharacters);
    } else {
        message = QStringLiteral("Sem resultados.");
    }
    m_message->setText(message);
    m_message->setVisible(!showList);
    if (m_ok) {
        m_ok->setEnabled(m_selected.has_value());
    }
}

QCoro::Task<std::optional<Row>> pickSearchRow(QWidget *context, SearchPickDialogArgs args)
{
    // Read before args is moved into the dialog.
    const bool dismissible = args.dismissible;
    auto *dialog = new SearchPickDialog(std::move(args), context ? context->window() : nullptr);
    Navigator *navigator = Navigator::of(context);
    if (navigator) {
        const DialogOptions options{dismissible};
        const RouteResult result = co_await navigator->showDialog(dialog, options);
        // A route that ends without a value, or with one that is no Row, counts as nothing picked.
        if (result && result->canConvert<Row>()) {
            co_return result->value<Row>();
        }
        co_return std::nullopt;
    }
    // Outside a navigator (a bare window): the dialog finishes by itself.
    QPointer<SearchPickDialog> guard(dialog);
    dialog->open();
    const int outcome = co_await awaitDialog(dialog);
    // The dialog can be destroyed during the wait, for example along with its parent window; there
    // is then no selection to read.
    if (!guard) {
        co_return std::nullopt;
    }
    const std::optional<Row> picked = outcome == QDialog::Accepted ? guard->selectedRow() : std::nullopt;
    guard->deleteLater();
    co_return picked;
}
