/*
 * Shows an article's components or its compatible articles in one kit, and creates, changes and
 * deletes those links. setInputs picks the article and the kind, and refresh reads the matching
 * list. edit and remove wait for the user, build a write with its own confirmation test and pass
 * refresh as the reread. m_kind steers columns, buttons, request names and the target field, so
 * coroutines take a copy at their start and, after the user has answered, drop the work if the
 * kind has changed since.
 */
#include "office/catalogue/panels/catalog_links_panel.h"

#include "core/numbers/office_number.h"
#include "office/catalogue/panels/catalog_link_editor.h"
#include "office/catalogue/panels/catalog_panel_kit.h"
#include "platform/ui/task_runner.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// `name` is captured by value because the kit calls the lambda long after this function has
// returned.
CatalogPanelColumn catalogLinkCell(const QString &title, const QString &name)
{
    return {title, [name](const Row &row) { return CatalogLinkRules::cell(row, name); }};
}

// The field name also selects the decimals, so Quantidade is formatted with 5 and Preco_Venda with
// 2.
CatalogPanelColumn catalogLinkNumber(const QString &title, const QString &name)
{
    return {title, [name](const Row &row) {
                return OfficeNumber::panelNumber(CatalogLinkRules::cell(row, name), CatalogLinkRules::decimals(name));
            }};
}

CatalogPanelColumn catalogLinkFlag(const QString &title, const QString &name)
{
    return {title, [name](const Row &row) {
                return CatalogLinkRules::isTrue(row.value(name)) ? QStringLiteral("Sim") : QStringLiteral("Não");
            }};
}
} // namespace

CatalogLinksPanel::CatalogLinksPanel(int tab, CatalogLinkKind kind, QWidget *parent)
    : CatalogPanel(tab, parent)
    , m_kind(kind)
    , m_editLink(&editCatalogLink)
{
    // The tab is part of the object name, so panels on different tabs can be told apart: tab 3
    // gives "catalogLinksPanel3".
    setObjectName(QStringLiteral("catalogLinksPanel%1").arg(tab));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_kit = new CatalogPanelKit(QStringLiteral("Grave primeiro a ficha do artigo."), QString(), this);
    column->addWidget(m_kit);
    m_kit->setBlank(true);
    connect(m_kit, &CatalogPanelKit::newRequested, this, [this] { TaskRunner::run(this, edit(std::nullopt)); });
    connect(m_kit, &CatalogPanelKit::rowButtonClicked, this, [this](const Row &row, int button) {
        // Button 0 means "Alterar" for a component but "Eliminar" for a compatible link, so the
        // index alone does not tell the action. Testing it without the kind would open the editor
        // on a deletion.
        if (m_kind == CatalogLinkKind::component && button == 0) {
            TaskRunner::run(this, edit(row));
        } else {
            TaskRunner::run(this, remove(row));
        }
    });
    // Comes last because applyKind works on m_kit.
    applyKind();
}

// Sets everything in the kit that depends on the kind. It runs again when the kind changes, so
// whatever one kind sets must be set for the other too, or the former value would remain.
void CatalogLinksPanel::applyKind()
{
    const CatalogLinkKind kind = m_kind;
    const QString key = CatalogLinkRules::targetKey(kind);
    QList<CatalogPanelColumn> columns{catalogLinkCell(QStringLiteral("Referência"), key),
                                      catalogLinkCell(QStringLiteral("Descrição"), QStringLiteral("Descricao"))};
    QStringList buttons;
    if (kind == CatalogLinkKind::component) {
        columns << catalogLinkNumber(QStringLiteral("Qtd."), QStringLiteral("Quantidade"))
                << catalogLinkNumber(QStringLiteral("Factor"), QStringLiteral("Factor"))
                << catalogLinkNumber(QStringLiteral("Largura"), QStringLiteral("Largura"))
                << catalogLinkNumber(QStringLiteral("Altura"), QStringLiteral("Altura"))
                << catalogLinkNumber(QStringLiteral("Preço"), QStringLiteral("Preco_Venda"))
                << catalogLinkNumber(QStringLiteral("Resto"), QStringLiteral("Resto"))
                << catalogLinkFlag(QStringLiteral("Show?"), QStringLiteral("Apresenta"))
                << catalogLinkFlag(QStringLiteral("Fixo?"), QStringLiteral("Fixo"));
        buttons << QStringLiteral("Alterar") << QStringLiteral("Eliminar");
    } else {
        columns << catalogLinkCell(QStringLiteral("Observações"), QStringLiteral("Observacoes"));
        buttons << QStringLiteral("Eliminar");
    }
    m_kit->setColumns(std::move(columns), std::move(buttons));
    // The filter captures the local copy of the kind, not the panel, and is replaced at the next
    // applyKind.
    m_kit->setFilter([kind](const Row &row, const QString &filter) { return CatalogLinkRules::passes(kind, row, filter); });
    m_kit->emptyLabel()->setText(QStringLiteral("Nenhum ") + CatalogLinkRules::title(kind) + QStringLiteral(" encontrado"));
}

// The reference is trimmed before it is compared, so added blanks do not cause a reload. Inputs
// are stored even when nothing changed, which keeps the request and article search functions
// current for later operations.
void CatalogLinksPanel::setInputs(CatalogPanelInputs inputs)
{
    const QString reference = inputs.reference.trimmed();
    // An unknown or empty kind name keeps the present kind.
    const CatalogLinkKind kind = CatalogLinkRules::kindOf(inputs.kind).value_or(m_kind);
    m_inputs = std::move(inputs);
    // m_started makes the first call load even if reference and kind equal the initial members.
    const bool changed = !m_started || reference != m_reference || kind != m_kind;
    m_started = true;
    m_kit->setBlank(reference.isEmpty());
    if (!changed) {
        return;
    }
    if (kind != m_kind) {
        // m_kind must change before applyKind and refresh, which both read it.
        m_kind = kind;
        applyKind();
    }
    m_reference = reference;
    // Empties the list at once, as the old rows belong to another article or to the other kind.
    m_kit->setRows(Rows());
    if (!reference.isEmpty()) {
        // The pointer is a parameter, not a capture, so it lives in the coroutine's frame after
        // the temporary lambda is gone. It is tested again because the panel may be destroyed
        // during the read.
        TaskRunner::run(this, [](QPointer<CatalogLinksPanel> self) -> QCoro::Task<void> {
            co_await self->refresh();
            if (self) {
                Q_EMIT self->operationEnded();
            }
        }(QPointer<CatalogLinksPanel>(this)));
    }
}

// Returns false without a request when there is no reference. Otherwise the copies taken here go
// into the read's last function, which compares them with the members to tell whether the reply is
// still wanted.
QCoro::Task<bool> CatalogLinksPanel::refresh()
{
    const QString reference = m_reference;
    const CatalogLinkKind kind = m_kind;
    if (reference.isEmpty()) {
        co_return false;
    }
    // A reply for another article or the other list is dropped.
    CatalogPanelKit::RowsRead read{m_inputs.request,
                                   CatalogLinkRules::action(kind, QStringLiteral(".Query")),
                                   reference,
                                   QStringLiteral("Não foi possível carregar a lista de ") + CatalogLinkRules::title(kind)
                                       + u'.',
                                   [this, reference, kind] { return m_reference == reference && m_kind == kind; }};
    co_return co_await m_kit->runRowsRead(std::move(read));
}

// No row means a new link, a row means a change. Closing the editor without a result ends without
// operationEnded; a duplicate and a finished write emit it.
QCoro::Task<void> CatalogLinksPanel::edit(std::optional<Row> row)
{
    QPointer<CatalogLinksPanel> self(this);
    // The local copy keeps the function and its captures alive during the wait, even if m_editLink
    // is replaced.
    const EditLink open = m_editLink;
    const CatalogLinkKind kind = m_kind;
    // Noted before the row is moved into the editor call, because it is needed again for the
    // duplicate test and the request name.
    const bool isNew = !row.has_value();
    QCoro::Task<std::optional<Row>> editing = open(this, kind, std::move(row), m_reference, m_inputs.articleSearch);
    const std::optional<Row> result = co_await std::move(editing);
    if (!self || !result || kind != m_kind) {
        co_return;
    }
    const QString target = CatalogLinkRules::target(kind, *result);
    // An update skips this test: its own row is in the list, so an unchanged target would be
    // refused as a duplicate.
    if (isNew) {
        for (const Row &listed : m_kit->rows()) {
            if (CatalogLinkRules::target(kind, listed) == target) {
                m_kit->setError(QStringLiteral("Este artigo já está associado."));
                Q_EMIT operationEnded();
                co_return;
            }
        }
    }
    // Referencia goes first and the editor's fields follow in the order result gave them.
    Row fields{{QStringLiteral("Referencia"), m_reference}};
    for (const auto &[name, value] : *result) {
        fields.insert(name, value);
    }
    CatalogPanelKit::CheckedWrite write{
        m_inputs.request,
        CatalogLinkRules::action(kind, isNew ? QStringLiteral(".Create") : QStringLiteral(".Update")),
        m_reference,
        std::move(fields),
        QStringLiteral("Não foi possível gravar o ") + CatalogLinkRules::title(kind) + u'.',
        [this] { return refresh(); },
        [kind, target](const Rows &rows) {
            // The write is confirmed by finding the target in the rows read back, for ".Create"
            // and ".Update" alike.
            const bool listed = std::any_of(rows.cbegin(), rows.cend(), [&](const Row &each) {
                return CatalogLinkRules::target(kind, each) == target;
            });
            return CatalogPanelKit::unconfirmedUnless(listed, QStringLiteral("A gravação não foi confirmada pelo servidor."));
        }};
    QCoro::Task<bool> writing = m_kit->runCheckedWrite(std::move(write));
    co_await std::move(writing);
    if (self) {
        Q_EMIT operationEnded();
    }
}

// Takes the row by value so that it lasts through the question. Answering no ends without a
// request and without operationEnded.
QCoro::Task<void> CatalogLinksPanel::remove(Row row)
{
    QPointer<CatalogLinksPanel> self(this);
    const CatalogLinkKind kind = m_kind;
    const QString word = CatalogLinkRules::title(kind);
    QCoro::Task<bool> asking = m_kit->confirm(QStringLiteral("Eliminar ") + word,
                                              QStringLiteral("Eliminar «") + CatalogLinkRules::cell(row, QStringLiteral("Descricao"))
                                                  + QStringLiteral("»?"));
    const bool yes = co_await std::move(asking);
    if (!self || !yes || kind != m_kind) {
        co_return;
    }
    const QString target = CatalogLinkRules::target(kind, row);
    // The link is named by article and target, with the Data of the listed row alongside.
    // Confirmation is the reverse of that in edit: the target must be absent from the rows read
    // back.
    CatalogPanelKit::CheckedWrite write{
        m_inputs.request,
        CatalogLinkRules::action(kind, QStringLiteral(".Delete")),
        m_reference,
        Row{{QStringLiteral("Referencia"), m_reference},
            {CatalogLinkRules::targetKey(kind), target},
            {QStringLiteral("Data"), CatalogLinkRules::cell(row, QStringLiteral("Data"))}},
        QStringLiteral("Não foi possível eliminar o ") + word + u'.',
        [this] { return refresh(); },
        [kind, target](const Rows &rows) {
            const bool listed = std::any_of(rows.cbegin(), rows.cend(), [&](const Row &each) {
                return CatalogLinkRules::target(kind, each) == target;
            });
            return CatalogPanelKit::unconfirmedUnless(!listed, QStringLiteral("A eliminação não foi confirmada pelo servidor."));
        }};
    QCoro::Task<bool> writing = m_kit->runCheckedWrite(std::move(write));
    co_await std::move(writing);
    if (self) {
        Q_EMIT operationEnded();
    }
}
