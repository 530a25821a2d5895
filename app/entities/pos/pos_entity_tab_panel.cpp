/*
 * Shows one sub-tab of a customer's related rows at a time and lets some of them be created,
 * changed or deleted. show picks the tab, loadTab reads its rows through onLookup and keeps them
 * in m_tabRows, and refresh redraws every widget from m_shown, m_tabRows, m_loading and m_error. A
 * click on a row or on the new button goes to openTabDialog, whose writes pass through executeTab;
 * a finished dialog drops the kept rows and reads them again. Coroutines that touch the panel
 * after a wait first check a QPointer, since it may have been destroyed meanwhile.
 */
#include "entities/pos/pos_entity_tab_panel.h"

#include "core/texts/pos_text.h"
#include "entities/pos/pos_entity_record.h"
#include "entities/pos/pos_entity_reply.h"
#include "entities/pos/pos_entity_tab_model.h"
#include "entities/pos/pos_jq_entity_tab_dialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "platform/ui/task_runner.h"

namespace {

// Tabs 3 and 8 are read-only. The new button, the row click and openTabDialog all ask here, so a
// tab made editable also needs its word in entityTabWord and its fields in tabDialogFields.
bool entityEditableTab(int tab)
{
    return tab == 1 || tab == 2 || tab == 9;
}

// The tab's word in its write names, and the key of its dialog's title.
QString entityTabWord(int tab)
{
    switch (tab) {
    case 1:
        return QStringLiteral("Contacto");
    case 2:
        return QStringLiteral("Morada");
    default:
        return QStringLiteral("Maps");
    }
}

// First of `keys` with a value, untouched; empty when none has one.
QString tabFirstOf(const Row &row, const QStringList &keys)
{
    // Blankness is judged on the trimmed text, but the value goes back with its spaces: " " under
    // the first key and "Ana " under the second gives "Ana ".
    for (const QString &key : keys) {
        const QString value = row.value(key);
        if (!value.trimmed().isEmpty()) {
            return value;
        }
    }
    return {};
}

const QStringList &entityListLabels()
{
    static const QStringList labels{QStringLiteral("Descricao"), QStringLiteral("Description"), QStringLiteral("Nome"),
                                    QStringLiteral("Name")};
    return labels;
}

} // namespace

PosEntityTabPanel::PosEntityTabPanel(PosEntityTabPanelArgs args, QWidget *parent)
    : QWidget(parent)
    , m_args(std::move(args))
{
    auto *outer = new QVBoxLayout(this);
    auto *frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    outer->addWidget(frame);
    auto *layout = new QVBoxLayout(frame);
    auto *header = new QHBoxLayout;
    m_new = new QPushButton(frame);
    m_new->setObjectName(QStringLiteral("pos-entity-tab-new"));
    // A customer not yet created has no rows to attach to; loadTab and openTabDialog refuse isNew
    // as well.
    m_new->setEnabled(!m_args.isNew);
    // The empty Row is what marks a new record: openTabDialog reads it as a create and offers no
    // delete.
    connect(m_new, &QPushButton::clicked, this, [this] { TaskRunner::run(this, openTabDialog(m_shown, Row())); });
    m_busy = new QProgressBar(frame);
    m_busy->setObjectName(QStringLiteral("pos-entity-tab-busy"));
    // Equal minimum and maximum make Qt draw a moving busy bar instead of a percentage.
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setFixedSize(60, 8);
    header->addWidget(m_new);
    header->addStretch(1);
    header->addWidget(m_busy);
    layout->addLayout(header);
    m_errorLabel = new QLabel(frame);
    m_errorLabel->setObjectName(QStringLiteral("pos-entity-tab-error"));
    m_errorLabel->setStyleSheet(QStringLiteral("color: #c62828;"));
    m_errorLabel->setWordWrap(true);
    layout->addWidget(m_errorLabel);
    m_model = new PosEntityTabModel(this);
    m_model->setCaption(m_args.label);
    m_table = new QTableView(frame);
    m_table->setObjectName(QStringLiteral("pos-entity-tab-table"));
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(false);
    m_table->setTextElideMode(Qt::ElideRight);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // A caption longer than its column ("Postalische Bezeichnung") keeps its first letters and
    // ends in "…", instead of losing both ends around the centre.
    m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_table->horizontalHeader()->setTextElideMode(Qt::ElideRight);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(m_table, &QTableView::clicked, this, [this](const QModelIndex &index) {
        if (entityEditableTab(m_shown) && index.isValid()) {
            TaskRunner::run(this, openTabDialog(m_shown, m_model->recordAt(index.row())));
        }
    });
    layout->addWidget(m_table, 1);
    m_empty = new QLabel(frame);
    m_empty->setObjectName(QStringLiteral("pos-entity-tab-empty"));
    layout->addWidget(m_empty);
    layout->addStretch(0);
    // Has to come last, because refresh writes to all the widgets built above.
    refresh();
}

PosEntityTabPanel::~PosEntityTabPanel() = default;

// These names go to onLookup together with the customer's code. An unknown tab gives an empty
// name, which loadTab takes as nothing to read.
QString PosEntityTabPanel::readName(int tab)
{
    switch (tab) {
    case 1:
        return QStringLiteral("Soap_Jq.Ver_Contactos");
    case 2:
        return QStringLiteral("Soap_Jq.Ver_Moradas");
    case 3:
        return QStringLiteral("Soap_Jq.Ver_Marca_Modelo");
    case 8:
        return QStringLiteral("Soap_Jq.Ver_Precos");
    case 9:
        return QStringLiteral("Soap_Jq.Ver_Maps");
    default:
        return {};
    }
}

// Text typed in the editor wins over the record. After that the mere presence of "Codigo" decides,
// not its content: a record with a blank "Codigo" and "Entidade" = "C7" gives an empty code, and
// loadTab then reads nothing.
QString PosEntityTabPanel::entityCode() const
{
    const QString typed = m_args.entityField ? m_args.entityField().trimmed() : QString();
    if (!typed.isEmpty()) {
        return typed;
    }
    if (m_args.record.contains(QStringLiteral("Codigo"))) {
        return m_args.record.value(QStringLiteral("Codigo")).trimmed();
    }
    return m_args.record.value(QStringLiteral("Entidade")).trimmed();
}

QString PosEntityTabPanel::tabLabel(int tab) const
{
    switch (tab) {
    case 1:
        return m_args.label(QStringLiteral("contacts"));
    case 2:
        return m_args.label(QStringLiteral("addresses"));
    case 3:
        return m_args.label(QStringLiteral("brandModel"));
    case 8:
        return m_args.label(QStringLiteral("prices"));
    default:
        return m_args.label(QStringLiteral("maps"));
    }
}

// The first refresh draws rows already kept for the tab at once; loadTab then returns without a
// read. Otherwise it shows the busy state and fills the table when the answer comes.
void PosEntityTabPanel::show(int tab)
{
    m_shown = tab;
    // An error belongs to the read that failed; choosing a tab starts afresh.
    m_error.clear();
    refresh();
    TaskRunner::run(this, loadTab(tab));
}

void PosEntityTabPanel::refresh()
{
    const int tab = m_shown;
    m_new->setVisible(entityEditableTab(tab));
    // The last caption also falls to tabs 3 and 8, where the button is hidden by the line above.
    m_new->setText(tab == 1   ? m_args.label(QStringLiteral("newContact"))
                   : tab == 2 ? m_args.label(QStringLiteral("newAddress"))
                              : m_args.label(QStringLiteral("editMaps")));
    m_busy->setVisible(m_loading > 0);
    m_errorLabel->setText(m_error);
    m_errorLabel->setVisible(!m_error.isEmpty());
    const Rows rows = m_tabRows.value(tab);
    // An error hides both the table and the empty sentence. While a read is running the table
    // stays visible even without rows, so "no contacts" isn't claimed before the answer is in.
    const bool table = m_error.isEmpty() && (!rows.isEmpty() || m_loading > 0);
    m_model->show(tab, table ? rows : Rows());
    m_table->setVisible(table);
    const bool empty = m_error.isEmpty() && !table;
    // One sentence per tab in each language ("Sem contactos.", "Keine Kontakte."): a label
    // lower-cased after "no results" reads wrong in most of them.
    m_empty->setText(m_args.label(tab == 1   ? QStringLiteral("emptyContacts")
                                  : tab == 2 ? QStringLiteral("emptyAddresses")
                                  : tab == 3 ? QStringLiteral("emptyBrandModels")
                                  : tab == 8 ? QStringLiteral("emptyPrices")
                                             : QStringLiteral("emptyMaps")));
    m_empty->setVisible(empty);
}

QCoro::Task<void> PosEntityTabPanel::loadTab(int tab)
{
    const QString code = entityCode();
    const QString name = readName(tab);
    // The test is for an entry, not for rows: a tab that answered with no rows is kept and not
    // read again, while a failed read leaves no entry and is retried the next time the tab is
    // shown.
    if (m_args.isNew || code.isEmpty() || m_tabRows.contains(tab) || name.isEmpty()) {
        co_return;
    }
    QPointer<PosEntityTabPanel> self(this);
    // A count and not a flag, since reads of different tabs can overlap: with two running, the
    // first to finish leaves 1 and the busy bar stays.
    ++m_loading;
    m_error.clear();
    refresh();
    try {
        Rows rows = co_await m_args.onLookup(name, code);
        if (!self) {
            co_return;
        }
        m_tabRows.insert(tab, std::move(rows));
    } catch (...) {
        // The panel is gone, so its counter must not be touched either.
        if (!self) {
            co_return;
        }
        // A failure that arrives after the user has moved to another tab isn't shown there.
        if (m_shown == tab) {
            m_error = PosEntityReply::failureText(std::current_exception(), PosText::of(this));
        }
    }
    --m_loading;
    refresh();
}

// Brings a row's alternative key names down to the one name the dialog edits, so a contact with
// only "Codigo_Contacto" = "5" gets "Contacto" = "5". An empty row gives the same fields without
// values, and "Entidade" comes from entityCode, not from the row.
Row PosEntityTabPanel::tabDialogFields(int tab, const Row &row) const
{
    Row fields;
    fields.insert(QStringLiteral("Entidade"), entityCode());
    const bool existing = !row.isEmpty();
    if (tab == 1) {
        // The record's own code is added only for an existing row, so a create carries no such
        // field.
        if (existing) {
            fields.insert(QStringLiteral("Contacto"),
                          tabFirstOf(row, {QStringLiteral("Contacto"), QStringLiteral("Codigo_Contacto"),
                                        QStringLiteral("Codigo")}));
        }
        fields.insert(QStringLiteral("Nome"), tabFirstOf(row, {QStringLiteral("Nome"), QStringLiteral("Nome_Contacto")}));
        fields.insert(QStringLiteral("Observacoes"),
                      tabFirstOf(row, {QStringLiteral("Observacoes"), QStringLiteral("Nota")}));
        fields.insert(QStringLiteral("Sistema"), tabFirstOf(row, {QStringLiteral("Sistema")}));
        fields.insert(QStringLiteral("Data"), tabFirstOf(row, {QStringLiteral("Data")}));
    } else if (tab == 2) {
        if (existing) {
            fields.insert(QStringLiteral("Codigo_Morada"), tabFirstOf(row, {QStringLiteral("Codigo_Morada")}));
        }
        fields.insert(QStringLiteral("Morada"), tabFirstOf(row, {QStringLiteral("Morada"), QStringLiteral("Morada1")}));
        fields.insert(QStringLiteral("Numero"), tabFirstOf(row, {QStringLiteral("Numero"), QStringLiteral("N")}));
        for (const char *name : {"Morada2", "Localidade", "Pais", "Estado", "Municipio"}) {
            fields.insert(QString::fromUtf8(name), tabFirstOf(row, {QString::fromUtf8(name)}));
        }
        fields.insert(QStringLiteral("Codigo_Postal"),
                      tabFirstOf(row, {QStringLiteral("Codigo_Postal"), QStringLiteral("CP")}));
        for (const char *name : {"Descricao_Postal", "Vendedor", "Sistema"}) {
            fields.insert(QString::fromUtf8(name), tabFirstOf(row, {QString::fromUtf8(name)}));
        }
    } else if (tab == 9) {
        fields.insert(QStringLiteral("Morada"), tabFirstOf(row, {QStringLiteral("Morada")}));
    }
    return fields;
}

// A failed read becomes an empty list, so the address dialog still opens when one of its lists
// can't be had. The parameters are taken by value because the coroutine must own them across the
// wait, and after it only locals are used.
QCoro::Task<QList<LookupValue>> PosEntityTabPanel::readList(QString name, QString query, QStringList codeKeys)
{
    try {
        const Rows rows = co_await m_args.onLookup(name, query);
        co_return PosEntityRecord::parseLookup(rows, codeKeys, entityListLabels());
    } catch (...) {
        co_return QList<LookupValue>{};
    }
}

// Only the address tab has lists to choose from. They are read one after another, and the caller
// opens the dialog once all have been answered.
QCoro::Task<QHash<QString, QList<LookupValue>>> PosEntityTabPanel::tabDialogLookups(int tab, Row fields)
{
    QHash<QString, QList<LookupValue>> lookups;
    if (tab != 2) {
        co_return lookups;
    }
    QPointer<PosEntityTabPanel> self(this);
    lookups.insert(QStringLiteral("Pais"), PosEntityRecord::withCurrent(m_args.countries(), fields.value(QStringLiteral("Pais"))));
    const QString country = fields.value(QStringLiteral("Pais"));
    const QString state = fields.value(QStringLiteral("Estado"));
    QStringList stateKeys{QStringLiteral("Estado"), QStringLiteral("State"), QStringLiteral("Codigo"),
                          QStringLiteral("Code")};
    QList<LookupValue> states =
        co_await readList(QStringLiteral("Soap_Jq.Ver_Estados"), country.trimmed(), std::move(stateKeys));
    // The next readList is a call on this panel, so its life is checked before each further read;
    // after the last one only locals are used.
    if (!self) {
        co_return lookups;
    }
    QStringList cityKeys{QStringLiteral("Municipio"), QStringLiteral("Cidade"), QStringLiteral("City"),
                         QStringLiteral("Codigo"), QStringLiteral("Code")};
    // Cities depend on both country and state, joined by a bar: "PT" and "11" ask for "PT|11", and
    // a blank state asks for "PT|".
    QList<LookupValue> cities = co_await readList(QStringLiteral("Soap_Jq.Ver_Municipios"),
                                                  country.trimmed() + QLatin1Char('|') + state.trimmed(),
                                                  std::move(cityKeys));
    if (!self) {
        co_return lookups;
    }
    QStringList sellerKeys{QStringLiteral("Utilizador"), QStringLiteral("User"), QStringLiteral("Codigo"),
                           QStringLiteral("Code")};
    QList<LookupValue> sellers =
        co_await readList(QStringLiteral("Soap_Jq.Ver_Vendedores"), QString(), std::move(sellerKeys));
    lookups.insert(QStringLiteral("Estado"), PosEntityRecord::withCurrent(states, state));
    lookups.insert(QStringLiteral("Municipio"),
                   PosEntityRecord::withCurrent(cities, fields.value(QStringLiteral("Municipio"))));
    lookups.insert(QStringLiteral("Vendedor"),
                   PosEntityRecord::withCurrent(sellers, fields.value(QStringLiteral("Vendedor"))));
    co_return lookups;
}

// The write's name is built from its parts: "Criar" on tab 2 gives "Soap_Jq.Criar_Morada". A
// failure isn't caught here, so it reaches whoever awaits the task.
QCoro::Task<void> PosEntityTabPanel::executeTab(int tab, QString operation, Row values)
{
    const QString name = QStringLiteral("Soap_Jq.") + operation + QLatin1Char('_') + entityTabWord(tab);
    co_await m_args.onExecute(name, entityCode(), std::move(values));
}

// Runs the whole edit: fields from the row, lists for them, the dialog, then a fresh read. The row
// is a copy, so a redraw of the table during the waits can't change it.
QCoro::Task<void> PosEntityTabPanel::openTabDialog(int tab, Row row)
{
    if (!entityEditableTab(tab) || m_args.isNew) {
        co_return;
    }
    QPointer<PosEntityTabPanel> self(this);
    const Row fields = tabDialogFields(tab, row);
    QHash<QString, QList<LookupValue>> lookups = co_await tabDialogLookups(tab, fields);
    if (!self) {
        co_return;
    }
    PosJqEntityTabDialogArgs args;
    args.title = m_args.label(entityTabWord(tab));
    args.fields = fields;
    for (const QString &field : fields.keys()) {
        args.captions.insert(field, m_args.label(field));
    }
    args.lookups = std::move(lookups);
    // Delete is offered only for an existing row whose "Sistema" isn't exactly "1".
    args.canDelete = !row.isEmpty() && row.value(QStringLiteral("Sistema")) != u"1";
    const QString operation = row.isEmpty() ? QStringLiteral("Criar") : QStringLiteral("Alterar");
    args.onSave = [this, tab, operation](Row values) { return executeTab(tab, operation, std::move(values)); };
    // Deleting sends the row as it was read, not the dialog's fields, so keys that tabDialogFields
    // leaves out are sent too.
    args.onDelete = [this, tab, row] { return executeTab(tab, QStringLiteral("Eliminar"), row); };
    const bool done = co_await PosJqEntityTabDialog::run(this, std::move(args));
    // Without a finished save or delete the kept rows still hold, and nothing is read again.
    if (!self || !done) {
        co_return;
    }
    // Must come before loadTab, which returns at once for a tab that still has an entry.
    m_tabRows.remove(tab);
    co_await loadTab(tab);
}
