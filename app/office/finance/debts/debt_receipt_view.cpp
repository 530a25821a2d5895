/*
 * Runs the debt-receipt workspace: it loads customers and currencies, searches a customer's debts,
 * lets the user tick them and set amounts, then prepares and opens the receipt. One state object
 * is shared by pointer with the filter panel, the cards and the grid model; methods here change it
 * and then call refreshAll to bring the three up to date. Server work is in coroutines started
 * through run. After a wait they must check that the view still exists, and searches and address
 * loads also that they are still the latest, before touching a member. Ticking, distributing and
 * processing need the rows a search leaves.
 */
#include "office/finance/debts/debt_receipt_view.h"

#include "controls/lookup_value.h"
#include "controls/search_date_field.h"
#include "core/client/quenzor_service.h"
#include "core/client/quenzor_write_once.h"
#include "core/errors/office_failure_text.h"
#include "core/numbers/office_number.h"
#include "office/finance/debts/debt_class_dialog.h"
#include "office/finance/debts/debt_grid_model.h"
#include "office/finance/debts/debt_receipt_cards.h"
#include "office/finance/debts/debt_receipt_filters.h"
#include "office/finance/finance_kept_writes.h"
#include "office/print/document_print.h"
#include "platform/async/when_all.h"
#include "platform/seams.h"
#include "platform/ui/kivo_style.h"
#include "platform/ui/task_runner.h"

#include <QDateTime>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {
// Unanswered receipt writes are kept in the finance area's part of the outbox.
const QString financeArea = QStringLiteral("finance");

QString debtInvalidRequest(const QString &message)
{
    return OfficeFailureText::localize(message, QStringLiteral("INVALID_REQUEST"));
}

// Precondition of debtDate, whose result is invalid for a text that fails here. Spaces at the ends
// are ignored; a text in the form dd/MM/yyyy does not read.
bool debtDateReads(const QString &text)
{
    const QString trimmed = text.trimmed();
    return QDate::fromString(trimmed, Qt::ISODate).isValid() || QDateTime::fromString(trimmed, Qt::ISODate).isValid();
}

QDateTime debtDate(const QString &text)
{
    const QString trimmed = text.trimmed();
    const QDate day = QDate::fromString(trimmed, Qt::ISODate);
    // A plain date counts from the start of its day, so the same day in both fields compares as
    // equal.
    return day.isValid() ? day.startOfDay() : QDateTime::fromString(trimmed, Qt::ISODate);
}

QString debtFirst(const Row &row, const QStringList &fields)
{
    for (const QString &field : fields) {
        if (!row.value(field).trimmed().isEmpty()) {
            return row.value(field);
        }
    }
    return {};
}
} // namespace

QList<DebtListEntry> debtListEntries(const Rows &rows, const QStringList &valueFields, const QStringList &labelFields)
{
    QList<DebtListEntry> entries;
    for (const Row &row : rows) {
        const QString value = debtFirst(row, valueFields);
        const QString label = debtFirst(row, labelFields);
        // Rows 1/A, 2/B and 1/C give the entries 1/C and 2/B. Rows without a filled value field
        // share one entry with an empty value.
        auto same = std::find_if(entries.begin(), entries.end(), [&](const DebtListEntry &e) { return e.value == value; });
        if (same != entries.end()) {
            same->label = label;
        } else {
            entries.append({value, label});
        }
    }
    return entries;
}

DebtReceiptView::DebtReceiptView(QuenzorService *service, QuenzorSession session, PrintDocument onPrintDocument,
                                 QWidget *parent)
    : WorkspaceEmbeddedView(parent)
    , m_service(service)
    , m_session(std::move(session))
    , m_onPrintDocument(std::move(onPrintDocument))
{
    setObjectName(QStringLiteral("debtReceiptView"));
    const QDate today = Clock::now().date();
    // The state must hold its first values before the panel is built, because the panel's
    // constructor reads them.
    m_state.company = m_session.description;
    m_state.startDate = today.addDays(-90).toString(QStringLiteral("yyyy-MM-dd"));
    m_state.endDate = today.toString(QStringLiteral("yyyy-MM-dd"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(KivoStyle::spaceM);
    m_filters = new DebtReceiptFilters(&m_state, this);
    column->addWidget(m_filters);

    auto *results = new QFrame(this);
    results->setObjectName(QStringLiteral("debtResults"));
    KivoStyle::setKind(results, KivoStyle::Kind::card);
    auto *paper = new QVBoxLayout(results);
    paper->setContentsMargins(14, 10, 14, 10);
    m_cards = new DebtReceiptCards(&m_state, results);
    paper->addWidget(m_cards);
    m_model = new DebtGridModel(&m_state, this);
    m_model->onTicked = [this](int row, bool ticked) { tick(row, ticked); };
    m_model->onAmountEdited = [this](int row, QString text) {
        // The first call stores and checks the typed text; the second rewrites it in the standard
        // form, or leaves it as typed when the check failed.
        editAmount(row, text);
        finishAmount(row);
    };
    m_grid = new QTableView(results);
    m_grid->setObjectName(QStringLiteral("debtGrid"));
    m_grid->setModel(m_model);
    m_grid->verticalHeader()->hide();
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->horizontalHeader()->setSectionResizeMode(DebtGridModel::descriptionColumn, QHeaderView::Stretch);
    m_grid->horizontalHeader()->setMinimumSectionSize(36);
    for (int c : {DebtGridModel::checkColumn, DebtGridModel::printColumn, DebtGridModel::classColumn}) {
        m_grid->setColumnWidth(c, 40);
    }
    connect(m_grid, &QTableView::clicked, this, [this](const QModelIndex &index) {
        // The model's flags decide whether a cell acts, so a click on a disabled print or class
        // cell does nothing.
        if (!(m_model->flags(index) & Qt::ItemIsEnabled)) {
            return;
        }
        if (index.column() == DebtGridModel::printColumn && m_onPrintDocument) {
            run(m_onPrintDocument(m_state.selection.rows().at(index.row())));
        } else if (index.column() == DebtGridModel::classColumn) {
            run(showClass(index.row()));
        }
    });
    paper->addWidget(m_grid, 1);
    auto *note = new QLabel(QStringLiteral("O valor em dívida pode ser reduzido quando é positivo ou aumentado quando é negativo."),
                            results);
    KivoStyle::setKind(note, KivoStyle::Kind::help);
    note->setWordWrap(true);
    paper->addWidget(note);
    column->addWidget(results, 1);

    connect(m_filters, &DebtReceiptFilters::datesEdited, this, &DebtReceiptView::editDates);
    connect(m_filters, &DebtReceiptFilters::kindChosen, this, &DebtReceiptView::chooseKind);
    connect(m_filters, &DebtReceiptFilters::addressChosen, this, &DebtReceiptView::chooseAddress);
    connect(m_filters, &DebtReceiptFilters::currencyChosen, this, &DebtReceiptView::chooseCurrency);
    connect(m_filters, &DebtReceiptFilters::customerChosen, this,
            [this](const QString &code) { run(chooseEntity(code)); });
    connect(m_filters, &DebtReceiptFilters::searchRequested, this, [this] { run(search()); });
    connect(m_filters, &DebtReceiptFilters::printRequested, this, [this] { run(printStatement()); });
    connect(m_filters, &DebtReceiptFilters::allocateRequested, this, &DebtReceiptView::allocate);
    connect(m_filters, &DebtReceiptFilters::processRequested, this, [this] { run(process()); });
    refreshAll(true);
}

void DebtReceiptView::showEvent(QShowEvent *event)
{
    WorkspaceEmbeddedView::showEvent(event);
    // The lists are loaded on the first show only; showing the view again keeps what is there, and
    // reload is the way to read afresh.
    if (!m_prepared) {
        m_prepared = true;
        run(prepare());
    }
}

// Leads from a plain Qt slot into a coroutine: an exception that leaves the task ends up as the
// error text. The error can arrive after the view is gone, so the handler checks a QPointer first.
void DebtReceiptView::run(QCoro::Task<void> task)
{
    QPointer<DebtReceiptView> self(this);
    TaskRunner::run(this, std::move(task), [] {}, [self](std::exception_ptr error) {
        if (self) {
            self->fail(OfficeFailureText::describe(error));
        }
    });
}

// Leaves `loading` as it is, so a method that has set it must reset it before it calls this, as
// process does.
void DebtReceiptView::fail(const QString &text)
{
    m_state.errorText = text;
    refreshAll();
}

// Pass true when the selection was replaced, as in clear and search, so the model reloads its
// rows; changed amounts or ticks need only touchAll.
void DebtReceiptView::refreshAll(bool rowsChanged)
{
    if (rowsChanged) {
        m_model->reload();
    } else {
        m_model->touchAll();
    }
    m_filters->refresh();
    m_cards->refresh();
}

// The customer is taken from the state at the moment of the call, so chooseEntity must store the
// new code before it sends its query.
QCoro::Task<Rows> DebtReceiptView::call(QString action, Row fields)
{
    return m_service->execute(m_session, std::move(action), m_state.entity, 0, std::move(fields));
}

// Drops the results and keeps the filters: customer, period, kind, address and currency stay.
void DebtReceiptView::clear()
{
    // A search still waiting for its reply now fails its isLatest check and returns without
    // writing. It then cannot reset `loading` either, which is why that happens here.
    m_state.searches.dropAll();
    m_state.amountTexts.clear();
    m_state.invalidRows.clear();
    m_state.selection = DebtSelection();
    m_state.errorText.clear();
    m_state.loading = false;
    refreshAll(true);
}

QCoro::Task<void> DebtReceiptView::reload()
{
    // A load under way is left to finish; a second request is ignored, not queued.
    if (m_state.loading || m_state.loadingAddresses) {
        co_return;
    }
    if (m_state.entity.trimmed().isEmpty()) {
        co_await prepare();
    } else {
        co_await search();
    }
}

QCoro::Task<void> DebtReceiptView::prepare()
{
    QPointer<DebtReceiptView> self(this);
    m_state.errorText.clear();
    m_state.loading = true;
    refreshAll();
    // The order of the two reads matters: replies are taken by position, 0 for customers and 1 for
    // currencies.
    std::vector<QCoro::Task<Rows>> reads;
    reads.push_back(call(QStringLiteral("DebtReceipt.Entity.Query")));
    reads.push_back(call(QStringLiteral("Lookup.Currency")));
    QList<Rows> replies;
    QString failure;
    try {
        QCoro::Task<QList<Rows>> both = Async::whenAll(std::move(reads));
        replies = co_await std::move(both);
    } catch (...) {
        // The failure is kept as text so that the check of `self` comes before any further use of
        // the state. A failed wait leaves both lists as they were.
        failure = OfficeFailureText::describe(std::current_exception());
    }
    if (!self) {
        co_return;
    }
    if (failure.isEmpty()) {
        const QStringList codes{QStringLiteral("Entidade"), QStringLiteral("Codigo")};
        m_state.entities = debtListEntries(
            withEntityLabels(replies.at(0), codes, {QStringLiteral("Nome"), QStringLiteral("Descricao")},
                             QStringLiteral("Rotulo_Entidade")),
            codes, {QStringLiteral("Rotulo_Entidade")});
        m_state.currencies = debtListEntries(
            replies.at(1), {QStringLiteral("Moeda"), QStringLiteral("Codigo"), QStringLiteral("Code")},
            {QStringLiteral("Descricao"), QStringLiteral("Description"), QStringLiteral("Nome")});
    } else {
        m_state.errorText = failure;
    }
    m_state.loading = false;
    refreshAll();
}

QCoro::Task<void> DebtReceiptView::chooseEntity(QString code)
{
    QPointer<DebtReceiptView> self(this);
    clear();
    m_state.entity = code;
    m_state.addresses.clear();
    // The old address belongs to the former customer, so the choice goes back to "%", shown as
    // "Todas".
    m_state.address = QStringLiteral("%");
    m_state.loadingAddresses = true;
    const int ticket = m_state.addressLoads.start();
    refreshAll();
    Rows reply;
    QString failure;
    try {
        Row fields;
        fields.insert(QStringLiteral("Entidade"), code);
        QCoro::Task<Rows> sent = call(QStringLiteral("Entity.Address.Query"), fields);
        reply = co_await std::move(sent);
    } catch (...) {
        failure = OfficeFailureText::describe(std::current_exception());
    }
    // With customers A and B chosen in quick succession, the reply for A stops here. It leaves
    // `loadingAddresses` alone, because that flag now belongs to the load for B.
    if (!self || !m_state.addressLoads.isLatest(ticket)) {
        co_return;
    }
    if (failure.isEmpty()) {
        m_state.addresses = debtListEntries(reply, {QStringLiteral("Codigo_Morada"), QStringLiteral("Codigo")},
                                            {QStringLiteral("Morada1"), QStringLiteral("Morada"), QStringLiteral("Descricao")});
    } else {
        m_state.errorText = OfficeFailureText::localize(QStringLiteral("Não foi possível carregar as moradas: ") + failure);
    }
    m_state.loadingAddresses = false;
    refreshAll();
}

QCoro::Task<void> DebtReceiptView::search()
{
    // Checked before clear, so a refused search leaves the rows on screen.
    if (m_state.entity.trimmed().isEmpty() || !debtDateReads(m_state.startDate) || !debtDateReads(m_state.endDate)) {
        fail(debtInvalidRequest(QStringLiteral("Selecione o cliente e indique datas válidas.")));
        co_return;
    }
    if (debtDate(m_state.startDate) > debtDate(m_state.endDate)) {
        // A reversed period is swapped in the state itself, so the date fields show the new order
        // too.
        std::swap(m_state.startDate, m_state.endDate);
    }
    QPointer<DebtReceiptView> self(this);
    // The order matters: clear drops older tickets and resets `loading`, so the flag and the new
    // ticket must be set after it.
    clear();
    m_state.loading = true;
    const int ticket = m_state.searches.start();
    refreshAll();
    // A receipt or payment of this customer left without an answer, in this run or an earlier
    // one, goes again under its id before the debts are read; they then only show it.
    QString said;
    const QString keptOn = FinanceKeptWrites::receiptRecord(m_state.entity);
    if (FinanceKeptWrites::holds(*m_service, m_session, keptOn)) {
        QCoro::Task<QList<KeptWriteRule::Answer>> settling = FinanceKeptWrites::settle(m_service, m_session, keptOn);
        const QList<KeptWriteRule::Answer> answers = co_await std::move(settling);
        // The checks are repeated after each wait, since a clear, a newer search or the end of the
        // view can fall into either of them.
        if (!self || !m_state.searches.isLatest(ticket)) {
            co_return;
        }
        said = FinanceKeptWrites::sentenceOf(answers);
    }
    Row fields;
    fields.insert(QStringLiteral("Entidade"), m_state.entity);
    fields.insert(QStringLiteral("Morada"), m_state.address);
    fields.insert(QStringLiteral("Moeda"), m_state.currency);
    fields.insert(QStringLiteral("Ver"), m_state.kind);
    fields.insert(QStringLiteral("Data_Inicio"), m_state.startDate);
    fields.insert(QStringLiteral("Data_Fim"), m_state.endDate);
    Rows reply;
    QString failure;
    try {
        QCoro::Task<Rows> sent = call(QStringLiteral("DebtReceipt.Query"), fields);
        reply = co_await std::move(sent);
    } catch (...) {
        failure = OfficeFailureText::describe(std::current_exception());
    }
    if (!self || !m_state.searches.isLatest(ticket)) {
        co_return;
    }
    if (failure.isEmpty()) {
        QList<Row> kept;
        for (const Row &row : std::as_const(reply)) {
            // Rows whose "Documento" does not pass this test are left out, so they count in no
            // total.
            if (OfficeNumber::isPositiveDocumentNumber(row.value(QStringLiteral("Documento")))) {
                kept.append(row);
            }
        }
        // Sorts by due date, then by document date; rows equal in both keep the server's order.
        // The dates are compared as text, which follows time when the text begins with the year,
        // as in yyyy-MM-dd.
        std::stable_sort(kept.begin(), kept.end(), [](const Row &a, const Row &b) {
            const QString dueA = a.value(QStringLiteral("Data_Vencimento"));
            const QString dueB = b.value(QStringLiteral("Data_Vencimento"));
            if (dueA != dueB) {
                return dueA < dueB;
            }
            return a.value(QStringLiteral("Data_Documento")) < b.value(QStringLiteral("Data_Documento"));
        });
        // Selection and texts are built in local variables first. If that throws, the state keeps
        // the empty lists left by clear, and not one list without the other.
        try {
            DebtSelection selection(kept);
            QList<QString> texts;
            for (qsizetype i = 0; i < selection.size(); ++i) {
                texts.append(OfficeNumber::debtField(selection.amount(i)));
            }
            m_state.selection = std::move(selection);
            m_state.amountTexts = std::move(texts);
        } catch (...) {
            failure = OfficeFailureText::describe(std::current_exception());
        }
    }
    // A failure takes the place of the sentence about the settled writes; with neither, the error
    // text is empty.
    m_state.errorText = failure.isEmpty() ? said : failure;
    m_state.loading = false;
    refreshAll(true);
}

void DebtReceiptView::editAmount(int index, const QString &text)
{
    if (index < 0 || index >= m_state.amountTexts.size()) {
        return;
    }
    // The typed text is stored even when it does not read, so the user's entry is not lost.
    m_state.amountTexts[index] = text;
    try {
        // setAmount throws on a text it refuses; the row then stays in invalidRows, which blocks
        // processing, until a text is accepted or the amounts are replaced.
        m_state.selection.setAmount(index, text);
        m_state.invalidRows.remove(index);
        m_state.errorText.clear();
    } catch (...) {
        m_state.invalidRows.insert(index);
        m_state.errorText = OfficeFailureText::describe(std::current_exception());
    }
    refreshAll();
}

void DebtReceiptView::finishAmount(int index)
{
    if (index < 0 || index >= m_state.amountTexts.size() || m_state.invalidRows.contains(index)) {
        return;
    }
    m_state.amountTexts[index] = OfficeNumber::debtField(m_state.selection.amount(index));
    refreshAll();
}

void DebtReceiptView::tick(int index, bool ticked)
{
    // Ticks must hold still during a load, above all while process waits for an answer on the rows
    // it has sent.
    if (m_state.loading || m_state.sales() || index < 0 || index >= m_state.selection.size()
        || !m_state.selection.selectable(index)) {
        return;
    }
    m_state.selection.setSelected(index, ticked);
    refreshAll();
}

void DebtReceiptView::allocate()
{
    try {
        m_state.selection.distribute(m_state.distributeText);
    } catch (...) {
        fail(OfficeFailureText::describe(std::current_exception()));
        return;
    }
    // The amounts may have changed in any row, so each text is written again from the selection.
    // That replaces unreadable texts too, which is why the marks can go.
    for (qsizetype i = 0; i < m_state.amountTexts.size(); ++i) {
        m_state.amountTexts[i] = OfficeNumber::debtField(m_state.selection.amount(i));
    }
    m_state.invalidRows.clear();
    m_state.errorText.clear();
    refreshAll();
}

void DebtReceiptView::chooseKind(const QString &kind)
{
    // The kind is stored before clear, because clear refreshes the panel from the state. No search
    // starts: the rows of the old filter go and the user asks for new ones.
    m_state.kind = kind;
    clear();
}

void DebtReceiptView::chooseAddress(const QString &code)
{
    m_state.address = code;
    clear();
}

void DebtReceiptView::chooseCurrency(const QString &code)
{
    m_state.currency = code;
    clear();
}

void DebtReceiptView::editDates()
{
    clear();
}

QString DebtReceiptView::selectionsText(const DebtSelection &selection)
{
    // The value is put between the quotes as it stands, so text taken from a row must pass through
    // xmlText first.
    const auto attribute = [](const char *name, const QString &value) {
        return QLatin1Char(' ') + QLatin1String(name) + QStringLiteral("=\"") + value + QLatin1Char('"');
    };
    QString text = QStringLiteral("<rows>");
    // Only ticked rows are sent, each with its current amount, which can differ from its debt.
    for (const qsizetype index : selection.selected()) {
        const Row &row = selection.rows().at(index);
        const QString date = row.contains(QStringLiteral("Data")) ? row.value(QStringLiteral("Data"))
                                                                  : row.value(QStringLiteral("Data_Documento"));
        text += QStringLiteral("<row")
            + attribute("Documento", QuenzorService::xmlText(row.value(QStringLiteral("Documento"))))
            + attribute("Sequencia", QuenzorService::xmlText(row.value(QStringLiteral("Sequencia"), QStringLiteral("0"))))
            + attribute("Valor", OfficeNumber::debtDecimal(selection.amount(index)))
            + attribute("Data", QuenzorService::xmlText(date)) + QStringLiteral("/>");
    }
    return text + QStringLiteral("</rows>");
}

// Works in three steps: the ticked rows are sent for preparation, the receipt dialog opens once
// the server confirms, and a finished receipt leads to a new search.
QCoro::Task<void> DebtReceiptView::process()
{
    if (!m_state.invalidRows.isEmpty()) {
        fail(debtInvalidRequest(QStringLiteral("Corrija os valores assinalados antes de processar.")));
        co_return;
    }
    // A total of zero is refused even with rows ticked. A negative one passes, and the dialog gets
    // its absolute value: -2500 goes in as 2500.
    const mpz_class total = m_state.selection.total();
    if (m_state.selection.selected().empty() || total == 0) {
        fail(QStringLiteral("Selecione pelo menos um documento com valor maior que zero."));
        co_return;
    }
    QPointer<DebtReceiptView> self(this);
    Row fields;
    fields.insert(QStringLiteral("Entidade"), m_state.entity);
    fields.insert(QStringLiteral("Ver"), m_state.kind);
    fields.insert(QStringLiteral("Selections"), selectionsText(m_state.selection));
    m_state.loading = true;
    refreshAll();
    QString failure;
    bool made = false;
    try {
        QuenzorWriteOnce::Write write{QStringLiteral("DebtReceipt.Prepare"), m_state.entity, fields, true};
        // Names the record the write concerns: customer 42 gives "Entity/42/ReceiptPreparation".
        write.record = QStringLiteral("Entity/%1/ReceiptPreparation").arg(m_state.entity);
        QCoro::Task<Rows> sent = QuenzorWriteOnce::execute(m_service, m_session, m_prepareId, std::move(write),
                                                           QuenzorWriteOnce::outboxOf(financeArea, *m_service, m_session));
        const Rows reply = co_await std::move(sent);
        // One row with "Success" equal to 1 is enough; an empty reply counts as not confirmed.
        const bool prepared = std::any_of(reply.begin(), reply.end(),
                                          [](const Row &row) { return row.value(QStringLiteral("Success")) == u"1"; });
        if (!prepared) {
            failure = QStringLiteral("Não foi possível confirmar a preparação dos documentos.");
        } else if (self) {
            // The loading state is lifted while the dialog is up; the reset further down serves
            // the paths that fail.
            m_state.loading = false;
            refreshAll();
            ReceiptDialogArgs args{m_service, m_session, m_state.entity, m_state.currency, m_state.kind, abs(total),
                                   m_onPrintDocument};
            QCoro::Task<bool> opened = m_openReceipt(this, std::move(args));
            made = co_await std::move(opened);
        }
    } catch (...) {
        failure = OfficeFailureText::describe(std::current_exception());
    }
    if (!self) {
        co_return;
    }
    m_state.loading = false;
    if (!failure.isEmpty()) {
        fail(failure);
        co_return;
    }
    refreshAll();
    if (made) {
        co_await search();
    }
}

QCoro::Task<void> DebtReceiptView::printStatement()
{
    if (m_state.entity.trimmed().isEmpty() || m_state.loading) {
        co_return;
    }
    QPointer<DebtReceiptView> self(this);
    m_state.loading = true;
    refreshAll();
    Row fields;
    fields.insert(QStringLiteral("Entidade"), m_state.entity);
    fields.insert(QStringLiteral("Moeda"), m_state.currency);
    fields.insert(QStringLiteral("Morada"), m_state.address);
    fields.insert(QStringLiteral("Data_Inicio"), m_state.startDate);
    fields.insert(QStringLiteral("Data_Fim"), m_state.endDate);
    QString failure;
    try {
        QCoro::Task<Rows> sent = call(QStringLiteral("DebtReceipt.Print.Query"), fields);
        const Rows reply = co_await std::move(sent);
        // An empty reply has no first row to print, so it is reported as a failure.
        if (reply.isEmpty()) {
            failure = QStringLiteral("O servidor não confirmou os dados de impressão.");
        } else if (self) {
            QCoro::Task<void> shown = openDebtPrint(this, reply.first());
            co_await std::move(shown);
        }
    } catch (...) {
        failure = OfficeFailureText::describe(std::current_exception());
    }
    if (!self) {
        co_return;
    }
    m_state.loading = false;
    m_state.errorText = failure.isEmpty() ? m_state.errorText : failure;
    refreshAll();
}

QCoro::Task<void> DebtReceiptView::showClass(int index)
{
    if (index < 0 || index >= m_state.selection.size()) {
        co_return;
    }
    // A copy, because the selection can be replaced while the dialog is open.
    const Row row = m_state.selection.rows().at(index);
    if (row.value(QStringLiteral("Sistema")) == u"1") {
        fail(OfficeFailureText::localize(QStringLiteral("Documento de sistema: não permite alterar a classe.")));
        co_return;
    }
    QPointer<DebtReceiptView> self(this);
    // The save function gets its own copies and no pointer to the view, so it does not depend on
    // the view or on later choices of customer and kind. The service is held by plain pointer and
    // must outlive it.
    QuenzorService *service = m_service;
    const QuenzorSession session = m_session;
    const QString entity = m_state.entity;
    const QString kind = m_state.kind;
    const std::shared_ptr<QuenzorActionId> classId = m_classId;
    DebtClassDialog::Save save = [service, session, entity, kind, row, classId](QString chosen) {
        Row fields;
        fields.insert(QStringLiteral("Documento"), row.value(QStringLiteral("Documento")));
        fields.insert(QStringLiteral("Sequencia"), row.value(QStringLiteral("Sequencia"), QStringLiteral("0")));
        fields.insert(QStringLiteral("Classe"), chosen);
        fields.insert(QStringLiteral("Ver"), kind);
        // The class of one document: a retry after another choice sets the latest one.
        QuenzorWriteOnce::Write write{QStringLiteral("DebtReceipt.Class.Save"), entity, fields, true,
                                      row.value(QStringLiteral("Documento"))};
        // Document 57 gives "Document/57/DebtClass", so two documents do not share a record.
        write.record = QStringLiteral("Document/%1/DebtClass").arg(row.value(QStringLiteral("Documento")));
        WriteOutbox outbox = QuenzorWriteOnce::outboxOf(financeArea, *service, session);
        return QuenzorWriteOnce::execute(service, session, classId, std::move(write), std::move(outbox));
    };
    QCoro::Task<bool> asked = DebtClassDialog::ask(this, row.value(QStringLiteral("Classe")), std::move(save));
    const bool saved = co_await std::move(asked);
    // A cancelled dialog changes nothing; after a save the rows are read again to show the new
    // class.
    if (self && saved) {
        co_await search();
    }
}
