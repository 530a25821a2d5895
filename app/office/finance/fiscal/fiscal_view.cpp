/*
 * Shows the fiscal documents with filters, a grid and buttons for printing and e-mailing the
 * ticked ones. All widgets follow m_state: a handler or coroutine changes it and then calls
 * refresh(), which copies it to the widgets and the grid model. Requests run as coroutines that
 * set the busy flag, wait for the service and clear the flag again; while it is set, the filters,
 * buttons and ticks are closed. Each coroutine keeps a QPointer to the view and checks it after a
 * wait, because the view may be destroyed meanwhile. The first showing loads the entities; rows
 * come with a search.
 */
#include "office/finance/fiscal/fiscal_view.h"

#include "controls/jq_value_list.h"
#include "controls/search_date_field.h"
#include "core/client/no_answer.h"
#include "core/client/quenzor_service.h"
#include "core/client/quenzor_write_once.h"
#include "core/errors/failure_text.h"
#include "core/errors/quenzor_error_text.h"
#include "core/errors/quenzor_exception.h"
#include "core/numbers/office_date.h"
#include "core/texts/pos_locale_controller.h"
#include "office/finance/fiscal/fiscal_grid_model.h"
#include "office/finance/fiscal/fiscal_rows.h"
#include "office/finance/fiscal/fiscal_text.h"
#include "platform/seams.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/kivo_style.h"
#include "platform/ui/task_runner.h"

#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// With rows of 40 the fixed height has room for nine whole rows at most, less what the header
// takes.
constexpr int kFiscalGridHeight = 390;
constexpr int kFiscalRowHeight = 40;

// The year-first form with padded zeros lets validateDates() compare two days as plain strings.
QString fiscalDay(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}
} // namespace

FiscalView::FiscalView(QuenzorService *service, QuenzorSession session, PrintDocument onPreview,
                       PrintDocument onPrint, QWidget *parent)
    : WorkspaceEmbeddedView(parent)
    , m_service(service)
    , m_session(std::move(session))
    , m_onPreview(std::move(onPreview))
    , m_onPrint(std::move(onPrint))
{
    setObjectName(QStringLiteral("fiscalView"));
    // 24 hours back, not the calendar day before: the two differ across a clock change.
    const QDateTime now = Clock::now();
    // For example, at 23:30 on the day the clocks go back one hour, 24 hours earlier is 00:30 of
    // that same day, so both dates are equal.
    m_state.startDate = fiscalDay(now.addSecs(-24 * 3600).toLocalTime().date());
    m_state.endDate = fiscalDay(now.toLocalTime().date());

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(KivoStyle::spaceS);
    column->addWidget(buildFilterBar());
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("fiscalProgress"));
    // Equal limits make Qt draw a moving bar without a percentage, as the length of a request is
    // not known.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setMaximumHeight(4);
    column->addWidget(m_progress);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("fiscalError"));
    m_error->setWordWrap(true);
    KivoStyle::setKind(m_error, KivoStyle::Kind::errorText);
    column->addWidget(m_error);

    m_model = new FiscalGridModel([this](const QString &text) { return t(text); }, this);
    // The model keeps no ticks of its own; tick() changes the selection and refresh() hands it
    // back to the model.
    m_model->onTicked = [this](const QString &document, bool ticked) { tick(document, ticked); };
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("fiscalGrid"));
    m_grid->setModel(m_model);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(kFiscalRowHeight);
    // Qt's own selection is off because the model tints the ticked rows. Check boxes still work
    // without edit triggers, since the delegate handles their clicks itself.
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setWordWrap(false);
    m_grid->setTextElideMode(Qt::ElideRight);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_grid->setFixedHeight(kFiscalGridHeight);
    QHeaderView *header = m_grid->horizontalHeader();
    header->setMinimumSectionSize(28);
    const QList<std::pair<int, int>> widths{
        {FiscalGridModel::checkColumn, 36},     {FiscalGridModel::printColumn, 64},
        {FiscalGridModel::numberColumn, 120},   {FiscalGridModel::nameColumn, 220},
        {FiscalGridModel::stateColumn, 120},    {FiscalGridModel::registeredColumn, 150},
        {FiscalGridModel::sentColumn, 150},     {FiscalGridModel::errorColumn, 120},
        {FiscalGridModel::mailColumn, 36},      {FiscalGridModel::atcudColumn, 180},
    };
    for (const auto &[c, width] : widths) {
        m_grid->setColumnWidth(c, width);
    }
    // The first nine columns take 1016 pixels together; the last one is stretched over the width
    // that is left.
    header->setStretchLastSection(true);
    connect(m_grid, &QTableView::clicked, this, [this](const QModelIndex &index) {
        // The flags already hold both conditions for printing, an idle view and a row with a
        // document, so a click on a closed cell does nothing.
        if (index.column() == FiscalGridModel::printColumn && (m_model->flags(index) & Qt::ItemIsEnabled)) {
            run(preview(m_model->recordAt(index.row())));
        }
    });
    column->addWidget(m_grid);
    column->addStretch(1);
    // Must come last: refresh() touches the filter widgets, the progress bar, the error label and
    // the model, so all of them have to exist.
    refresh();
}

QWidget *FiscalView::buildFilterBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("fiscalFilters"));
    auto *flow = new FlowLayout(KivoStyle::spaceM, KivoStyle::spaceS, FlowLayout::Placement::left, bar);
    flow->setContentsMargins(0, 0, 0, 0);

    m_entity = new JqValueList(JqFieldDecoration{t(QStringLiteral("Entidade")), {}, {}, {}, true},
                               QStringLiteral("0"), {}, {}, bar);
    m_entity->setObjectName(QStringLiteral("fiscalEntity"));
    m_entity->setFixedWidth(280);
    // Kept in a member because refresh() takes the callback off the list while busy and needs the
    // same one to put back. An invalid value becomes an empty code, which chooseEntity() reads as
    // all entities.
    m_onEntity = [this](const QVariant &value) { chooseEntity(value.isValid() ? value.toString() : QString()); };
    m_entity->setOnChanged(m_onEntity);
    flow->addWidget(m_entity);

    // Builds a caption, a date field and an error label in one block. The field is given the
    // address of the string in m_state that the search reads, and the two out parameters hand back
    // the widgets that refresh() and validateDates() need later.
    const auto dateBlock = [this, bar](QString *text, const QString &label, SearchDateField **field, QLabel **error) {
        auto *block = new QWidget(bar);
        auto *stack = new QVBoxLayout(block);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(2);
        auto *caption = new QLabel(label, block);
        KivoStyle::setKind(caption, KivoStyle::Kind::help);
        stack->addWidget(caption);
        *field = new SearchDateField(text, label, block);
        (*field)->setBounds(QDate(1900, 1, 1), QDate(2200, 1, 1));
        connect(*field, &SearchDateField::edited, this, [this] {
            // Rows found for the old dates no longer match the filter, so they go together with
            // their ticks, and the user has to search again.
            clear();
            refresh();
        });
        stack->addWidget(*field);
        *error = new QLabel(block);
        KivoStyle::setKind(*error, KivoStyle::Kind::errorText);
        stack->addWidget(*error);
        block->setFixedWidth(190);
        return block;
    };
    flow->addWidget(dateBlock(&m_state.startDate, t(QStringLiteral("Início")), &m_start, &m_startError));
    m_start->setObjectName(QStringLiteral("fiscalStart"));
    flow->addWidget(dateBlock(&m_state.endDate, t(QStringLiteral("Fim")), &m_end, &m_endError));
    m_end->setObjectName(QStringLiteral("fiscalEnd"));

    // Takes the Portuguese text and translates it here, so callers pass it untranslated.
    const auto button = [this, bar, flow](const QString &text, const char *name) {
        auto *b = new QPushButton(t(text), bar);
        b->setObjectName(QString::fromLatin1(name));
        KivoStyle::setKind(b, KivoStyle::Kind::filledButton);
        flow->addWidget(b);
        return b;
    };
    m_search = button(QStringLiteral("Pesquisar"), "fiscalSearch");
    m_print = button(QStringLiteral("Imprimir"), "fiscalPrint");
    m_email = button(QStringLiteral("Email"), "fiscalEmail");
    connect(m_search, &QPushButton::clicked, this, [this] { run(search()); });
    connect(m_print, &QPushButton::clicked, this, [this] { run(selectionAction(SelectionAction::print)); });
    connect(m_email, &QPushButton::clicked, this, [this] { run(selectionAction(SelectionAction::email)); });
    return bar;
}

void FiscalView::showEvent(QShowEvent *event)
{
    WorkspaceEmbeddedView::showEvent(event);
    // A view can be shown many times; the flag makes the entities load on the first showing and
    // not again.
    if (!m_prepared) {
        m_prepared = true;
        run(prepare());
    }
}

void FiscalView::resizeEvent(QResizeEvent *event)
{
    WorkspaceEmbeddedView::resizeEvent(event);
    // At 650 pixels or more the entity box is 340 wide; at 649 it falls back to 280.
    m_entity->setFixedWidth(event->size().width() >= 650 ? 340 : 280);
}

void FiscalView::run(QCoro::Task<void> task)
{
    TaskRunner::run(this, std::move(task));
}

QString FiscalView::t(const QString &text) const
{
    return fiscalText(text, m_session.language);
}

// Rethrows the failure to learn its type. Two raw codes of the service get a text of their own
// about the fiscal configuration; other failures, of this type or another, leave the try block and
// are described by FailureText.
QString FiscalView::message(const std::exception_ptr &failure) const
{
    try {
        std::rethrow_exception(failure);
    } catch (const QuenzorException &error) {
        const QString raw = error.rawMessage.trimmed();
        if (raw == u"OFFICIAL_UNAVAILABLE" || raw == u"PRINT_CONFIGURATION") {
            return t(QStringLiteral("A configuração fiscal deste servidor está incompleta."));
        }
    } catch (...) {
    }
    return FailureText::describe(failure, texts());
}

PosText FiscalView::texts() const
{
    return PosText::fromCode(PosLocaleController::accessLanguageCode(m_session.language));
}

// Sends an action without a document of its own; what it needs travels in the fields.
QCoro::Task<Rows> FiscalView::call(QString action, Row fields)
{
    return m_service->execute(m_session, std::move(action), QString(), 0, std::move(fields));
}

Row FiscalView::filters() const
{
    return Row{{QStringLiteral("Entidade"), m_state.entity},
               {QStringLiteral("Inicio"), m_state.startDate.trimmed()},
               {QStringLiteral("Fim"), m_state.endDate.trimmed()}};
}

// Loads the entities for the filter box. A failure is shown as the error text and leaves the list
// as it was, so a search for all entities remains possible.
QCoro::Task<void> FiscalView::prepare()
{
    QPointer<FiscalView> self(this);
    m_state.busy = true;
    refresh();
    try {
        QCoro::Task<Rows> sent = call(QStringLiteral("Fiscal.Entity.Query"));
        const Rows rows = co_await std::move(sent);
        if (!self) {
            co_return;
        }
        Rows kept;
        for (const Row &row : rows) {
            const QString code = row.value(QStringLiteral("Entidade")).trimmed();
            if (code.isEmpty() || code == u"0") {
                continue;
            }
            // One entry per code: a later row replaces the earlier one in its place. Codes 5, 7, 5
            // give two entries, 5 with the data of the last row and then 7.
            const auto same = std::find_if(kept.begin(), kept.end(), [&](const Row &k) {
                return k.value(QStringLiteral("Entidade")).trimmed() == code;
            });
            if (same != kept.end()) {
                *same = row;
            } else {
                kept.append(row);
            }
        }
        m_state.entities = kept;
    } catch (...) {
        if (!self) {
            co_return;
        }
        m_state.errorText = message(std::current_exception());
    }
    m_state.busy = false;
    refresh();
}

// Drops all that belongs to the last search: its tickets, rows, ticks and error. The filters stay,
// and the caller still has to call refresh() for the error label and buttons.
void FiscalView::clear()
{
    m_state.searches.dropAll();
    m_state.rows.clear();
    m_state.selection.clear();
    m_state.errorText.clear();
    m_model->replaceAll({});
}

bool FiscalView::validateDates()
{
    const QString start = m_state.startDate;
    const QString end = m_state.endDate;
    // Equal days are in order. With "2024-03-10" as start and "2024-03-09" as end, the order fails
    // and both fields show the error, since either may be the wrong one.
    const bool ordered = !(start > end);
    const QString invalid = QuenzorErrorText::localize(QStringLiteral("Data inválida."), std::nullopt, false, texts());
    const bool startOk = OfficeDate::readStrict(start).has_value() && ordered;
    const bool endOk = OfficeDate::readStrict(end).has_value() && ordered;
    // An empty text clears the message of an earlier attempt, so a corrected date loses its error
    // on the next search.
    m_startError->setText(startOk ? QString() : invalid);
    m_endError->setText(endOk ? QString() : invalid);
    return startOk && endOk;
}

// Runs the query with the current filters and replaces the rows. Does nothing while another
// request runs; wrong dates end it before the old rows are cleared.
QCoro::Task<void> FiscalView::search()
{
    if (m_state.busy || !validateDates()) {
        co_return;
    }
    QPointer<FiscalView> self(this);
    clear();
    m_state.busy = true;
    // Taken after clear(), which drops all tickets; in the other order this search would lose its
    // own.
    const int ticket = m_state.searches.start();
    refresh();
    try {
        QCoro::Task<Rows> sent = call(QStringLiteral("Fiscal.Query"), filters());
        Rows rows = co_await std::move(sent);
        if (!self) {
            co_return;
        }
        // An answer whose ticket is no longer the latest is ignored, and so is its error below, so
        // it cannot overwrite newer contents.
        if (m_state.searches.isLatest(ticket)) {
            // The state keeps a copy and the model receives the rows themselves by move.
            m_state.rows = rows;
            m_model->replaceAll(std::move(rows));
        }
    } catch (...) {
        if (!self) {
            co_return;
        }
        if (m_state.searches.isLatest(ticket)) {
            m_state.errorText = message(std::current_exception());
        }
    }
    // Reached after success and failure alike, outside the ticket test, so the view opens again
    // even when the answer was ignored.
    m_state.busy = false;
    refresh();
}

// The row is taken by value: the coroutine keeps its own copy while it waits, whatever happens to
// the model's rows.
QCoro::Task<void> FiscalView::preview(Row row)
{
    if (m_state.busy || fiscalDocument(row).isEmpty() || !m_onPreview) {
        co_return;
    }
    QPointer<FiscalView> self(this);
    // Stays set until the callback's task ends, which keeps a second preview or a search from
    // starting meanwhile.
    m_state.busy = true;
    m_state.errorText.clear();
    refresh();
    try {
        QCoro::Task<void> shown = m_onPreview(std::move(row));
        co_await std::move(shown);
    } catch (...) {
        if (self) {
            m_state.errorText = message(std::current_exception());
        }
    }
    if (self) {
        m_state.busy = false;
        refresh();
    }
}

// Prints or e-mails the ticked documents as one request. Both ways share the busy flag, the
// empty-reply check and the error handling; printing then opens the descriptor, and e-mailing ends
// with a new search.
QCoro::Task<void> FiscalView::selectionAction(SelectionAction action)
{
    if (m_state.busy || m_state.selection.isEmpty()) {
        co_return;
    }
    QPointer<FiscalView> self(this);
    m_state.busy = true;
    m_state.errorText.clear();
    refresh();
    // Joined in the order of ticking, for example "12,7". This copy serves the request and the
    // descriptor alike, so both name the same documents.
    const QString documents = m_state.selection.join(QLatin1Char(','));
    const bool email = action == SelectionAction::email;
    try {
        Row fields{{QStringLiteral("Documentos"), documents}};
        QuenzorWriteOnce::Write write{QStringLiteral("Fiscal.Email.Select"), QString(), fields, false, documents,
                                      QStringLiteral("Fiscal/Email/") + documents};
        // The e-mail goes through QuenzorWriteOnce with the identifier the view holds, whereas
        // preparing a print is an ordinary call.
        QCoro::Task<Rows> sent = email ? QuenzorWriteOnce::execute(m_service, m_session, m_emailId, std::move(write),
                                                                   QuenzorWriteOnce::outboxOf(QStringLiteral("finance"),
                                                                                              *m_service, m_session))
                                       : call(QStringLiteral("Fiscal.Print.Prepare"), fields);
        const Rows rows = co_await std::move(sent);
        if (!self) {
            co_return;
        }
        if (rows.isEmpty()) {
            // Thrown inside the try block on purpose of the flow: the catch below turns it into
            // the error text, and for an e-mail it also prevents the new search.
            throw noAnswer();
        }
        if (!email && m_onPrint) {
            Row descriptor = rows.constFirst();
            // The descriptor gets the list of documents, so the print callback knows which ones it
            // covers.
            descriptor.insert(QStringLiteral("Documentos"), documents);
            QCoro::Task<void> shown = m_onPrint(std::move(descriptor));
            co_await std::move(shown);
        }
    } catch (...) {
        if (self) {
            m_state.errorText = message(std::current_exception());
        }
    }
    if (!self) {
        co_return;
    }
    m_state.busy = false;
    refresh();
    // The busy flag has to be cleared before this, because search() returns at once while it is
    // set. After a failure no search runs, so the ticks and the error stay.
    if (email && m_state.errorText.isEmpty()) {
        co_await search();
    }
}

void FiscalView::tick(const QString &document, bool ticked)
{
    if (m_state.busy || document.isEmpty()) {
        return;
    }
    // Removing first keeps each document in the list once. Ticking 12 again in "12,7" moves it to
    // the end and gives "7,12".
    m_state.selection.removeAll(document);
    if (ticked) {
        m_state.selection.append(document);
    }
    refresh();
}

void FiscalView::chooseEntity(const QString &code)
{
    m_state.entity = code.isEmpty() ? QStringLiteral("0") : code;
    clear();
    refresh();
}

// Brings all widgets in line with m_state and starts no request itself, so it can be called after
// any change. It must run after each change of the busy flag, or the controls stay open or closed
// wrongly.
void FiscalView::refresh()
{
    const bool busy = m_state.busy;
    QList<JqValueListItem> items{{QStringLiteral("0"), t(QStringLiteral("Todos"))}};
    for (const Row &row : std::as_const(m_state.entities)) {
        // The code is trimmed as in prepare(), so the value chosen here compares equal to the one
        // kept in m_state.entity.
        items.append({row.value(QStringLiteral("Entidade")).trimmed(), row.value(QStringLiteral("Nome"))});
    }
    m_entity->setItems(items);
    m_entity->setInitialValue(m_state.entity);
    // Only a change of openness replaces the callback: the one running a choice stays alive.
    if (m_entity->testAttribute(Qt::WA_Disabled) == !busy) {
        // Reached when the box disagrees with the busy flag: still enabled while busy, or still
        // disabled when idle.
        m_entity->setOnChanged(busy ? JqValueList::OnChanged() : m_onEntity);
    }
    for (QWidget *w : std::initializer_list<QWidget *>{m_start, m_end, m_search}) {
        w->setEnabled(!busy);
    }
    // Printing and e-mailing need an idle view and at least one tick.
    const bool ticked = !busy && !m_state.selection.isEmpty();
    m_print->setEnabled(ticked);
    m_email->setEnabled(ticked);
    m_progress->setVisible(busy);
    m_error->setText(m_state.errorText);
    m_error->setVisible(!m_state.errorText.isEmpty());
    // The address is that of a member, valid as long as the view lives. The call also repaints the
    // rows, so changed ticks and the busy state reach the grid here.
    m_model->setSelection(&m_state.selection, busy);
}
