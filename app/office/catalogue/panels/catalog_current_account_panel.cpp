/*
 * Queries one article's records for a kind and a period and shows them sorted and paged in a
 * table. Edits, choices and new inputs lead to clear() or search(); both reset the result state,
 * and search() later fills m_rows from the reply. From there m_sorted holds the ordered copy,
 * shownRows() cuts the current page and showResult() redraws everything from the members, so state
 * is changed first and showResult() called last. m_generation issues a ticket per search, and a
 * reply whose ticket is no longer the latest leaves the state alone.
 */
#include "office/catalogue/panels/catalog_current_account_panel.h"

#include "controls/jq_value_list.h"
#include "core/errors/failure_text.h"
#include "core/numbers/office_number.h"
#include "core/texts/pos_locale_controller.h"
#include "core/texts/pos_text.h"
#include "office/catalogue/panels/catalog_account_model.h"
#include "office/catalogue/panels/catalog_account_rules.h"
#include "office/catalogue/panels/catalog_panel_kit.h"
#include "platform/seams.h"
#include "platform/ui/date_pick_dialog.h"
#include "platform/ui/kivo_style.h"
#include "platform/ui/task_runner.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
QLabel *catalogAccountFieldError(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    KivoStyle::setKind(label, KivoStyle::Kind::errorText);
    label->hide();
    return label;
}

void catalogAccountShowError(QLabel *label, const QString &text)
{
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

// Used to fill the date fields, to read them back for the calendar and to write the picked day, so
// the three must agree.
const QString catalogAccountDateFormat = QStringLiteral("yyyy-MM-dd");
} // namespace

CatalogCurrentAccountPanel::CatalogCurrentAccountPanel(int tab, QWidget *parent)
    : CatalogPanel(tab, parent)
{
    setObjectName(QStringLiteral("catalogCurrentAccountPanel"));
    const QDate today = Clock::now().date();
    const QString start = catalogAccountStart(today).toString(catalogAccountDateFormat);
    const QString end = today.toString(catalogAccountDateFormat);
    // Same form as period(), built from the strings because the fields do not exist yet. Leaving
    // an untouched date field therefore starts no search.
    m_period = start + u'|' + end;

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(KivoStyle::spaceS, KivoStyle::spaceS, KivoStyle::spaceS, KivoStyle::spaceS);
    column->setSpacing(KivoStyle::spaceS);

    auto *filters = new QGridLayout;
    filters->setHorizontalSpacing(KivoStyle::spaceS);
    m_referenceLabel = new QLabel(this);
    m_reference = new QLineEdit(this);
    m_reference->setObjectName(QStringLiteral("accountReference"));
    m_reference->setMaxLength(referenceLimit);
    m_referenceError = catalogAccountFieldError(this, "accountReferenceError");
    filters->addWidget(m_referenceLabel, 0, 0);
    filters->addWidget(m_reference, 1, 0);
    filters->addWidget(m_referenceError, 2, 0);

    m_kindLabel = new QLabel(this);
    // Starts without items; retranslate() fills in the kinds with labels in the current language.
    m_kindList = new JqValueList({QString(), QString(), QIcon(), QIcon(), true}, m_kind, {},
                                 [this](const QVariant &value) { chooseKind(value.toString()); },
                                 JqValueList::Options{false, {}}, this);
    m_kindList->setObjectName(QStringLiteral("accountKind"));
    filters->addWidget(m_kindLabel, 0, 1);
    filters->addWidget(m_kindList, 1, 1);

    // Builds one date filter in grid column `at`: label, field with calendar button, and error
    // line. The pointer members come in by reference to be filled, while the connections below
    // copy the pointer itself and so stay valid after this lambda ends.
    auto dateField = [this, filters](int at, const QString &text, QLabel *&label, QLineEdit *&edit, QToolButton *&pick,
                                     QLabel *&error, const char *name) {
        label = new QLabel(this);
        edit = new QLineEdit(text, this);
        edit->setObjectName(QString::fromLatin1(name));
        // Lets eventFilter() see the field lose focus, which is what starts a search after a typed
        // date.
        edit->installEventFilter(this);
        pick = new QToolButton(this);
        pick->setObjectName(QString::fromLatin1(name) + QStringLiteral("Pick"));
        pick->setIcon(QIcon::fromTheme(QStringLiteral("view-calendar")));
        pick->setText(QStringLiteral("…"));
        auto *box = new QHBoxLayout;
        box->setSpacing(2);
        box->addWidget(edit, 1);
        box->addWidget(pick);
        // Both date errors carry the same object name; startError() and endError() tell them
        // apart.
        error = catalogAccountFieldError(this, "accountDateError");
        filters->addWidget(label, 0, at);
        filters->addLayout(box, 1, at);
        filters->addWidget(error, 2, at);
        // Enter lets go of the field, and leaving it is what searches.
        connect(edit, &QLineEdit::returnPressed, edit, [edit] { edit->clearFocus(); });
        // textEdited fires for typing but not for setText(), so code that sets a date has to clear
        // the result itself, as pickDate() does.
        connect(edit, &QLineEdit::textEdited, this, [this] { clear(); });
        connect(pick, &QToolButton::clicked, this, [this, edit] { TaskRunner::run(this, pickDate(edit)); });
    };
    dateField(2, start, m_startLabel, m_start, m_startPick, m_startError, "accountStart");
    dateField(3, end, m_endLabel, m_end, m_endPick, m_endError, "accountEnd");

    m_search = new QPushButton(this);
    m_search->setObjectName(QStringLiteral("accountSearch"));
    KivoStyle::setKind(m_search, KivoStyle::Kind::filledButton);
    filters->addWidget(m_search, 1, 4);
    filters->setColumnStretch(0, 2);
    filters->setColumnStretch(1, 2);
    filters->setColumnStretch(2, 2);
    filters->setColumnStretch(3, 2);
    column->addLayout(filters);

    auto *box = new QWidget(this);
    box->setObjectName(QStringLiteral("accountBox"));
    KivoStyle::setKind(box, KivoStyle::Kind::card);
    auto *boxColumn = new QVBoxLayout(box);
    m_title = new QLabel(box);
    m_title->setObjectName(QStringLiteral("accountTitle"));
    KivoStyle::setKind(m_title, KivoStyle::Kind::heading);
    boxColumn->addWidget(m_title);
    m_busyBar = new QProgressBar(box);
    m_busyBar->setRange(0, 0);
    m_busyBar->setTextVisible(false);
    m_busyBar->setMaximumHeight(4);
    m_busyBar->hide();
    boxColumn->addWidget(m_busyBar);
    m_message = new QLabel(box);
    m_message->setObjectName(QStringLiteral("accountMessage"));
    m_message->setWordWrap(true);
    boxColumn->addWidget(m_message);
    m_model = new CatalogAccountModel(this);
    // The language is read at each call, so cells are worded in the one current at that moment.
    m_model->setDisplay([this](const QString &field, const QString &value) { return display(field, value); });
    m_table = new QTableView(box);
    m_table->setObjectName(QStringLiteral("accountTable"));
    m_table->setModel(m_model);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_table->verticalHeader()->hide();
    // Sorting is done by the panel on its rows, not by the view: the header only reports clicks,
    // and showResult() sets the indicator to match m_sortField.
    m_table->horizontalHeader()->setSectionsClickable(true);
    m_table->horizontalHeader()->setSortIndicatorShown(false);
    boxColumn->addWidget(m_table, 1);

    auto *pager = new QHBoxLayout;
    m_sizeLabel = new QLabel(box);
    pager->addWidget(m_sizeLabel);
    // The starting 10 matches m_pageSize. The -1 entry must stay last, because retranslate() finds
    // it by position to give it its label.
    m_sizeList = new JqValueList({QString(), QString(), QIcon(), QIcon(), true}, 10,
                                 {{5, QStringLiteral("5")}, {10, QStringLiteral("10")}, {25, QStringLiteral("25")},
                                  {50, QStringLiteral("50")}, {-1, QString()}},
                                 [this](const QVariant &value) { choosePageSize(value); }, JqValueList::Options{false, {}}, box);
    m_sizeList->setObjectName(QStringLiteral("accountPageSizes"));
    pager->addWidget(m_sizeList);
    m_previous = new QPushButton(box);
    m_previous->setObjectName(QStringLiteral("accountPrevious"));
    KivoStyle::setKind(m_previous, KivoStyle::Kind::textButton);
    pager->addWidget(m_previous);
    m_page = new QLabel(box);
    m_page->setObjectName(QStringLiteral("accountPage"));
    pager->addWidget(m_page);
    m_next = new QPushButton(box);
    m_next->setObjectName(QStringLiteral("accountNext"));
    KivoStyle::setKind(m_next, KivoStyle::Kind::textButton);
    pager->addWidget(m_next);
    pager->addStretch(1);
    boxColumn->addLayout(pager);
    column->addWidget(box, 1);

    // Typing a reference only drops the result; Enter or the button sends the query.
    connect(m_reference, &QLineEdit::textEdited, this, [this] { clear(); });
    connect(m_reference, &QLineEdit::returnPressed, this, [this] { TaskRunner::run(this, search()); });
    connect(m_search, &QPushButton::clicked, this, [this] { TaskRunner::run(this, search()); });
    connect(m_previous, &QPushButton::clicked, this, [this] { goToPage(m_pageIndex - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { goToPage(m_pageIndex + 1); });
    connect(m_table->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        // value() gives an empty name for a section outside the list, and sortBy() ignores that.
        sortBy(m_model->fields().value(section));
    });
    connect(&PosLocaleController::instance(), &PosLocaleController::changed, this, [this] { retranslate(); });
    // Must come after all the widgets exist, since it sets their texts and draws the first, empty
    // result.
    retranslate();
}

CatalogCurrentAccountPanel::~CatalogCurrentAccountPanel()
{
    // No reply is applied once the tab is gone.
    m_generation.dropAll();
}

void CatalogCurrentAccountPanel::changeEvent(QEvent *event)
{
    CatalogPanel::changeEvent(event);
    // The language follows the widget's locale while no screen language is set, so a locale change
    // can alter every text.
    if (event->type() == QEvent::LocaleChange) {
        retranslate();
    }
}

QString CatalogCurrentAccountPanel::text(const QString &portuguese) const
{
    return CatalogAccountRules::text(m_language, portuguese);
}

QString CatalogCurrentAccountPanel::display(const QString &field, const QString &value) const
{
    return CatalogAccountRules::cell(field, value, CatalogAccountRules::numberLocale(m_language));
}

// Worded on each call from the stored exception, so the same failure reads correctly after a
// language change.
QString CatalogCurrentAccountPanel::errorText() const
{
    return m_failure ? FailureText::describe(m_failure, PosText::fromCode(m_language)) : QString();
}

void CatalogCurrentAccountPanel::setScreenLanguage(const QString &code)
{
    m_screenLanguage = code;
    retranslate();
}

void CatalogCurrentAccountPanel::retranslate()
{
    // A language set by the screen wins; otherwise it is derived from the locale's tag, for
    // example "pt-PT".
    m_language =
        m_screenLanguage.isEmpty() ? CatalogAccountRules::language(locale().bcp47Name()) : m_screenLanguage;
    m_referenceLabel->setText(text(QStringLiteral("Referência")));
    m_kindLabel->setText(text(QStringLiteral("Movimento")));
    m_startLabel->setText(text(QStringLiteral("Data início (AAAA-MM-DD)")));
    m_endLabel->setText(text(QStringLiteral("Data fim (AAAA-MM-DD)")));
    m_startPick->setToolTip(text(QStringLiteral("Escolher data")));
    m_endPick->setToolTip(text(QStringLiteral("Escolher data")));
    m_search->setText(text(QStringLiteral("Pesquisar")));
    m_sizeLabel->setText(text(QStringLiteral("Regs/pág.:")));
    m_previous->setText(text(QStringLiteral("Anterior")));
    m_next->setText(text(QStringLiteral("Próximo")));
    QList<JqValueListItem> kinds;
    for (const CatalogAccountKind &each : CatalogAccountRules::kinds()) {
        kinds.append({each.code, text(each.label)});
    }
    m_kindList->setItems(kinds);
    // Only the label of the last entry needs translating; the others are plain numbers.
    QList<JqValueListItem> sizes = m_sizeList->items();
    sizes.last().label = text(QStringLiteral("Todos"));
    m_sizeList->setItems(sizes);
    // Rewords errors already on screen. The guard keeps a language change from raising errors
    // where none was showing.
    if (m_referenceError->isVisible() || m_startError->isVisible() || m_endError->isVisible()) {
        checkFields(true);
    }
    showResult();
}

// Called again with the same reference, it only stores the new inputs for the next search: the
// result and anything typed in the field stay. The first call always counts as a change, even with
// an empty reference.
void CatalogCurrentAccountPanel::setInputs(CatalogPanelInputs inputs)
{
    // Copied before the move below, which leaves the parameter's contents unspecified.
    const QString reference = inputs.reference;
    m_inputs = std::move(inputs);
    const bool changed = !m_started || reference != m_articleReference;
    const bool first = !m_started;
    m_started = true;
    if (!changed) {
        return;
    }
    m_articleReference = reference;
    m_reference->setText(reference);
    if (!first) {
        clear();
    }
    // A blank reference starts no search, so opening the tab without an article raises no error.
    if (!reference.trimmed().isEmpty()) {
        TaskRunner::run(this, search());
    }
}

QString CatalogCurrentAccountPanel::period() const
{
    return m_start->text() + u'|' + m_end->text();
}

// Judges all three fields before answering, so several errors can appear at once. With `show`
// false the labels are left as they are.
bool CatalogCurrentAccountPanel::checkFields(bool show)
{
    const QString dateMessage = text(QStringLiteral("Indique uma data válida (aaaa-mm-dd)."));
    const bool referenceOk = !m_reference->text().trimmed().isEmpty();
    const bool startOk = CatalogAccountRules::dateValid(m_start->text());
    const bool endOk = CatalogAccountRules::dateValid(m_end->text());
    if (show) {
        catalogAccountShowError(m_referenceError, referenceOk ? QString() : text(QStringLiteral("Referência não indicada.")));
        catalogAccountShowError(m_startError, startOk ? QString() : dateMessage);
        catalogAccountShowError(m_endError, endOk ? QString() : dateMessage);
    }
    return referenceOk && startOk && endOk;
}

QCoro::Task<void> CatalogCurrentAccountPanel::search()
{
    // Before the tab is first on screen the checks run silently.
    if (!checkFields(isVisible())) {
        co_return;
    }
    // Taken after the checks, so a refused search leaves the shown result and any query under way
    // untouched.
    const int ticket = m_generation.start();
    // Remembers the period being asked for, so that leaving a date field unchanged does not repeat
    // the query.
    m_period = period();
    m_table->horizontalScrollBar()->setValue(0);
    m_busy = true;
    m_failure = nullptr;
    m_rows.clear();
    m_columns.reset();
    m_sorted.clear();
    m_pageIndex = 0;
    m_sortField.clear();
    // Draws the empty, busy state before the wait; it also disables the search button.
    showResult();

    const QString reference = m_reference->text().trimmed();
    const Row fields{{QStringLiteral("Referencia"), reference},
                     {QStringLiteral("Movimento"), m_kind},
                     {QStringLiteral("Inicio"), m_start->text().trimmed()},
                     {QStringLiteral("Fim"), m_end->text().trimmed()}};
    // Copied out of the panel, like the field values above, so the query does not depend on
    // members that may change or vanish during the wait.
    const CatalogPanelInputs::Request request = m_inputs.request;
    QPointer<CatalogCurrentAccountPanel> self(this);
    QCoro::Task<CatalogPanelKit::Read> reading =
        CatalogPanelKit::readRows(request, QStringLiteral("Catalog.CurrentAccount.Query"), reference, fields);
    CatalogPanelKit::Read outcome = co_await std::move(reading);
    std::optional<Rows> reply = std::move(outcome.rows);
    const std::exception_ptr failure = outcome.failure;
    // Must precede any use of a member, as the panel may have been deleted during the wait.
    if (!self) {
        co_return;
    }
    // When overtaken, the busy flag is left alone too: it belongs to the newer search, or clear()
    // has already reset it.
    if (m_generation.isLatest(ticket)) {
        if (reply) {
            m_rows = std::move(*reply);
            // Needed again here: showResult() cached the columns of the empty rows under this same
            // kind, and without the reset the reply would be shown with them.
            m_columns.reset();
            m_sorted = m_rows;
        } else {
            m_failure = failure;
        }
        m_busy = false;
        showResult();
    }
    // Sent for an overtaken search as well, but not when the checks refused it or the panel is
    // gone.
    Q_EMIT searchEnded();
}

void CatalogCurrentAccountPanel::clear()
{
    // Makes the ticket of a running search stale. That search will then not reset the busy flag,
    // so it is done below.
    m_generation.dropAll();
    m_rows.clear();
    m_columns.reset();
    m_sorted.clear();
    m_busy = false;
    m_failure = nullptr;
    m_pageIndex = 0;
    m_sortField.clear();
    showResult();
}

void CatalogCurrentAccountPanel::chooseKind(const QString &code)
{
    m_kind = code.isEmpty() ? QStringLiteral("conta") : code;
    m_kindList->setInitialValue(m_kind);
    // Not left to search(), which returns early when a field is invalid and would leave the old
    // kind's rows under the new kind's title.
    clear();
    TaskRunner::run(this, search());
}

void CatalogCurrentAccountPanel::choosePageSize(const QVariant &size)
{
    m_pageSize = size.isValid() ? size.toInt() : 10;
    m_sizeList->setInitialValue(m_pageSize);
    // A page index means nothing under another size: index 2 starts at row 11 with 5 per page but
    // at row 51 with 25.
    m_pageIndex = 0;
    showResult();
}

void CatalogCurrentAccountPanel::goToPage(int index)
{
    // pageCount() is at least 1, so the upper bound never falls below 0, as std::clamp requires.
    m_pageIndex = std::clamp(index, 0, pageCount() - 1);
    showResult();
}

// The first click on a column sorts it ascending and the next one on the same column reverses it.
// Either way the view returns to the first page.
void CatalogCurrentAccountPanel::sortBy(const QString &field)
{
    if (field.isEmpty()) {
        return;
    }
    if (field == m_sortField) {
        m_ascending = !m_ascending;
    } else {
        m_sortField = field;
        m_ascending = true;
    }
    m_pageIndex = 0;
    resort();
    showResult();
}

void CatalogCurrentAccountPanel::resort()
{
    // Sorts from m_rows each time, not from the previous order, so the reply's own order is kept
    // and comes back when no field is set.
    m_sorted = m_sortField.isEmpty() ? m_rows : CatalogAccountRules::sorted(m_rows, m_sortField, m_ascending);
}

QStringList CatalogCurrentAccountPanel::columnFields() const
{
    // The cache is keyed by kind alone and cannot notice new rows, so whoever changes m_rows must
    // reset m_columns.
    if (!m_columns || m_columns->first != m_kind) {
        m_columns.emplace(m_kind, CatalogAccountRules::columns(m_kind, m_rows));
    }
    return m_columns->second;
}

QStringList CatalogCurrentAccountPanel::columnTitles() const
{
    QStringList out;
    for (const QString &field : columnFields()) {
        out.append(text(CatalogAccountRules::title(field)));
    }
    return out;
}

int CatalogCurrentAccountPanel::pageCount() const
{
    if (m_pageSize <= 0) {
        return 1;
    }
    const int rows = int(m_sorted.size());
    // Rounds up: 23 rows at 10 per page give (23 + 9) / 10 = 3. No rows give 0, raised to 1 so
    // there is always a current page.
    return std::max(1, (rows + m_pageSize - 1) / m_pageSize);
}

Rows CatalogCurrentAccountPanel::shownRows() const
{
    if (m_pageSize <= 0) {
        return m_sorted;
    }
    // With index 2, size 10 and 23 rows, this starts at 20 and returns the last 3. The cast makes
    // the product qsizetype rather than int.
    return m_sorted.mid(qsizetype(m_pageIndex) * m_pageSize, m_pageSize);
}

// Reads the members and changes no result state apart from the column cache, so it can be called
// after any change.
void CatalogCurrentAccountPanel::showResult()
{
    const QStringList fields = columnFields();
    QList<bool> numeric;
    for (const QString &field : fields) {
        numeric.append(CatalogAccountRules::isNumeric(field));
    }
    const QStringList titles = columnTitles();
    // The columns are set again only when they differ. Titles are compared as well, because a
    // language change alters them while the fields stay the same.
    if (fields != m_model->fields() || titles != m_model->titles()) {
        m_model->setColumns(fields, titles, numeric);
    }
    m_model->replaceAll(shownRows());
    QHeaderView *header = m_table->horizontalHeader();
    // Gives -1 when nothing is sorted or the sorted field is not among the columns; the indicator
    // is then hidden.
    const qsizetype sortColumn = m_sortField.isEmpty() ? -1 : fields.indexOf(m_sortField);
    header->setSortIndicatorShown(sortColumn >= 0);
    if (sortColumn >= 0) {
        header->setSortIndicator(int(sortColumn), m_ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    }
    m_table->resizeColumnsToContents();

    m_title->setText(text(CatalogAccountRules::kind(m_kind).title));
    m_busyBar->setVisible(m_busy);
    m_search->setEnabled(!m_busy);
    if (m_failure) {
        KivoStyle::setKind(m_message, KivoStyle::Kind::errorText);
        m_message->setText(errorText());
    } else {
        KivoStyle::setKind(m_message, KivoStyle::Kind::help);
        // Also shown before the first search and after clear(), as neither state is busy and both
        // have no rows.
        m_message->setText(!m_busy && m_rows.isEmpty() ? text(QStringLiteral("Sem movimentos")) : QString());
    }
    m_message->setVisible(!m_message->text().isEmpty());
    m_previous->setEnabled(m_pageIndex != 0);
    // With 3 pages, index 2 gives 3 < 3, which is false, so the last page disables the button.
    m_next->setEnabled(m_pageIndex + 1 < pageCount());
    m_page->setText(QStringLiteral("%1 / %2").arg(m_pageIndex + 1).arg(pageCount()));
}

bool CatalogCurrentAccountPanel::eventFilter(QObject *watched, QEvent *event)
{
    // Searches on leaving a date field only if the period differs from the last one sent. An
    // invalid date never reaches m_period, so each further leaving checks it again and can show
    // the error.
    if ((watched == m_start || watched == m_end) && event->type() == QEvent::FocusOut && period() != m_period) {
        TaskRunner::run(this, search());
    }
    // The event is still passed on, so the field handles its own loss of focus.
    return CatalogPanel::eventFilter(watched, event);
}

QCoro::Task<void> CatalogCurrentAccountPanel::pickDate(QLineEdit *field)
{
    QPointer<CatalogCurrentAccountPanel> self(this);
    QPointer<QLineEdit> target(field);
    const QDate typed = QDate::fromString(field->text().trimmed(), catalogAccountDateFormat);
    // An empty or unreadable field opens the calendar on today.
    const QDate initial = typed.isValid() ? typed : Clock::now().date();
    // The leading :: reaches the free function; without it the name would find this member.
    QCoro::Task<std::optional<QDate>> picking = ::pickDate(this, initial, QDate(1900, 1, 1), QDate(2200, 1, 1));
    const std::optional<QDate> picked = co_await std::move(picking);
    // No picked date means the calendar was dismissed, and the field and the result stay as they
    // were.
    if (!self || !target || !picked) {
        co_return;
    }
    target->setText(picked->toString(catalogAccountDateFormat));
    clear();
    // A search that passes its checks records the new period, so leaving the field afterwards does
    // not send the query twice.
    TaskRunner::run(this, search());
}
