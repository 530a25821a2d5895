/*
 * Lets the operator search customers, pick one as the result of the page, or open one in an editor
 * stacked over the list. Typing restarts a timer that leads to load(), which fills m_rows, m_error
 * and m_searched; showRows() draws the page from these and from the count of running requests. The
 * list stays in the stack while the editor is open, so the search survives an edit. Requests are
 * coroutines: they copy what they need before the first wait and check a QPointer before touching
 * the page again. A new customer is kept under one request id until the back end answers.
 */
#include "entities/pos/pos_entity_search_screen.h"

#include "core/client/write_outbox.h"
#include "core/texts/pos_text.h"
#include "entities/pos/pos_entity_form_dialog.h"
#include "entities/pos/pos_entity_list_model.h"
#include "entities/pos/pos_entity_reply.h"
#include "platform/data/xml_parse_error.h"
#include "platform/errors/state_error.h"
#include "platform/ui/navigator.h"
#include "platform/ui/task_runner.h"
#include "pos/protocol/entity_tax_id_service.h"
#include "pos/protocol/pos_jq_entity_service.h"
#include "pos/protocol/pos_service.h"
#include "pos/protocol/shared_functions.h"

#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A name that is present wins even when its value is empty, so a fallback given through value_or
// applies only when none of the names is in the row.
std::optional<QString> searchFirstPresent(const Row &row, const QStringList &names)
{
    for (const QString &name : names) {
        if (row.contains(name)) {
            return row.value(name);
        }
    }
    return std::nullopt;
}

// A range of 0 to 0 makes Qt show a moving busy bar without a percentage. It stays hidden until
// setLoading() counts a running request.
QProgressBar *entityThinBar(const QString &name, QWidget *parent)
{
    auto *bar = new QProgressBar(parent);
    bar->setObjectName(name);
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(4);
    bar->hide();
    return bar;
}

// Starts hidden; showRows() sets the text and the visibility together.
QLabel *entityErrorLabel(const QString &name, bool bold, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setStyleSheet(QStringLiteral("color: #c62828;"));
    label->setWordWrap(true);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    label->hide();
    return label;
}

} // namespace

PosEntitySearchScreen::PosEntitySearchScreen(GlobalData data, QWidget *parent)
    : QWidget(parent)
    , m_data(std::move(data))
{
    setObjectName(QStringLiteral("pos-entity-search-screen"));
    const PosText texts = PosText::of(this);
    // Each start() on a running timer begins the wait again, so a burst of typing leads to one
    // load() once the field has been quiet for debounceMs.
    m_searchTimer.setSingleShot(true);
    m_searchTimer.setInterval(debounceMs);
    connect(&m_searchTimer, &QTimer::timeout, this, [this] { TaskRunner::run(this, load()); });

    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    auto *backButton = new QToolButton(this);
    backButton->setObjectName(QStringLiteral("pos-entity-back"));
    backButton->setText(QStringLiteral("←"));
    backButton->setToolTip(texts.ui(QStringLiteral("back")));
    connect(backButton, &QToolButton::clicked, this, &PosEntitySearchScreen::back);
    auto *title = new QLabel(texts.ui(QStringLiteral("entity")), this);
    title->setObjectName(QStringLiteral("pos-entity-title"));
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    title->setFont(titleFont);
    bar->addWidget(backButton);
    bar->addWidget(title, 1);
    layout->addLayout(bar);
    m_topBusy = entityThinBar(QStringLiteral("pos-entity-busy"), this);
    m_topError = entityErrorLabel(QStringLiteral("pos-entity-error"), false, this);
    layout->addWidget(m_topBusy);
    layout->addWidget(m_topError);

    // Index 0 is the list. openEditor() adds the form as a further page and closeEditor() takes it
    // out again.
    m_body = new QStackedWidget(this);
    layout->addWidget(m_body, 1);
    m_listSection = new QWidget(m_body);
    auto *list = new QVBoxLayout(m_listSection);
    list->setContentsMargins(0, 0, 0, 0);
    auto *header = new QHBoxLayout;
    auto *heading = new QLabel(texts.ui(QStringLiteral("search")), m_listSection);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    auto *newButton = new QPushButton(QStringLiteral("+ ") + texts.ui(QStringLiteral("new")).toUpper(), m_listSection);
    newButton->setObjectName(QStringLiteral("pos-entity-new"));
    connect(newButton, &QPushButton::clicked, this, &PosEntitySearchScreen::newRecord);
    header->addWidget(heading, 1);
    header->addWidget(newButton);
    list->addLayout(header);

    auto *searchLine = new QHBoxLayout;
    auto *fieldColumn = new QVBoxLayout;
    auto *fieldLabel = new QLabel(texts.ui(QStringLiteral("searchEntity")), m_listSection);
    auto *fieldRow = new QHBoxLayout;
    m_search = new QLineEdit(m_listSection);
    m_search->setObjectName(QStringLiteral("pos-entity-search"));
    m_search->setPlaceholderText(texts.ui(QStringLiteral("entitySearchHint")));
    // The icon theme may have no such icon, and a null icon would leave an empty action in the
    // field.
    if (const QIcon find = QIcon::fromTheme(QStringLiteral("edit-find")); !find.isNull()) {
        m_search->addAction(find, QLineEdit::LeadingPosition);
    }
    m_search->setMinimumHeight(40);
    m_clear = new QToolButton(m_listSection);
    m_clear->setObjectName(QStringLiteral("pos-entity-clear"));
    m_clear->setText(QStringLiteral("✕"));
    m_clear->setToolTip(texts.ui(QStringLiteral("clear")));
    m_clear->hide();
    connect(m_clear, &QToolButton::clicked, this, &PosEntitySearchScreen::clearSearch);
    // Blanks alone do not show the clear button, yet they still start the timer; load() then
    // treats the trimmed text as too short and empties the list.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_clear->setVisible(!text.trimmed().isEmpty());
        m_searchTimer.start();
    });
    connect(m_search, &QLineEdit::returnPressed, this, &PosEntitySearchScreen::runSearchNow);
    fieldRow->addWidget(m_search, 1);
    fieldRow->addWidget(m_clear);
    fieldColumn->addWidget(fieldLabel);
    fieldColumn->addLayout(fieldRow);
    m_searchButton = new QPushButton(texts.ui(QStringLiteral("search")), m_listSection);
    if (const QIcon find = QIcon::fromTheme(QStringLiteral("edit-find")); !find.isNull()) {
        m_searchButton->setIcon(find);
    }
    m_searchButton->setObjectName(QStringLiteral("pos-entity-search-button"));
    m_searchButton->setFixedHeight(56);
    connect(m_searchButton, &QPushButton::clicked, this, &PosEntitySearchScreen::runSearchNow);
    searchLine->addLayout(fieldColumn, 1);
    searchLine->addWidget(m_searchButton, 0, Qt::AlignBottom);
    list->addLayout(searchLine);

    m_listBusy = entityThinBar(QStringLiteral("pos-entity-list-busy"), m_listSection);
    m_listError = entityErrorLabel(QStringLiteral("pos-entity-list-error"), true, m_listSection);
    m_noResults = new QLabel(texts.ui(QStringLiteral("noResults")), m_listSection);
    m_noResults->setObjectName(QStringLiteral("pos-entity-no-results"));
    m_noResults->setFont(bold);
    m_noResults->hide();
    list->addWidget(m_listBusy);
    list->addWidget(m_listError);
    list->addWidget(m_noResults);

    m_model = new PosEntityListModel(this);
    m_model->setActionTexts(texts.ui(QStringLiteral("edit")), texts.ui(QStringLiteral("select")));
    m_table = new QTableView(m_listSection);
    m_table->setObjectName(QStringLiteral("pos-entity-results"));
    m_table->setModel(m_model);
    // A click acts at once, so there is no selected row to keep in step with m_rows.
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setShowGrid(false);
    m_table->horizontalHeader()->hide();
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(44);
    // Modes set per column need the columns to exist, which is why the model is attached first.
    // The name takes the spare width, and the two Fixed columns keep the widths set below.
    m_table->horizontalHeader()->setSectionResizeMode(PosEntityListModel::Name, QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(PosEntityListModel::TaxId, QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setSectionResizeMode(PosEntityListModel::Edit, QHeaderView::Fixed);
    m_table->horizontalHeader()->setSectionResizeMode(PosEntityListModel::Select, QHeaderView::Fixed);
    m_table->setColumnWidth(PosEntityListModel::Edit, 120);
    m_table->setColumnWidth(PosEntityListModel::Select, 120);
    // The Edit column opens the editor; a click in any other column, the name and tax id included,
    // picks the customer and leaves the page.
    connect(m_table, &QTableView::clicked, this, [this](const QModelIndex &index) {
        if (!index.isValid()) {
            return;
        }
        // A copy, because a search that ends later may replace the rows behind this index.
        const Row row = m_model->recordAt(index.row());
        if (index.column() == PosEntityListModel::Edit) {
            TaskRunner::run(this, edit(row));
        } else {
            use(row);
        }
    });
    list->addWidget(m_table, 1);
    m_body->addWidget(m_listSection);
}

PosEntitySearchScreen::~PosEntitySearchScreen() = default;

// Shows the page as a route and waits until it is popped. The result is empty when the owner has
// no navigator, when back() popped the page without a value, or when the value is of another type.
QCoro::Task<std::optional<PosEntitySearchResult>> PosEntitySearchScreen::choose(QWidget *owner, GlobalData data)
{
    Navigator *navigator = Navigator::of(owner);
    if (!navigator) {
        co_return std::nullopt;
    }
    const RouteResult result = co_await navigator->push(new PosEntitySearchScreen(std::move(data)));
    if (!result || !result->canConvert<PosEntitySearchResult>()) {
        co_return std::nullopt;
    }
    co_return result->value<PosEntitySearchResult>();
}

// Builds the result from the list row alone, without another request. Several column names are
// tried for each value, since rows can come from either of the two search requests.
PosEntitySearchResult PosEntitySearchScreen::resultFor(const Row &row, const QString &sessionCountry)
{
    // The session country stands in only when the row has neither Pais nor Country; a column that
    // is present but empty stays empty.
    const QString country =
        searchFirstPresent(row, {QStringLiteral("Pais"), QStringLiteral("Country")}).value_or(sessionCountry).trimmed();
    QString taxId = searchFirstPresent(row, {QStringLiteral("Contribuinte"), QStringLiteral("VatNumber"), QStringLiteral("NIF")})
                        .value_or(QString())
                        .trimmed();
    const QString code =
        searchFirstPresent(row, {QStringLiteral("Entidade"), QStringLiteral("Codigo"), QStringLiteral("Entity")}).value_or(QString());
    const QString name =
        searchFirstPresent(row, {QStringLiteral("Nome"), QStringLiteral("Descricao"), QStringLiteral("Name")}).value_or(QString());
    // A row without a tax id gets 999999990 when its country resolves to PT; with any other
    // country the tax id stays empty.
    if (taxId.isEmpty() && EntityTaxIdService::countryCode(country) == u"PT") {
        taxId = QStringLiteral("999999990");
    }
    return PosEntitySearchResult{code, name, taxId, entityEmail(row)};
}

// Unlike searchFirstPresent, this passes over blank values: an empty Email with a filled Mail
// gives the Mail value.
QString PosEntitySearchScreen::entityEmail(const Row &row)
{
    for (const char *name : {"Email", "E_mail", "E-mail", "Mail", "Correio_Electronico", "Correio_Eletronico"}) {
        const QString value = row.value(QString::fromUtf8(name)).trimmed();
        if (!value.isEmpty()) {
            return value;
        }
    }
    return {};
}

void PosEntitySearchScreen::runSearchNow()
{
    // Without the stop, a wait still running from the last keystroke would send the same search
    // again.
    m_searchTimer.stop();
    TaskRunner::run(this, load());
}

// Searches for the text in the field and shows the rows or the error. Several calls may overlap,
// so a reply is used only if the field still holds the text it was asked for.
QCoro::Task<void> PosEntitySearchScreen::load()
{
    const QString text = m_search->text().trimmed();
    // Under two characters nothing is sent. Clearing m_searched as well keeps the "no results"
    // label away from a search that never ran.
    if (text.size() < 2) {
        m_rows.clear();
        m_searched = false;
        m_error.clear();
        showRows();
        co_return;
    }
    // The page can be closed while a request is out. The pointer tells so afterwards, and the
    // copied session data keeps the second request independent of the page.
    QPointer<PosEntitySearchScreen> self(this);
    const GlobalData data = m_data;
    m_searched = true;
    m_error.clear();
    setLoading(+1);
    std::optional<Rows> found;
    try {
        std::optional<QString> reply = co_await PosJqEntityService::searchEntities(data, text);
        // The second request is sent only for a missing reply or one that holds a marker. A
        // customer whose name contains "exception" also triggers it, which costs a request but
        // does not make the search fail.
        if (PosEntityReply::isSoapFault(reply)) {
            reply = co_await PosService::searchParties(data, text);
        }
        // Passing this check means that the reply has a value, so it can be dereferenced. If its
        // text is still not XML, maps throws and found stays unset.
        if (!PosEntityReply::isFailedReply(reply)) {
            found = PosEntityReply::maps(*reply, true);
        }
    } catch (...) {
        // Any failure shows the page's one search error.
    }
    if (!self) {
        co_return;
    }
    // Must run before the check for outdated text, or an early return would leave the count up and
    // the busy bars showing.
    setLoading(-1);
    // A reply for a text no longer in the field would list the wrong customers.
    if (m_search->text().trimmed() != text) {
        co_return;
    }
    // An empty list in found is a valid answer and leads to "no results"; an unset found means
    // that the search failed.
    if (found) {
        m_rows = std::move(*found);
        m_error.clear();
    } else {
        m_error = PosText::of(this).ui(QStringLiteral("soapJqNoResponse"));
    }
    showRows();
}

// Pops the route with the result, which resumes choose() in the caller.
void PosEntitySearchScreen::use(const Row &row)
{
    const PosEntitySearchResult result = resultFor(row, m_data.pais);
    if (Navigator *navigator = Navigator::of(this)) {
        navigator->popRoute(this, QVariant::fromValue(result));
    }
}

void PosEntitySearchScreen::back()
{
    // Keeps a pending wait from starting a search on a page that is being left.
    m_searchTimer.stop();
    if (Navigator *navigator = Navigator::of(this)) {
        navigator->popRoute(this, std::nullopt);
    }
}

// Reads the full record and opens it in the editor. The row is taken by value because it must
// outlive the waits, during which the list may be replaced.
QCoro::Task<void> PosEntitySearchScreen::edit(Row row)
{
    const QString code =
        searchFirstPresent(row, {QStringLiteral("Entidade"), QStringLiteral("Codigo"), QStringLiteral("Entity")}).value_or(QString());
    QPointer<PosEntitySearchScreen> self(this);
    const GlobalData data = m_data;
    setLoading(+1);
    Rows detail;
    try {
        std::optional<QString> reply = co_await PosJqEntityService::readEntityDetail(data, code);
        if (PosEntityReply::isSoapFault(reply)) {
            reply = co_await PosService::readEntityDetail(data, code);
        }
        // A failed reply, an exception and a reply without any coded row all leave detail empty,
        // so one check below covers the three.
        if (!PosEntityReply::isFailedReply(reply)) {
            detail = PosEntityReply::maps(*reply, true);
        }
    } catch (...) {
    }
    if (!self) {
        co_return;
    }
    setLoading(-1);
    if (detail.isEmpty()) {
        // The list row alone would save defaults over the real record.
        showError(PosText::of(this).ui(QStringLiteral("soapJqNoResponse")));
        // showError() only stores the text; this call draws it.
        showRows();
        co_return;
    }
    // Detail values replace those of the list row, and columns known only to the list remain. With
    // Nome "Ana" in the list and "Ana Silva" in the detail, the editor gets "Ana Silva".
    Row merged = row;
    for (const auto &[key, value] : detail.constFirst()) {
        merged.insert(key, value);
    }
    openEditor(std::move(merged), false);
}

void PosEntitySearchScreen::newRecord()
{
    // A session without a country falls back to PT, so the new record starts with a country filled
    // in.
    const QString country = m_data.pais.isEmpty() ? QStringLiteral("PT") : m_data.pais;
    openEditor(Row{{QStringLiteral("Tipo_Entidade"), QStringLiteral("C")},
                   {QStringLiteral("Activo"), QStringLiteral("1")},
                   {QStringLiteral("Privado"), QStringLiteral("0")},
                   {QStringLiteral("Pais"), country},
                   {QStringLiteral("Actividade"), QStringLiteral("00")}},
               true);
}

// Takes over the record and shows it in a new form; a form still open is discarded. The creating
// flag decides which branch save() takes.
void PosEntitySearchScreen::openEditor(Row record, bool creating)
{
    if (m_editor) {
        m_editor->deleteLater();
    }
    m_creating = creating;
    // A create kept for an earlier form must not be sent again from this one. Its outbox entry is
    // not touched here.
    m_keptCreate.reset();
    const GlobalData data = m_data;
    PosEntityFormArgs args;
    args.record = std::move(record);
    args.isNew = creating;
    args.companyCountry = data.pais;
    // These two callbacks capture only the session copy and call static functions, so a request in
    // flight does not depend on the page.
    args.onLookup = [data](QString action, QString query) { return lookup(data, std::move(action), std::move(query)); };
    args.onExecute = [data](QString action, QString query, Row values) {
        return execute(data, std::move(action), std::move(query), std::move(values));
    };
    // These two do capture the page. The form is a descendant of the page, so it is destroyed
    // along with it.
    args.onClose = [this] { closeEditor(); };
    args.onSave = [this](Row values) { return save(std::move(values)); };
    m_editor = new PosEntityFormDialog(std::move(args), m_body);
    m_editor->setObjectName(QStringLiteral("pos-entity-form"));
    m_body->addWidget(m_editor);
    m_body->setCurrentWidget(m_editor);
}

void PosEntitySearchScreen::closeEditor()
{
    if (m_editor) {
        m_body->removeWidget(m_editor);
        // removeWidget() leaves the form a child of the stack, so it is hidden until it is
        // deleted. Deletion is deferred because the form's own callback may be what is running
        // now.
        m_editor->hide();
        m_editor->deleteLater();
        // Cleared at once, without waiting for the deferred deletion, so that showRows() no longer
        // counts the editor as open.
        m_editor = nullptr;
    }
    m_body->setCurrentWidget(m_listSection);
}

// Built anew from the session's address and company on each save. Null parts become empty,
// non-null strings before they are handed over.
WriteOutbox PosEntitySearchScreen::outboxOf(const GlobalData &data)
{
    return WriteOutbox({QStringLiteral("pos-entity"), data.apiUrl.isNull() ? QString(QLatin1String("")) : data.apiUrl,
                        data.empresa.isNull() ? QString(QLatin1String("")) : data.empresa, QString(QLatin1String(""))});
}

// Saves the form's values as a change or as a create, and throws StateError with the text to show
// when that does not succeed. On success it closes the form and repeats the search, so that the
// list shows the new values.
QCoro::Task<void> PosEntitySearchScreen::save(Row values)
{
    QPointer<PosEntitySearchScreen> self(this);
    const GlobalData data = m_data;
    // Fetched before the first wait, because the error texts are needed even if the page is gone
    // by then.
    const PosText text = PosText::of(this);
    if (!m_creating) {
        const std::optional<QString> reply = co_await PosJqEntityService::saveEntityValues(false, data, values);
        // Text that is not a SOAP envelope, such as a proxy's HTML page, says nothing about the
        // save, so it is reported as unanswered and not as failed.
        if (!reply || !SharedFunctions::isSoapEnvelope(*reply)) {
            throw StateError(text.ui(QStringLiteral("entitySaveUnanswered")));
        }
        if (PosEntityReply::isFailedReply(reply)) {
            throw StateError(text.ui(QStringLiteral("entitySaveFailed")));
        }
        // An error can arrive in a well-formed reply as a row. Rows are read without the code
        // filter, since such a row need not name a customer.
        if (const std::optional<QString> error = PosEntityReply::errorRowText(PosEntityReply::maps(*reply, false))) {
            throw StateError(*error);
        }
        if (self) {
            closeEditor();
            TaskRunner::run(this, load());
        }
        co_return;
    }
    // One request id per create, kept until its answer: a press after a lost reply sends the
    // kept create again as first sent, under that id, and the back end applies it once.
    const WriteOutbox outbox = outboxOf(data);
    // The first press makes the id and stores the values; a later press finds them here and skips
    // this block. The outbox holds the write before the request leaves, so there is a record of it
    // even if no answer comes.
    if (!m_keptCreate) {
        const QString comId = PosService::newComId(data);
        OutboxWrite write{QStringLiteral("Entity/new/") + comId, QStringLiteral("Entity.Create"), comId,
                          OutboxWrite::officeRequest(QString(), values), QString(), 0};
        outbox.keep(write);
        m_keptCreate = KeptCreate{write, values};
    }
    // A copy, because opening another form during the wait resets the member, and closing the page
    // destroys it.
    const KeptCreate kept = *m_keptCreate;
    // Sends the values as first kept, even if the form has changed since. Corrections are dealt
    // with after the answer.
    const std::optional<QString> reply =
        co_await PosJqEntityService::saveEntityValues(true, data, kept.values, kept.write.comId);
    if (!reply || !SharedFunctions::isSoapEnvelope(*reply)) {
        // No answer, or a page that is not the service's: the create stays kept.
        throw StateError(text.ui(QStringLiteral("entitySaveUnanswered")));
    }
    // Any other reply is the back end's answer to that id: the create is settled.
    outbox.settle(kept.write.comId);
    // Another form may have started its own create during the wait; comparing the ids keeps that
    // one in place.
    if (self && m_keptCreate && m_keptCreate->write.comId == kept.write.comId) {
        m_keptCreate.reset();
    }
    // The create is already settled here, so after a refusal the next press starts a new one, with
    // a new id and the values then in the form.
    if (PosEntityReply::isFailedReply(reply)) {
        throw StateError(text.ui(QStringLiteral("entitySaveFailed")));
    }
    const Rows answer = PosEntityReply::maps(*reply, false);
    if (const std::optional<QString> error = PosEntityReply::errorRowText(answer)) {
        throw StateError(*error);
    }
    // Errors above are thrown even when the page is gone; what follows uses its members.
    if (!self) {
        co_return;
    }
    // Example: "Ana" was sent without an answer, and the operator corrected it to "Ana Silva" and
    // pressed again. The second request still sends "Ana"; if its answer names customer 57, "Ana
    // Silva" is then saved as a change of 57.
    if (!(values == kept.values)) {
        // Corrected while the create had no answer: a change of the customer its answer names.
        const QString code = answer.isEmpty() ? QString()
                                              : answer.constFirst().firstNonBlank({QStringLiteral("Entidade"),
                                                                                   QStringLiteral("Codigo")}).trimmed();
        // Without a code there is no customer to apply the correction to. The form closes, and the
        // error tells the operator that the first version is the one saved.
        if (code.isEmpty()) {
            m_creating = false;
            closeEditor();
            TaskRunner::run(this, load());
            throw StateError(text.ui(QStringLiteral("entitySavedAsFirstSent")));
        }
        // From here the form changes that customer.
        m_creating = false;
        values.insert(QStringLiteral("Entidade"), code);
        // With m_creating now false, the nested call takes the change branch, so it goes one level
        // deep and also closes the form and reloads the list.
        co_await save(std::move(values));
        co_return;
    }
    closeEditor();
    TaskRunner::run(this, load());
}

// Reads one drop-down list for the form. A missing reply gives an empty list and not an error,
// while text that is not XML throws out of maps.
QCoro::Task<Rows> PosEntitySearchScreen::lookup(GlobalData data, QString action, QString query)
{
    std::optional<QString> state;
    // For this action the query may carry two values: "BR|SP" is split at the first bar into query
    // "BR" and state "SP". Other actions send the query unchanged and no state.
    if (action == u"Soap_Jq.Ver_Municipios" && query.contains(QLatin1Char('|'))) {
        const qsizetype bar = query.indexOf(QLatin1Char('|'));
        state = query.mid(bar + 1);
        query = query.left(bar);
    }
    const std::optional<QString> reply = co_await PosJqEntityService::readLookup(action, data, query, state);
    if (!reply) {
        co_return Rows{};
    }
    co_return PosEntityReply::maps(*reply, false);
}

// Runs an action for the form and returns its rows. Unlike lookup(), it throws when the reply is
// missing or failed, and also when a row reports an error.
QCoro::Task<Rows> PosEntitySearchScreen::execute(GlobalData data, QString action, QString query, Row values)
{
    const std::optional<QString> reply = co_await PosJqEntityService::execute(action, data, query, values);
    if (PosEntityReply::isFailedReply(reply)) {
        throw StateError(QStringLiteral("Soap_Jq sem resposta."));
    }
    const Rows rows = PosEntityReply::maps(*reply, false);
    if (const std::optional<QString> error = PosEntityReply::errorRowText(rows)) {
        throw StateError(*error);
    }
    co_return rows;
}

void PosEntitySearchScreen::clearSearch()
{
    // Clearing the field fires textChanged, which starts the timer, so the stop has to come after
    // it. A reply still on its way is dropped by load(), since the field no longer holds its text.
    m_search->clear();
    m_searchTimer.stop();
    m_rows.clear();
    m_searched = false;
    m_error.clear();
    showRows();
}

// Counts running requests, so two that overlap go 1, 2, 1, 0 and the bars stay on until the last
// ends. Each +1 needs its -1 on the way out. The search button is disabled meanwhile, but Return
// and the timer can still start another search.
void PosEntitySearchScreen::setLoading(int delta)
{
    m_loading = std::max(0, m_loading + delta);
    const bool loading = m_loading > 0;
    m_topBusy->setVisible(loading);
    m_listBusy->setVisible(loading);
    m_searchButton->setEnabled(!loading);
    showRows();
}

// Only stores the text; the caller has to call showRows() to make it visible.
void PosEntitySearchScreen::showError(const QString &error)
{
    m_error = error;
}

// Redraws from the members alone, so it can be called after any change to them. Code that changes
// m_rows, m_error or m_searched must call it, or the page keeps showing the old state.
void PosEntitySearchScreen::showRows()
{
    m_model->replaceAll(m_rows);
    const bool editing = !m_editor.isNull();
    m_topError->setText(m_error);
    m_topError->setVisible(!m_error.isEmpty());
    m_listError->setText(m_error);
    // While the form covers the list, the error is left to the label above the stack, which stays
    // in view.
    m_listError->setVisible(!m_error.isEmpty() && !editing);
    // Shown only after a finished search without an error: not while a request runs, nor before
    // the first search or after the field was cleared.
    m_noResults->setVisible(m_loading == 0 && m_error.isEmpty() && m_searched && m_rows.isEmpty());
}
