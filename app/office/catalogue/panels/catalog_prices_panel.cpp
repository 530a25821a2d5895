/*
 * Lists the prices of one article and lets the user create, change and delete them. setInputs()
 * receives the article reference and, when it changes, empties the list and starts refresh().
 * Creating and changing go through the editor dialog, deleting through a confirmation, and each
 * then hands the kit a write together with a reload and a test on the rows that tells whether the
 * server kept it. These steps are coroutines during which the panel may be destroyed, so edit()
 * and remove() check a QPointer after waiting, before touching members. operationEnded is emitted
 * when a load or write finishes with the panel still alive.
 */
#include "office/catalogue/panels/catalog_prices_panel.h"

#include "core/numbers/office_number.h"
#include "office/catalogue/panels/catalog_panel_kit.h"
#include "office/catalogue/panels/catalog_price_editor.h"
#include "office/catalogue/panels/catalog_price_rules.h"
#include "platform/ui/task_runner.h"

#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// The field name is captured by value because the function is kept with the columns and runs long
// after this call returns.
CatalogPanelColumn catalogPriceCell(const QString &title, const QString &name)
{
    return {title, [name](const Row &row) { return CatalogPriceRules::cell(row, name); }};
}
} // namespace

CatalogPricesPanel::CatalogPricesPanel(int tab, QWidget *parent)
    : CatalogPanel(tab, parent)
    , m_editPrice(&editCatalogPrice)
{
    setObjectName(QStringLiteral("catalogPricesPanel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_kit = new CatalogPanelKit(QStringLiteral("Grave primeiro a ficha do artigo para definir os preços."),
                                QStringLiteral("Nenhum preço encontrado"), this);
    column->addWidget(m_kit);
    using Rules = QList<CatalogPanelColumn>;
    // The button list at the end sets the numbers that rowButtonClicked reports: 0 is "Eliminar",
    // 1 is "Alterar". Reordering it without the handler below would make the change button delete.
    m_kit->setColumns(
        Rules{{QStringLiteral("Tipo"), [](const Row &row) { return CatalogPriceRules::typeText(row); }},
              catalogPriceCell(QStringLiteral("Descrição"), QStringLiteral("Descricao")),
              catalogPriceCell(QStringLiteral("Início"), QStringLiteral("Inicio")),
              catalogPriceCell(QStringLiteral("Fim"), QStringLiteral("Fim")),
              {QStringLiteral("Preço"),
               [](const Row &row) { return OfficeNumber::panelMoney(CatalogPriceRules::cell(row, QStringLiteral("Preco_Venda"))); }},
              {QStringLiteral("Desc.%"),
               [](const Row &row) { return OfficeNumber::panelMoney(CatalogPriceRules::cell(row, QStringLiteral("Desconto"))); }},
              catalogPriceCell(QStringLiteral("Data início"), QStringLiteral("Data_Inicio")),
              catalogPriceCell(QStringLiteral("Data fim"), QStringLiteral("Data_Fim")),
              {QStringLiteral("Dias"),
               [](const Row &row) { return CatalogPriceRules::daysText(CatalogPriceRules::cell(row, QStringLiteral("Dia"))); }}},
        {QStringLiteral("Eliminar"), QStringLiteral("Alterar")});
    m_kit->setFilter(&CatalogPriceRules::passes);
    // No reference is known yet, so the panel starts blank until setInputs() brings one.
    m_kit->setBlank(true);
    connect(m_kit, &CatalogPanelKit::newRequested, this, [this] { TaskRunner::run(this, edit(std::nullopt)); });
    connect(m_kit, &CatalogPanelKit::rowButtonClicked, this, [this](const Row &row, int button) {
        if (button == 0) {
            TaskRunner::run(this, remove(row));
        } else {
            TaskRunner::run(this, edit(row));
        }
    });
}

void CatalogPricesPanel::setInputs(CatalogPanelInputs inputs)
{
    // Taken before the move below, which may leave inputs.reference empty.
    const QString reference = inputs.reference.trimmed();
    m_inputs = std::move(inputs);
    // m_started makes the first call count as a change even when the reference is empty and equals
    // the initial m_reference. New inputs are stored in any case, so later requests use them even
    // when the list isn't reloaded.
    const bool changed = !m_started || reference != m_reference;
    m_started = true;
    m_kit->setBlank(reference.isEmpty());
    if (!changed) {
        return;
    }
    m_reference = reference;
    // The old article's rows go at once, so they are not on show under the new reference while the
    // load runs.
    m_kit->setRows(Rows());
    if (!reference.isEmpty()) {
        // The pointer is passed as a parameter, not captured: parameters live in the coroutine's
        // frame, while captures would vanish with this temporary lambda at the first suspension.
        TaskRunner::run(this, [](QPointer<CatalogPricesPanel> self) -> QCoro::Task<void> {
            co_await self->refresh();
            if (self) {
                Q_EMIT self->operationEnded();
            }
        }(QPointer<CatalogPricesPanel>(this)));
    }
}

QCoro::Task<bool> CatalogPricesPanel::refresh()
{
    // The copy marks which article this read is for. The last callable compares it with
    // m_reference, so a late answer for article A can be told apart once the panel shows B.
    const QString reference = m_reference;
    if (reference.isEmpty()) {
        co_return false;
    }
    CatalogPanelKit::RowsRead read{m_inputs.request,
                                   QStringLiteral("Catalog.Price.Query"),
                                   reference,
                                   QStringLiteral("Não foi possível carregar os preços."),
                                   [this, reference] { return m_reference == reference; }};
    co_return co_await m_kit->runRowsRead(std::move(read));
}

QCoro::Task<void> CatalogPricesPanel::edit(std::optional<Row> row)
{
    QPointer<CatalogPricesPanel> self(this);
    const EditPrice open = m_editPrice;
    // Must be worked out before row is moved into the editor call below; it later picks Create or
    // Update and how strict the confirmation is.
    const bool isNew = !row.has_value();
    // A snapshot of the listed rows, which the editor uses to refuse mixed types and duplicate
    // starts.
    const Rows loaded = m_kit->rows();
    QCoro::Task<std::optional<Row>> editing = open(this, std::move(row), loaded);
    const std::optional<Row> result = co_await std::move(editing);
    // self is tested first, since everything after it uses members. An empty result means the
    // editor was cancelled.
    if (!self || !result) {
        co_return;
    }
    Row fields{{QStringLiteral("Referencia"), m_reference}};
    for (const auto &[name, value] : *result) {
        fields.insert(name, value);
    }
    // The confirmation below needs its own copy of what was sent, as it runs on the rows after the
    // editor's result has been used.
    const Row written = *result;
    CatalogPanelKit::CheckedWrite write{
        m_inputs.request,
        isNew ? QStringLiteral("Catalog.Price.Create") : QStringLiteral("Catalog.Price.Update"),
        m_reference,
        std::move(fields),
        QStringLiteral("Não foi possível gravar o preço."),
        [this] { return refresh(); },
        [written, isNew](const Rows &rows) -> std::optional<QString> {
            // The row is looked up by type and start, for example "Q|1". For a new price, finding
            // it is enough. A changed price was listed under that key before the write, so its
            // presence proves nothing and the price and discount have to match too.
            const QString wanted = CatalogPriceRules::key(written);
            const auto found = std::find_if(rows.cbegin(), rows.cend(),
                                            [&wanted](const Row &listed) { return CatalogPriceRules::key(listed) == wanted; });
            if (found == rows.cend()) {
                return QStringLiteral("A gravação não foi confirmada pelo servidor.");
            }
            const bool same = CatalogPriceRules::sameAmount(written.value(QStringLiteral("Preco_Venda")),
                                                            found->value(QStringLiteral("Preco_Venda")))
                && CatalogPriceRules::sameAmount(written.value(QStringLiteral("Desconto")),
                                                 found->value(QStringLiteral("Desconto")));
            return CatalogPanelKit::unconfirmedUnless(isNew || same,
                                                      QStringLiteral("A alteração não foi confirmada pelo servidor."));
        }};
    QCoro::Task<bool> writing = m_kit->runCheckedWrite(std::move(write));
    co_await std::move(writing);
    if (self) {
        Q_EMIT operationEnded();
    }
}

// The row is taken by value so that it outlives the signal that delivered it while the question is
// open.
QCoro::Task<void> CatalogPricesPanel::remove(Row row)
{
    QPointer<CatalogPricesPanel> self(this);
    QCoro::Task<bool> asking = m_kit->confirm(QStringLiteral("Eliminar preço"), QStringLiteral("Eliminar este preço?"));
    const bool yes = co_await std::move(asking);
    if (!self || !yes) {
        co_return;
    }
    // The key is fixed before the write, to look for this same price in the rows afterwards.
    const QString gone = CatalogPriceRules::key(row);
    CatalogPanelKit::CheckedWrite write{
        m_inputs.request,
        QStringLiteral("Catalog.Price.Delete"),
        m_reference,
        Row{{QStringLiteral("Referencia"), m_reference},
            {QStringLiteral("Tipo"), CatalogPriceRules::cell(row, QStringLiteral("Tipo"))},
            {QStringLiteral("Inicio"), CatalogPriceRules::cell(row, QStringLiteral("Inicio"))},
            {QStringLiteral("Data"), CatalogPriceRules::cell(row, QStringLiteral("Data"))}},
        QStringLiteral("Não foi possível eliminar o preço."),
        [this] { return refresh(); },
        [gone](const Rows &rows) {
            const bool listed = std::any_of(rows.cbegin(), rows.cend(),
                                            [&gone](const Row &listed) { return CatalogPriceRules::key(listed) == gone; });
            // The reverse of the test in edit(): here the write counts as confirmed when the key
            // is no longer listed.
            return CatalogPanelKit::unconfirmedUnless(!listed,
                                                      QStringLiteral("A eliminação não foi confirmada pelo servidor."));
        }};
    QCoro::Task<bool> writing = m_kit->runCheckedWrite(std::move(write));
    co_await std::move(writing);
    if (self) {
        Q_EMIT operationEnded();
    }
}
