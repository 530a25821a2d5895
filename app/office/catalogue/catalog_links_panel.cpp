/*
 * Shows the articles linked to one catalogue article as a list, and lets the user add, change and
 * delete those links. setInputs() takes the article and the kind of link, applyKind() fits the
 * columns and buttons to that kind, and refresh() fills the list. edit() and remove() each ask the
 * user, send the write, read the list again and compare it with what was written. They are
 * coroutines on shared members, so each checks after a wait that the panel still exists, and most
 * also that m_kind or m_reference has not moved on.
 */
#include "office/catalogue/catalog_links_panel.h"

#include "core/numbers/office_number.h"
#include "office/catalogue/catalog_link_editor.h"
#include "office/catalogue/catalog_panel_kit.h"
#include "platform/ui/task_runner.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>

namespace {
CatalogPanelColumn catalogLinkCell(const QString &title, const QString &name)
{
    // The name is captured by value because the column keeps this function long after the helper
    // has returned.
    return {title, [name](const Row &row) { return CatalogLinkRules::cell(row, name); }};
}

// A number column takes its decimals from the rules for that field name, so two number columns may
// show different precision.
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

// Builds the panel blank and without an article; nothing is read until setInputs() brings a
// reference. m_editLink starts as editCatalogLink, and edit() calls whatever that member holds.
CatalogLinksPanel::CatalogLinksPanel(int tab, CatalogLinkKind kind, QWidget *parent)
    : CatalogPanel(tab, parent)
    , m_kind(kind)
    , m_editLink(&editCatalogLink)
{
    setObjectName(QStringLiteral("catalogLinksPanel%1").arg(tab));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_kit = new CatalogPanelKit(QStringLiteral("Grave primeiro a ficha do artigo."), QString(), this);
    column->addWidget(m_kit);
    m_kit->setBlank(true);
    connect(m_kit, &CatalogPanelKit::newRequested, this, [this] { TaskRunner::run(this, edit(std::nullopt)); });
    connect(m_kit, &CatalogPanelKit::rowButtonClicked, this, [this](const Row &row, int button) {
        // Button numbers follow the order set in applyKind(). A component has Alterar as 0 and
        // Eliminar as 1; any other kind has Eliminar alone as 0, so there button 0 deletes. A
        // change to the button order there must be matched here.
        if (m_kind == CatalogLinkKind::component && button == 0) {
            TaskRunner::run(this, edit(row));
        } else {
            TaskRunner::run(this, remove(row));
        }
    });
    applyKind();
}

// Sets up columns, buttons, filter and empty text for m_kind. It must run again after each change
// of m_kind, since nothing here follows the member by itself.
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
    // The filter holds its own copy of the kind, so it goes on judging by the old kind until
    // applyKind() replaces it.
    m_kit->setFilter([kind](const Row &row, const QString &filter) { return CatalogLinkRules::passes(kind, row, filter); });
    m_kit->emptyLabel()->setText(QStringLiteral("Nenhum ") + CatalogLinkRules::title(kind) + QStringLiteral(" encontrado"));
}

// Takes new inputs and reads the list only if the trimmed reference or the kind differs from the
// current one, or on the first call. " A1 " after "A1" therefore keeps the rows already listed.
void CatalogLinksPanel::setInputs(CatalogPanelInputs inputs)
{
    // Reference and kind are taken out before inputs is moved into m_inputs below.
    const QString reference = inputs.reference.trimmed();
    // A kind the rules do not know leaves the current one in place.
    const CatalogLinkKind kind = CatalogLinkRules::kindOf(inputs.kind).value_or(m_kind);
    // Stored even when nothing else changed, so later reads and writes use the latest request and
    // article search.
    m_inputs = std::move(inputs);
    // m_started lets the first call through even when it brings an empty reference and the kind
    // the panel was built with, which would otherwise count as no change.
    const bool changed = !m_started || reference != m_reference || kind != m_kind;
    m_started = true;
    m_kit->setBlank(reference.isEmpty());
    if (!changed) {
        return;
    }
    if (kind != m_kind) {
        m_kind = kind;
        applyKind();
    }
    // Must be set before the read starts, because refresh() takes the article from this member.
    m_reference = reference;
    // The former article's rows go at once, so they do not stand under the new reference while its
    // own are being read.
    m_kit->setRows(Rows());
    if (!reference.isEmpty()) {
        // The pointer is passed as an argument, not captured: a coroutine copies its parameters
        // into its own frame, while the captures of this temporary lambda are gone once the
        // statement ends.
        TaskRunner::run(this, [](QPointer<CatalogLinksPanel> self) -> QCoro::Task<void> {
            co_await self->refresh();
            if (self) {
                Q_EMIT self->operationEnded();
            }
        }(QPointer<CatalogLinksPanel>(this)));
    }
}

// Reads the links of the current article and answers true only when that reply was put in the
// list. False covers an empty reference, a destroyed panel, a failed read and a reply that came
// too late, so callers can draw no conclusion from the rows then.
QCoro::Task<bool> CatalogLinksPanel::refresh()
{
    // Copies of what was asked for; the members may change during the wait and are compared with
    // these afterwards.
    const QString reference = m_reference;
    const CatalogLinkKind kind = m_kind;
    if (reference.isEmpty()) {
        co_return false;
    }
    QPointer<CatalogLinksPanel> self(this);
    const CatalogPanelInputs::Request request = m_inputs.request;
    m_kit->setBusy(true);
    m_kit->clearError();
    QCoro::Task<CatalogPanelKit::Read> reading =
        CatalogPanelKit::readRows(request, CatalogLinkRules::action(kind, QStringLiteral(".Query")), reference, Row{{QStringLiteral("Referencia"), reference}});
    CatalogPanelKit::Read outcome = co_await std::move(reading);
    std::optional<Rows> reply = std::move(outcome.rows);
    const std::exception_ptr failure = outcome.failure;
    // The panel may be destroyed during the wait, so no member is touched before this test.
    if (!self) {
        co_return false;
    }
    bool applied = false;
    // A reply for another article or the other list is dropped, failure or not.
    if (m_reference == reference && m_kind == kind) {
        if (reply) {
            m_kit->setRows(std::move(*reply));
            applied = true;
        } else {
            m_kit->setError(CatalogPanelKit::failureText(
                failure, QStringLiteral("Não foi possível carregar a lista de ") + CatalogLinkRules::title(kind) + u'.'));
        }
    }
    m_kit->setBusy(false);
    co_return applied;
}

// Opens the link editor for a new link (no row) or an existing one, then saves the result.
// Cancelling, or a switch of kind while the editor is open, ends it without a write and without
// operationEnded; a duplicate, a failed write and a finished save all emit it.
QCoro::Task<void> CatalogLinksPanel::edit(std::optional<Row> row)
{
    QPointer<CatalogLinksPanel> self(this);
    const EditLink open = m_editLink;
    const CatalogLinkKind kind = m_kind;
    // Must be worked out before row is moved into the editor below.
    const bool isNew = !row.has_value();
    QCoro::Task<std::optional<Row>> editing = open(this, kind, std::move(row), m_reference, m_inputs.articleSearch);
    const std::optional<Row> result = co_await std::move(editing);
    if (!self || !result || kind != m_kind) {
        co_return;
    }
    const QString target = CatalogLinkRules::target(kind, *result);
    // A new link to an article already in the list is refused here, before anything is sent. A
    // change skips the test, since its own row is listed and would match.
    if (isNew) {
        for (const Row &listed : m_kit->rows()) {
            if (CatalogLinkRules::target(kind, listed) == target) {
                m_kit->setError(QStringLiteral("Este artigo já está associado."));
                Q_EMIT operationEnded();
                co_return;
            }
        }
    }
    const QString reference = m_reference;
    const CatalogPanelInputs::Request request = m_inputs.request;
    m_kit->setBusy(true);
    m_kit->clearError();
    // The owning article goes in along with the editor's fields; the result alone need not name
    // it.
    Row fields{{QStringLiteral("Referencia"), reference}};
    for (const auto &[name, value] : *result) {
        fields.insert(name, value);
    }
    const QString action = CatalogLinkRules::action(kind, isNew ? QStringLiteral(".Create") : QStringLiteral(".Update"));
    const QString fallback = QStringLiteral("Não foi possível gravar o ") + CatalogLinkRules::title(kind) + u'.';
    QCoro::Task<std::optional<QString>> sending = CatalogPanelKit::sendWrite(request, action, reference, fields, fallback);
    const std::optional<QString> failure = co_await std::move(sending);
    if (!self) {
        co_return;
    }
    if (failure) {
        m_kit->setError(*failure);
        m_kit->setBusy(false);
        Q_EMIT operationEnded();
        co_return;
    }
    // The list is read again even though the write reported no failure, because the test below
    // needs the server's rows and not those from before the save.
    const bool read = co_await refresh();
    if (!self) {
        co_return;
    }
    // After a failed or dropped read the rows prove nothing about the save, so whatever refresh()
    // showed is left standing.
    if (read) {
        const Rows rows = m_kit->rows();
        // The save counts as confirmed when some listed row has the saved target; the other fields
        // are not compared.
        const bool listed = std::any_of(rows.cbegin(), rows.cend(),
                                        [&](const Row &each) { return CatalogLinkRules::target(kind, each) == target; });
        if (!listed) {
            m_kit->setError(QStringLiteral("A gravação não foi confirmada pelo servidor."));
        }
    }
    // refresh() ends the busy state itself except when it returns early for an empty reference, so
    // it is ended here as well.
    m_kit->setBusy(false);
    Q_EMIT operationEnded();
}

// Deletes one link after the user confirms it. The row is taken by value because it is needed
// again after the confirmation, when the caller's row may be gone.
QCoro::Task<void> CatalogLinksPanel::remove(Row row)
{
    QPointer<CatalogLinksPanel> self(this);
    const CatalogLinkKind kind = m_kind;
    const QString word = CatalogLinkRules::title(kind);
    QCoro::Task<bool> asking = m_kit->confirm(QStringLiteral("Eliminar ") + word,
                                              QStringLiteral("Eliminar «") + CatalogLinkRules::cell(row, QStringLiteral("Descricao"))
                                                  + QStringLiteral("»?"));
    const bool yes = co_await std::move(asking);
    // The kind must still be the one confirmed: it decides both the action name and the key the
    // target is sent under.
    if (!self || !yes || kind != m_kind) {
        co_return;
    }
    const QString reference = m_reference;
    const CatalogPanelInputs::Request request = m_inputs.request;
    const QString target = CatalogLinkRules::target(kind, row);
    m_kit->setBusy(true);
    m_kit->clearError();
    // A delete sends just the owning article, the target and the row's Data value, not the whole
    // row.
    const Row fields{{QStringLiteral("Referencia"), reference},
                     {CatalogLinkRules::targetKey(kind), target},
                     {QStringLiteral("Data"), CatalogLinkRules::cell(row, QStringLiteral("Data"))}};
    const QString fallback = QStringLiteral("Não foi possível eliminar o ") + word + u'.';
    QCoro::Task<std::optional<QString>> sending = CatalogPanelKit::sendWrite(
        request, CatalogLinkRules::action(kind, QStringLiteral(".Delete")), reference, fields, fallback);
    const std::optional<QString> failure = co_await std::move(sending);
    if (!self) {
        co_return;
    }
    if (failure) {
        m_kit->setError(*failure);
        m_kit->setBusy(false);
        Q_EMIT operationEnded();
        co_return;
    }
    const bool read = co_await refresh();
    if (!self) {
        co_return;
    }
    // The reverse of the test in edit(): here a target still listed after the new read means the
    // deletion did not take hold.
    if (read) {
        for (const Row &listed : m_kit->rows()) {
            if (CatalogLinkRules::target(kind, listed) == target) {
                m_kit->setError(QStringLiteral("A eliminação não foi confirmada pelo servidor."));
                break;
            }
        }
    }
    m_kit->setBusy(false);
    Q_EMIT operationEnded();
}
