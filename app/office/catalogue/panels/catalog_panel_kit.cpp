/*
 * Builds the common body of the article panels and runs their reads and writes as coroutines
 * around it. The full row list, the filter and the pager are the state; refresh() derives the
 * visible page, the enabled buttons and the labels from them, so nearly every setter ends there. A
 * read replaces the list when its reply is still wanted, and a write is followed by the caller's
 * reread and a check against the list that reread left. Both hold a guarded pointer to the kit,
 * because it can be destroyed while they are suspended.
 */
#include "office/catalogue/panels/catalog_panel_kit.h"

#include "controls/delete_confirm_dialog.h"
#include "core/errors/office_failure_text.h"
#include "core/errors/keyed_error.h"
#include "core/errors/quenzor_exception.h"
#include "office/catalogue/panels/catalog_panel_button_delegate.h"
#include "platform/errors/state_error.h"
#include "platform/ui/kivo_style.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <stdexcept>

// Starts with askDelete as the confirmation, so setConfirm is needed only to replace it. The
// content page must enter the stack before the blank label, since setBlank finds it as page 0.
CatalogPanelKit::CatalogPanelKit(QString blankText, QString emptyText, QWidget *parent)
    : QWidget(parent)
    , m_confirm(&CatalogPanelKit::askDelete)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    outer->addWidget(m_stack);

    auto *content = new QWidget(m_stack);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(KivoStyle::spaceS, KivoStyle::spaceS, KivoStyle::spaceS, KivoStyle::spaceS);
    column->setSpacing(KivoStyle::spaceS);

    m_filter = new QLineEdit(content);
    m_filter->setObjectName(QStringLiteral("panelFilter"));
    m_filter->setPlaceholderText(QStringLiteral("Digite o texto a pesquisar"));
    m_filter->setToolTip(QStringLiteral("Pesquisar"));
    m_filter->addAction(QIcon::fromTheme(QStringLiteral("edit-find")), QLineEdit::LeadingPosition);
    column->addWidget(m_filter);

    m_busyBar = new QProgressBar(content);
    m_busyBar->setObjectName(QStringLiteral("panelBusy"));
    // An empty range makes QProgressBar show a moving busy indicator instead of a percentage.
    m_busyBar->setRange(0, 0);
    m_busyBar->setTextVisible(false);
    m_busyBar->setMaximumHeight(4);
    m_busyBar->hide();
    column->addWidget(m_busyBar);

    m_errorLabel = new QLabel(content);
    m_errorLabel->setObjectName(QStringLiteral("panelError"));
    m_errorLabel->setWordWrap(true);
    KivoStyle::setKind(m_errorLabel, KivoStyle::Kind::errorText);
    m_errorLabel->hide();
    column->addWidget(m_errorLabel);

    m_model = new CatalogPanelRowModel(this);
    m_delegate = new CatalogPanelButtonDelegate(this);
    m_table = new QTableView(content);
    m_table->setObjectName(QStringLiteral("panelTable"));
    m_table->setModel(m_model);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setMouseTracking(true);
    column->addWidget(m_table, 1);

    m_empty = new QLabel(emptyText, content);
    m_empty->setObjectName(QStringLiteral("panelEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    KivoStyle::setKind(m_empty, KivoStyle::Kind::help);
    m_empty->hide();
    column->addWidget(m_empty);

    auto *pagerRow = new QHBoxLayout;
    pagerRow->setSpacing(KivoStyle::spaceS);
    pagerRow->addWidget(new QLabel(QStringLiteral("Regs/pág.:"), content));
    m_sizes = new QComboBox(content);
    m_sizes->setObjectName(QStringLiteral("panelPageSizes"));
    m_sizes->addItem(QStringLiteral("10"), 10);
    m_sizes->addItem(QStringLiteral("25"), 25);
    m_sizes->addItem(QStringLiteral("50"), 50);
    m_sizes->addItem(QStringLiteral("Todos"), CatalogPanelPager::all);
    pagerRow->addWidget(m_sizes);
    m_previous = new QPushButton(QStringLiteral("Anterior"), content);
    m_previous->setObjectName(QStringLiteral("panelPrevious"));
    KivoStyle::setKind(m_previous, KivoStyle::Kind::textButton);
    pagerRow->addWidget(m_previous);
    m_page = new QLabel(content);
    m_page->setObjectName(QStringLiteral("panelPage"));
    pagerRow->addWidget(m_page);
    m_next = new QPushButton(QStringLiteral("Próximo"), content);
    m_next->setObjectName(QStringLiteral("panelNext"));
    KivoStyle::setKind(m_next, KivoStyle::Kind::textButton);
    pagerRow->addWidget(m_next);
    pagerRow->addStretch(1);
    m_new = new QPushButton(QStringLiteral("NOVO"), content);
    m_new->setObjectName(QStringLiteral("panelNew"));
    KivoStyle::setKind(m_new, KivoStyle::Kind::filledButton);
    pagerRow->addWidget(m_new);
    column->addLayout(pagerRow);
    m_stack->addWidget(content);

    m_blankLabel = new QLabel(blankText, m_stack);
    m_blankLabel->setObjectName(QStringLiteral("panelBlank"));
    m_blankLabel->setAlignment(Qt::AlignCenter);
    m_blankLabel->setWordWrap(true);
    m_stack->addWidget(m_blankLabel);

    connect(m_filter, &QLineEdit::textChanged, this, [this] {
        m_pager.pageIndex = 0;
        refresh();
    });
    // The activated signal comes from user choices only, so the setCurrentIndex call in
    // setPageSize does not lead back here.
    connect(m_sizes, &QComboBox::activated, this, [this](int position) { setPageSize(m_sizes->itemData(position).toInt()); });
    // Steps start from the clamped page, not the stored index. With index 5 stored and 12 rows in
    // pages of 10, page 1 is on screen and this goes to 0; starting from 5 would give 4, which
    // still shows page 1.
    connect(m_previous, &QPushButton::clicked, this, [this] {
        goToPage(m_pager.shownPage(int(passingRows().size())) - 1);
    });
    connect(m_next, &QPushButton::clicked, this, [this] {
        goToPage(m_pager.shownPage(int(passingRows().size())) + 1);
    });
    connect(m_new, &QPushButton::clicked, this, &CatalogPanelKit::newRequested);
    connect(m_delegate, &CatalogPanelButtonDelegate::clicked, this, &CatalogPanelKit::activateRowButton);
    refresh();
}

void CatalogPanelKit::setColumns(QList<CatalogPanelColumn> columns, QStringList buttons)
{
    // The buttons take the column just after the data columns, index 3 for three of them. The
    // count is read here because the list is moved away below.
    const int buttonColumn = int(columns.size());
    m_delegate->setButtons(buttons);
    m_model->setColumns(std::move(columns), std::move(buttons));
    // Clears the delegate of each column first, so that a column that held the buttons under an
    // earlier layout does not go on drawing them.
    for (int i = 0; i < m_model->columnCount(); ++i) {
        m_table->setItemDelegateForColumn(i, nullptr);
    }
    m_table->setItemDelegateForColumn(buttonColumn, m_delegate);
    refresh();
}

void CatalogPanelKit::setFilter(Filter filter)
{
    m_filterFn = std::move(filter);
    refresh();
}

QCoro::Task<bool> CatalogPanelKit::confirm(QString title, QString text)
{
    // The local copy keeps the callable alive while the question is open, even if setConfirm
    // replaces the member or the kit goes away. With no callable the answer is a refusal.
    const Confirm ask = m_confirm;
    if (!ask) {
        co_return false;
    }
    co_return co_await ask(this, std::move(title), std::move(text));
}

QCoro::Task<bool> CatalogPanelKit::askDelete(QWidget *context, QString title, QString text)
{
    co_return co_await DeleteConfirmDialog::ask(context, std::move(title), std::move(text));
}

// Rethrows the stored exception to sort it by type, so `failure` must hold one. The fallback
// covers every type not caught by name.
QString CatalogPanelKit::failureText(const std::exception_ptr &failure, const QString &fallback)
{
    try {
        std::rethrow_exception(failure);
    } catch (const QuenzorException &) {
        // In the panels' language (Portuguese, as their own texts), not the session's.
        return OfficeFailureText::describe(failure);
    } catch (const UserReadableFailure &) {
        return OfficeFailureText::describe(failure);
    } catch (...) {
        return fallback;
    }
}

QCoro::Task<std::optional<QString>> CatalogPanelKit::sendWrite(CatalogPanelInputs::Request request, QString action,
                                                                QString reference, Row fields, QString fallback)
{
    try {
        // Throwing inside the try sends a missing request down the same path as one that failed,
        // so the caller gets a line of text and not an exception.
        if (!request) {
            throw KeyedError<StateError>(QStringLiteral("panelWriteUnavailable"));
        }
        QCoro::Task<Rows> pending = request(std::move(action), std::move(reference), std::move(fields));
        // The rows of the reply are dropped; finishing without an exception is what counts as
        // success here.
        co_await std::move(pending);
    } catch (...) {
        co_return failureText(std::current_exception(), fallback);
    }
    co_return std::nullopt;
}

std::optional<QString> CatalogPanelKit::unconfirmedUnless(bool held, const QString &text)
{
    return held ? std::nullopt : std::optional<QString>(text);
}

QCoro::Task<bool> CatalogPanelKit::runCheckedWrite(CheckedWrite write)
{
    // Becomes null if the kit is destroyed during an await. It has to be tested after each one,
    // before any member is touched.
    QPointer<CatalogPanelKit> self(this);
    setBusy(true);
    clearError();
    QCoro::Task<std::optional<QString>> sending = sendWrite(std::move(write.request), std::move(write.action),
                                                            std::move(write.reference), std::move(write.fields),
                                                            std::move(write.fallback));
    const std::optional<QString> failure = co_await std::move(sending);
    if (!self) {
        co_return false;
    }
    if (failure) {
        setError(*failure);
    } else {
        // The write went through, so the list is now out of date. The callback has to store what
        // it reads through setRows, because the check below looks at m_rows.
        QCoro::Task<bool> reading = write.reread();
        const bool read = co_await std::move(reading);
        if (!self) {
            co_return false;
        }
        // After a failed reread nothing is checked: the old rows prove nothing about the write,
        // and an error the reread has set stays visible.
        if (const std::optional<QString> unconfirmed = read ? write.check(m_rows) : std::nullopt) {
            setError(*unconfirmed);
        }
    }
    setBusy(false);
    // True says only that the kit still exists; a failed or unconfirmed write also ends here, with
    // its text in the error label.
    co_return true;
}

QCoro::Task<bool> CatalogPanelKit::runRowsRead(RowsRead read)
{
    QPointer<CatalogPanelKit> self(this);
    setBusy(true);
    clearError();
    Row fields{{QStringLiteral("Referencia"), read.reference}};
    // The reference is copied, not moved, because it is passed on after also being used in the
    // fields.
    QCoro::Task<Read> reading = readRows(std::move(read.request), std::move(read.action), read.reference, std::move(fields));
    Read outcome = co_await std::move(reading);
    if (!self) {
        co_return false;
    }
    // Stays false for a failed read and for a dropped reply, so the caller can tell both from rows
    // that were stored.
    bool applied = false;
    // A reply for what the panel no longer shows is dropped, failure or not.
    if (read.stillShown()) {
        if (outcome.rows) {
            setRows(std::move(*outcome.rows));
            applied = true;
        } else {
            // Without this flag the rows from before stay on screen under the error.
            if (read.clearOnFailure) {
                setRows(Rows());
            }
            setError(failureText(outcome.failure, read.fallback));
        }
    }
    // Runs for a dropped reply too; otherwise the bar would stay visible and the buttons off.
    setBusy(false);
    co_return applied;
}

QCoro::Task<CatalogPanelKit::Read> CatalogPanelKit::readRows(CatalogPanelInputs::Request request, QString action,
                                                             QString reference, Row fields)
{
    // Exactly one member is filled by the end: an empty reply still sets `rows`, so it is not
    // mistaken for a failure.
    Read read;
    try {
        if (!request) {
            throw KeyedError<StateError>(QStringLiteral("panelReadUnavailable"));
        }
        QCoro::Task<Rows> pending = request(std::move(action), std::move(reference), std::move(fields));
        read.rows = co_await std::move(pending);
    } catch (...) {
        read.failure = std::current_exception();
    }
    co_return read;
}

void CatalogPanelKit::setRows(Rows rows)
{
    m_rows = std::move(rows);
    m_pager.pageIndex = 0;
    refresh();
}

Rows CatalogPanelKit::passingRows() const
{
    // Without a filter function the typed text has no effect. With one, the function is called
    // even for empty text and decides itself what that means.
    if (!m_filterFn) {
        return m_rows;
    }
    const QString filter = m_filter->text();
    Rows out;
    for (const Row &row : m_rows) {
        if (m_filterFn(row, filter)) {
            out.append(row);
        }
    }
    return out;
}

Rows CatalogPanelKit::shownRows() const
{
    const Rows passing = passingRows();
    const int count = int(passing.size());
    // With 23 passing rows, pages of 10 and index 2, this takes 3 rows from position 20.
    return passing.mid(m_pager.firstRow(count), m_pager.rowsShown(count));
}

void CatalogPanelKit::setBlank(bool blank)
{
    m_blank = blank;
    // Only the visible page changes; rows, filter and error are kept for when the content returns.
    m_stack->setCurrentWidget(blank ? static_cast<QWidget *>(m_blankLabel) : m_stack->widget(0));
}

void CatalogPanelKit::setBusy(bool busy)
{
    m_busy = busy;
    refresh();
}

void CatalogPanelKit::setNewAllowed(bool allowed)
{
    m_newAllowed = allowed;
    refresh();
}

void CatalogPanelKit::setError(const QString &text)
{
    m_error = text;
    m_errorLabel->setText(text);
    // Empty text hides the label, which is how clearError works.
    m_errorLabel->setVisible(!text.isEmpty());
}

void CatalogPanelKit::setPageSize(int size)
{
    m_pager.pageSize = size;
    m_pager.pageIndex = 0;
    // A size not in the list still applies to the pager, and the list keeps its previous choice.
    const int position = m_sizes->findData(size);
    if (position >= 0) {
        m_sizes->setCurrentIndex(position);
    }
    refresh();
}

void CatalogPanelKit::goToPage(int index)
{
    // Stored as given; the pager clamps it on each use, so an index out of range shows the nearest
    // page.
    m_pager.pageIndex = index;
    refresh();
}

void CatalogPanelKit::activateRowButton(int row, int button)
{
    // Repeats the delegate's busy test because this method is public and can be called without a
    // click.
    if (m_busy) {
        return;
    }
    // `row` counts within the page shown, so it is looked up there: row 2 on the second page of 10
    // is passing row 12.
    const Rows shown = shownRows();
    if (row < 0 || row >= shown.size() || button < 0 || button >= m_model->buttons().size()) {
        return;
    }
    Q_EMIT rowButtonClicked(shown.at(row), button);
}

// Brings all widgets in line with the state, working out the filtered rows once so that table,
// pager and labels agree on the count.
void CatalogPanelKit::refresh()
{
    const Rows passing = passingRows();
    const int count = int(passing.size());
    m_model->replaceAll(passing.mid(m_pager.firstRow(count), m_pager.rowsShown(count)));
    m_busyBar->setVisible(m_busy);
    m_delegate->setEnabled(!m_busy);
    // The delegate's enabled flag is not model data, so the repaint is asked for explicitly.
    m_table->viewport()->update();
    m_new->setEnabled(!m_busy && m_newAllowed);
    // Counts passing rows, so the text also appears when the filter rejects everything, but not
    // while a request is running.
    m_empty->setVisible(!m_busy && count == 0);
    m_previous->setEnabled(m_pager.canGoBack(count));
    m_next->setEnabled(m_pager.canGoForward(count));
    // Pages count from 0 inside and from 1 on screen; an empty table shows 1.
    m_page->setText(QString::number(m_pager.shownPage(count) + 1));
    m_table->resizeColumnsToContents();
}
