/*
 * Shows the industrialisation lines of one article and runs their creation, change and removal.
 * setInputs chooses the article and starts a read when it differs from the last one; the kit holds
 * the rows and reports the buttons, which lead to edit and remove. Both build a checked write
 * carrying refresh and a test on the rows, so that the outcome is judged by the list and not by
 * the reply alone. Coroutines that go on after a wait hold a QPointer, since the panel may be gone
 * by then. operationEnded follows a read started by setInputs, a refused duplicate and a finished
 * write, whether or not it succeeded.
 */
#include "office/catalogue/panels/catalog_industry_panel.h"

#include "core/numbers/office_number.h"
#include "office/catalogue/panels/catalog_industry_editor.h"
#include "office/catalogue/panels/catalog_industry_rules.h"
#include "office/catalogue/panels/catalog_link_rules.h"
#include "office/catalogue/panels/catalog_panel_kit.h"
#include "platform/ui/task_runner.h"

#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// The name is captured by value because the column keeps the lambda after this function has
// returned.
CatalogPanelColumn catalogIndustryCell(const QString &title, const QString &name)
{
    return {title, [name](const Row &row) { return CatalogLinkRules::cell(row, name); }};
}

CatalogPanelColumn catalogIndustryNumber(const QString &title, const QString &name)
{
    return {title, [name](const Row &row) { return OfficeNumber::industryNumber(CatalogLinkRules::cell(row, name), name); }};
}

// An exact, case-sensitive comparison. It serves both the duplicate check before a create and the
// confirmation after each write.
bool catalogIndustryListed(const Rows &rows, const QString &article)
{
    return std::any_of(rows.cbegin(), rows.cend(),
                       [&](const Row &row) { return CatalogIndustryRules::article(row) == article; });
}
} // namespace

// Stays blank until setInputs brings a reference. The line editor is held as a callable so that
// setEditLine can replace the dialog.
CatalogIndustryPanel::CatalogIndustryPanel(int tab, QWidget *parent)
    : CatalogPanel(tab, parent)
    , m_editLine(&editCatalogIndustry)
{
    setObjectName(QStringLiteral("catalogIndustryPanel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_kit = new CatalogPanelKit(QStringLiteral("Grave primeiro a ficha do artigo para definir a industrialização."),
                                QStringLiteral("Nenhum registo encontrado"), this);
    column->addWidget(m_kit);
    m_kit->setBlank(true);
    // The flag reads as the editor writes it ("true"), not only as "1".
    const CatalogPanelColumn fixed{QStringLiteral("Fixo?"), [](const Row &row) {
                                       return CatalogIndustryRules::isFixed(row.value(QStringLiteral("Fixo")))
                                                  ? QStringLiteral("Sim")
                                                  : QStringLiteral("Não");
                                   }};
    m_kit->setColumns({catalogIndustryCell(QStringLiteral("Referência"), QStringLiteral("Referencia_Industria")),
                       catalogIndustryCell(QStringLiteral("Descrição"), QStringLiteral("Descricao")),
                       catalogIndustryNumber(QStringLiteral("Qtd."), QStringLiteral("Quantidade")),
                       catalogIndustryNumber(QStringLiteral("Factor"), QStringLiteral("Factor")),
                       catalogIndustryNumber(QStringLiteral("Largura"), QStringLiteral("Largura")),
                       catalogIndustryNumber(QStringLiteral("Altura"), QStringLiteral("Altura")),
                       catalogIndustryNumber(QStringLiteral("Custo"), QStringLiteral("Preco_Custo")),
                       catalogIndustryNumber(QStringLiteral("Resto"), QStringLiteral("Resto")), fixed,
                       catalogIndustryNumber(QStringLiteral("Subtotal"), QStringLiteral("subtotal"))},
                      {QStringLiteral("Alterar"), QStringLiteral("Eliminar")});
    m_kit->setFilter(&CatalogIndustryRules::passes);
    connect(m_kit, &CatalogPanelKit::newRequested, this, [this] { TaskRunner::run(this, edit(std::nullopt)); });
    // The index follows the order of the labels given to setColumns: 0 is "Alterar", 1 is
    // "Eliminar".
    connect(m_kit, &CatalogPanelKit::rowButtonClicked, this, [this](const Row &row, int button) {
        if (button == 0) {
            TaskRunner::run(this, edit(row));
        } else {
            TaskRunner::run(this, remove(row));
        }
    });
}

// New inputs are stored even when the reference is unchanged, so later requests use the latest
// ones, but the list is read again only for another reference.
void CatalogIndustryPanel::setInputs(CatalogPanelInputs inputs)
{
    // Copied before the move below, which leaves `inputs` unfit to read.
    const QString reference = inputs.reference;
    m_inputs = std::move(inputs);
    // m_reference starts empty, so without m_started a first call with an empty reference would
    // look like no change.
    const bool changed = !m_started || reference != m_reference;
    m_started = true;
    m_kit->setBlank(reference.trimmed().isEmpty());
    if (!changed) {
        return;
    }
    // Must be set before the read starts, because refresh takes its reference from here.
    m_reference = reference;
    // Clears the former article's lines at once, so they do not stand under the new one while the
    // read is running.
    m_kit->setRows(Rows());
    if (!reference.trimmed().isEmpty()) {
        // The pointer is passed as a parameter, not captured: parameters live in the coroutine's
        // frame, while this temporary lambda is gone once the statement ends.
        TaskRunner::run(this, [](QPointer<CatalogIndustryPanel> self) -> QCoro::Task<void> {
            co_await self->refresh();
            if (self) {
                Q_EMIT self->operationEnded();
            }
        }(QPointer<CatalogIndustryPanel>(this)));
    }
}

// A blank reference gives false without sending a request.
QCoro::Task<bool> CatalogIndustryPanel::refresh()
{
    const QString reference = m_reference;
    if (reference.trimmed().isEmpty()) {
        co_return false;
    }
    // The reference is fixed when the read starts. If the panel moves from "A" to "B" meanwhile,
    // the lambda for "A" turns false and marks that reply as out of date.
    CatalogPanelKit::RowsRead read{m_inputs.request,
                                   QStringLiteral("Catalog.Industry.Query"),
                                   reference,
                                   QStringLiteral("Não foi possível carregar a industrialização."),
                                   [this, reference] { return m_reference == reference; },
                                   true};
    co_return co_await m_kit->runRowsRead(std::move(read));
}

// Serves new and changed lines alike; an empty `line` means a new one. A cancelled editor ends it
// without a write or a signal.
QCoro::Task<void> CatalogIndustryPanel::edit(std::optional<Row> line)
{
    QPointer<CatalogIndustryPanel> self(this);
    // A local copy keeps the callable alive during the wait, even if setEditLine replaces the
    // member; a lambda coroutine with captures needs its closure that long.
    const EditLine open = m_editLine;
    // Worked out before `line` is moved into the editor.
    const bool isNew = !line.has_value();
    QCoro::Task<std::optional<Row>> editing = open(this, std::move(line), m_inputs.articleSearch);
    const std::optional<Row> result = co_await std::move(editing);
    if (!self || !result) {
        co_return;
    }
    const QString article = result->value(QStringLiteral("Referencia_Industria"));
    // Every loaded line counts, also those on other pages or hidden by the filter.
    if (isNew && catalogIndustryListed(m_kit->rows(), article)) {
        m_kit->setError(QStringLiteral("O artigo já existe na industrialização."));
        Q_EMIT operationEnded();
        co_return;
    }
    // The editor's result does not name the article that owns the line, so that reference is added
    // here.
    Row fields{{QStringLiteral("Referencia"), m_reference}};
    for (const auto &[name, value] : *result) {
        fields.insert(name, value);
    }
    CatalogPanelKit::CheckedWrite write{
        m_inputs.request,
        isNew ? QStringLiteral("Catalog.Industry.Create") : QStringLiteral("Catalog.Industry.Update"),
        m_reference,
        std::move(fields),
        QStringLiteral("Não foi possível gravar a industrialização."),
        [this] { return refresh(); },
        [article](const Rows &rows) {
            // The test looks only for the article's presence; the numbers sent are not compared
            // with those read back.
            return CatalogPanelKit::unconfirmedUnless(catalogIndustryListed(rows, article),
                                                      QStringLiteral("A operação não foi confirmada pelo servidor."));
        }};
    QCoro::Task<bool> writing = m_kit->runCheckedWrite(std::move(write));
    co_await std::move(writing);
    if (self) {
        Q_EMIT operationEnded();
    }
}

// Asks first, then deletes. A refusal ends it without a request or a signal.
QCoro::Task<void> CatalogIndustryPanel::remove(Row line)
{
    QPointer<CatalogIndustryPanel> self(this);
    QCoro::Task<bool> asking = m_kit->confirm(QStringLiteral("Eliminar industrialização"),
                                              QStringLiteral("Eliminar o artigo «")
                                                  + CatalogLinkRules::cell(line, QStringLiteral("Descricao"))
                                                  + QStringLiteral("» desta industrialização?"));
    const bool yes = co_await std::move(asking);
    if (!self || !yes) {
        co_return;
    }
    const QString article = CatalogIndustryRules::article(line);
    CatalogPanelKit::CheckedWrite write{
        m_inputs.request,
        QStringLiteral("Catalog.Industry.Delete"),
        m_reference,
        Row{{QStringLiteral("Referencia"), m_reference},
            {QStringLiteral("Referencia_Industria"), article},
            {QStringLiteral("Data"), CatalogLinkRules::cell(line, QStringLiteral("Data"))}},
        QStringLiteral("Não foi possível eliminar o artigo."),
        [this] { return refresh(); },
        [article](const Rows &rows) {
            // The reverse of the test in edit: the article must be absent. This counts on one line
            // per article, which the duplicate check keeps for lines created here.
            return CatalogPanelKit::unconfirmedUnless(!catalogIndustryListed(rows, article),
                                                      QStringLiteral("A eliminação não foi confirmada pelo servidor."));
        }};
    QCoro::Task<bool> writing = m_kit->runCheckedWrite(std::move(write));
    co_await std::move(writing);
    if (self) {
        Q_EMIT operationEnded();
    }
}
