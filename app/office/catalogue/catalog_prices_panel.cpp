/*
 * Shows an article's prices and lets the clerk add, change or delete one. setInputs() takes the
 * article's reference and the request function; a new reference empties the list and starts
 * refresh(), which reads the prices into the kit. edit() and remove() each send one write, then
 * call refresh() and look for the result in the list read back, because the write's own reply is
 * not examined. These steps are coroutines over the same m_kit, m_reference and m_inputs, so each
 * holds a QPointer to the panel and tests it after a wait before touching a member.
 */
#include "office/catalogue/catalog_prices_panel.h"

#include "core/numbers/office_number.h"
#include "office/catalogue/catalog_panel_kit.h"
#include "office/catalogue/catalog_price_editor.h"
#include "office/catalogue/catalog_price_rules.h"
#include "platform/ui/task_runner.h"

#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>
#include <stdexcept>

namespace {
CatalogPanelColumn catalogPriceCell(const QString &title, const QString &name)
{
    // `name` is captured by value because the returned column outlives the reference passed in.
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
    // Blank until setInputs() brings a reference that is not empty: a price needs a saved article
    // to belong to.
    m_kit->setBlank(true);
    // No row means a new price, which edit() sends as a create.
    connect(m_kit, &CatalogPanelKit::newRequested, this, [this] { TaskRunner::run(this, edit(std::nullopt)); });
    connect(m_kit, &CatalogPanelKit::rowButtonClicked, this, [this](const Row &row, int button) {
        // The index follows the captions given to setColumns: 0 is "Eliminar", 1 is "Alterar".
        // Reordering those captions means changing this test too.
        if (button == 0) {
            TaskRunner::run(this, remove(row));
        } else {
            TaskRunner::run(this, edit(row));
        }
    });
}

void CatalogPricesPanel::setInputs(CatalogPanelInputs inputs)
{
    // Read before `inputs` is moved from on the next line. Trimming makes "A1 " and "A1" the same
    // article, so the list is not read again for it.
    const QString reference = inputs.reference.trimmed();
    // Replaced even when the article stays the same, so later reads and writes go through the
    // newest request function.
    m_inputs = std::move(inputs);
    // m_started makes the first call count as a change even if its reference equals the value
    // m_reference began with.
    const bool changed = !m_started || reference != m_reference;
    m_started = true;
    m_kit->setBlank(reference.isEmpty());
    if (!changed) {
        return;
    }
    m_reference = reference;
    // Emptied before the read starts, so the former article's prices are not shown under the new
    // one while the answer is awaited.
    m_kit->setRows(Rows());
    if (!reference.isEmpty()) {
        // The pointer goes in as a parameter, not a capture: a coroutine's frame keeps its
        // parameters, while captures live in the lambda object, a temporary that is gone once this
        // statement ends.
        TaskRunner::run(this, [](QPointer<CatalogPricesPanel> self) -> QCoro::Task<void> {
            co_await self->refresh();
            if (self) {
                // refresh() does not emit this itself; edit() and remove() call it midway and emit
                // once at their own end.
                Q_EMIT self->operationEnded();
            }
        }(QPointer<CatalogPricesPanel>(this)));
    }
}

// Gives true only when the rows read were put into the kit. An empty reference, a failed read, a
// destroyed panel or an article changed meanwhile all give false, and the callers then skip their
// comparison with the list.
QCoro::Task<bool> CatalogPricesPanel::refresh()
{
    // Copied so that the reply can be matched with the article it was asked for: if A1 is being
    // read when the panel moves to B2, m_reference no longer equals this copy and A1's rows are
    // not shown.
    const QString reference = m_reference;
    if (reference.isEmpty()) {
        co_return false;
    }
    QPointer<CatalogPricesPanel> self(this);
    const CatalogPanelInputs::Request request = m_inputs.request;
    m_kit->setBusy(true);
    m_kit->clearError();
    QCoro::Task<CatalogPanelKit::Read> reading =
        CatalogPanelKit::readRows(request, QStringLiteral("Catalog.Price.Query"), reference, Row{{QStringLiteral("Referencia"), reference}});
    // A failed read comes back inside the outcome, with no rows and the exception beside them, and
    // is turned into a message below.
    CatalogPanelKit::Read outcome = co_await std::move(reading);
    std::optional<Rows> reply = std::move(outcome.rows);
    const std::exception_ptr failure = outcome.failure;
    if (!self) {
        co_return false;
    }
    bool applied = false;
    // A reply for another article than the one shown now is dropped, failure or not.
    if (m_reference == reference) {
        if (reply) {
            m_kit->setRows(std::move(*reply));
            applied = true;
        } else {
            m_kit->setError(CatalogPanelKit::failureText(failure, QStringLiteral("Não foi possível carregar os preços.")));
        }
    }
    m_kit->setBusy(false);
    co_return applied;
}

// Opens the price editor, sends its result and checks it against the list read back. Without a row
// it creates a price, with one it updates it.
QCoro::Task<void> CatalogPricesPanel::edit(std::optional<Row> row)
{
    QPointer<CatalogPricesPanel> self(this);
    const EditPrice open = m_editPrice;
    // Kept for after the editor closes: its result is a plain row that does not tell a create from
    // a change.
    const bool isNew = !row.has_value();
    const Rows loaded = m_kit->rows();
    QCoro::Task<std::optional<Row>> editing = open(this, std::move(row), loaded);
    const std::optional<Row> result = co_await std::move(editing);
    // An editor closed without a result ends here: nothing is sent and operationEnded is not
    // emitted.
    if (!self || !result) {
        co_return;
    }
    const QString reference = m_reference;
    const CatalogPanelInputs::Request request = m_inputs.request;
    m_kit->setBusy(true);
    m_kit->clearError();
    Row fields{{QStringLiteral("Referencia"), reference}};
    for (const auto &[name, value] : *result) {
        fields.insert(name, value);
    }
    std::exception_ptr failure;
    try {
        // A missing request function is thrown as an error so that it takes the same path as a
        // failed write and the clerk sees a message.
        if (!request) {
            throw std::runtime_error("no request");
        }
        QCoro::Task<Rows> pending = request(isNew ? QStringLiteral("Catalog.Price.Create") : QStringLiteral("Catalog.Price.Update"),
                                            reference, fields);
        co_await std::move(pending);
    } catch (...) {
        // Only stored here; whether the panel still exists has to be tested before the kit is told
        // of the failure.
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    // After a failed write the list is not read again, so the rows already shown stay beside the
    // message.
    if (failure) {
        m_kit->setError(CatalogPanelKit::failureText(failure, QStringLiteral("Não foi possível gravar o preço.")));
        m_kit->setBusy(false);
        Q_EMIT operationEnded();
        co_return;
    }
    const bool read = co_await refresh();
    if (!self) {
        co_return;
    }
    // When the read gave nothing there is no list to compare with, and an error set by refresh()
    // stays on screen.
    if (read) {
        // A new price is confirmed by its key being listed. For a change that is not enough, since
        // the key may have been there before, so price and discount are compared too: with 12
        // typed and 10 still listed, the change is reported as unconfirmed.
        const QString wanted = CatalogPriceRules::key(*result);
        const Rows rows = m_kit->rows();
        const auto found = std::find_if(rows.cbegin(), rows.cend(),
                                        [&wanted](const Row &listed) { return CatalogPriceRules::key(listed) == wanted; });
        if (found == rows.cend()) {
            m_kit->setError(QStringLiteral("A gravação não foi confirmada pelo servidor."));
        } else if (!isNew
                   && !(CatalogPriceRules::sameAmount(result->value(QStringLiteral("Preco_Venda")),
                                                      found->value(QStringLiteral("Preco_Venda")))
                        && CatalogPriceRules::sameAmount(result->value(QStringLiteral("Desconto")),
                                                         found->value(QStringLiteral("Desconto"))))) {
            m_kit->setError(QStringLiteral("A alteração não foi confirmada pelo servidor."));
        }
    }
    m_kit->setBusy(false);
    Q_EMIT operationEnded();
}

// Asks first, then deletes the price and checks that its key has left the list. The row is taken
// by value because it is used again after several waits.
QCoro::Task<void> CatalogPricesPanel::remove(Row row)
{
    QPointer<CatalogPricesPanel> self(this);
    QCoro::Task<bool> asking = m_kit->confirm(QStringLiteral("Eliminar preço"), QStringLiteral("Eliminar este preço?"));
    const bool yes = co_await std::move(asking);
    if (!self || !yes) {
        co_return;
    }
    const QString reference = m_reference;
    const CatalogPanelInputs::Request request = m_inputs.request;
    m_kit->setBusy(true);
    m_kit->clearError();
    // The delete identifies the price by article, type, start and date; its amounts are not sent.
    const Row fields{{QStringLiteral("Referencia"), reference},
                     {QStringLiteral("Tipo"), CatalogPriceRules::cell(row, QStringLiteral("Tipo"))},
                     {QStringLiteral("Inicio"), CatalogPriceRules::cell(row, QStringLiteral("Inicio"))},
                     {QStringLiteral("Data"), CatalogPriceRules::cell(row, QStringLiteral("Data"))}};
    std::exception_ptr failure;
    try {
        if (!request) {
            throw std::runtime_error("no request");
        }
        QCoro::Task<Rows> pending = request(QStringLiteral("Catalog.Price.Delete"), reference, fields);
        co_await std::move(pending);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (failure) {
        m_kit->setError(CatalogPanelKit::failureText(failure, QStringLiteral("Não foi possível eliminar o preço.")));
        m_kit->setBusy(false);
        Q_EMIT operationEnded();
        co_return;
    }
    const bool read = co_await refresh();
    if (!self) {
        co_return;
    }
    // The reverse of the check in edit(): here finding the key is the failure. Without a fresh
    // list nothing is concluded.
    if (read) {
        const QString gone = CatalogPriceRules::key(row);
        for (const Row &listed : m_kit->rows()) {
            if (CatalogPriceRules::key(listed) == gone) {
                m_kit->setError(QStringLiteral("A eliminação não foi confirmada pelo servidor."));
                break;
            }
        }
    }
    m_kit->setBusy(false);
    Q_EMIT operationEnded();
}
