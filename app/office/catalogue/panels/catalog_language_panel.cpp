/*
 * Lists one article's translations, adds or deletes them, and rereads the list after a write to
 * see whether it took. setInputs starts a load when the reference changes; load fetches the rows
 * and, if asked, the language options, which both name the rows and decide whether a new
 * translation may be started. create and remove are coroutines run from the kit's signals: they
 * ask the user, build a checked write and hand it load(false) as the reread. The panel may be
 * destroyed during a wait, so a QPointer is tested before members are touched again.
 */
#include "office/catalogue/panels/catalog_language_panel.h"

#include "office/catalogue/panels/catalog_language_editor.h"
#include "office/catalogue/panels/catalog_link_rules.h"
#include "office/catalogue/panels/catalog_panel_kit.h"
#include "platform/ui/task_runner.h"

#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace {
// Trims through the shared rule, so a padded code such as "PT " in a row equals "PT".
QString catalogLanguageCell(const Row &row, const char *name)
{
    return CatalogLinkRules::cell(row, QString::fromLatin1(name));
}

// Without an entity, a row for any entity counts; with one, both language and entity must match.
// Codes compare case-sensitively, and `code` itself is not trimmed here.
bool catalogLanguageListed(const Rows &rows, const QString &code, const std::optional<QString> &entity = std::nullopt)
{
    return std::any_of(rows.cbegin(), rows.cend(), [&](const Row &row) {
        return catalogLanguageCell(row, "Codigo_Lingua") == code && (!entity || catalogLanguageCell(row, "Entidade") == *entity);
    });
}
} // namespace

CatalogLanguagePanel::CatalogLanguagePanel(int tab, QWidget *parent)
    : CatalogPanel(tab, parent)
    , m_editLanguage(&editCatalogLanguage)
{
    setObjectName(QStringLiteral("catalogLanguagePanel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_kit = new CatalogPanelKit(QStringLiteral("Grave primeiro a ficha do artigo."),
                                QStringLiteral("Nenhuma tradução encontrada"), this);
    column->addWidget(m_kit);
    // The kit stays blank until setInputs brings a reference, and "new" stays off until setOptions
    // receives at least one language.
    m_kit->setBlank(true);
    m_kit->setNewAllowed(false);
    // 1, true and sim, in any case, read as "Sim"; everything else, an empty value included, reads
    // as "Não".
    const auto flag = [](const Row &row) {
        const QString value = catalogLanguageCell(row, "Activo").toLower();
        return value == u"1" || value == u"true" || value == u"sim" ? QStringLiteral("Sim") : QStringLiteral("Não");
    };
    m_kit->setColumns({{QStringLiteral("Descrição"), [](const Row &row) { return catalogLanguageCell(row, "Descricao"); }},
                       {QStringLiteral("Língua"), [this](const Row &row) { return languageName(row); }},
                       {QStringLiteral("Entidade"),
                        [](const Row &row) {
                            return catalogLanguageCell(row, "Entidade") == u"%" ? QStringLiteral("Todas")
                                                                                 : QStringLiteral("Entidade específica");
                        }},
                       {QStringLiteral("Activo"), flag},
                       {QStringLiteral("Data"), [](const Row &row) { return catalogLanguageCell(row, "Data"); }}},
                      {QStringLiteral("Eliminar")});
    // The language's name is searched, not its code.
    m_kit->setFilter([this](const Row &row, const QString &filter) {
        const QString wanted = filter.toLower();
        return wanted.isEmpty() || catalogLanguageCell(row, "Descricao").toLower().contains(wanted)
               || languageName(row).toLower().contains(wanted);
    });
    connect(m_kit, &CatalogPanelKit::newRequested, this, [this] { TaskRunner::run(this, create()); });
    // The button index is ignored because "Eliminar" is the one button given to setColumns.
    connect(m_kit, &CatalogPanelKit::rowButtonClicked, this,
            [this](const Row &row, int) { TaskRunner::run(this, remove(row)); });
}

// Both codes are trimmed before comparing. The name is the option's own Descricao, not the row's,
// which holds the translated article text.
QString CatalogLanguagePanel::languageName(const Row &row) const
{
    const QString code = catalogLanguageCell(row, "Codigo_Lingua");
    for (const Row &option : m_options) {
        if (option.value(QStringLiteral("Codigo_Lingua")).trimmed() == code) {
            return catalogLanguageCell(option, "Descricao");
        }
    }
    return QStringLiteral("Língua indisponível");
}

void CatalogLanguagePanel::setOptions(Rows options)
{
    m_options = std::move(options);
    m_kit->setNewAllowed(!m_options.isEmpty());
}

// The new inputs are stored even when the reference is unchanged, so later requests use the latest
// request function while the listed rows stay as they are. The reference is copied out before the
// move.
void CatalogLanguagePanel::setInputs(CatalogPanelInputs inputs)
{
    const QString reference = inputs.reference;
    m_inputs = std::move(inputs);
    // m_started makes the first call count as a change, even when its reference is empty like the
    // initial m_reference.
    const bool changed = !m_started || reference != m_reference;
    m_started = true;
    m_kit->setBlank(reference.trimmed().isEmpty());
    if (!changed) {
        return;
    }
    m_reference = reference;
    // Clears the former article's rows at once, so they do not stand under the new reference while
    // the load is pending or after it fails.
    m_kit->setRows(Rows());
    if (!reference.trimmed().isEmpty()) {
        // The lambda captures nothing and takes the pointer as a parameter, which the coroutine
        // copies into its own frame; a capture would die with the temporary lambda at the end of
        // this statement.
        TaskRunner::run(this, [](QPointer<CatalogLanguagePanel> self) -> QCoro::Task<void> {
            co_await self->load(true);
            if (self) {
                Q_EMIT self->operationEnded();
            }
        }(QPointer<CatalogLanguagePanel>(this)));
    }
}

// Works for the reference held when it starts. A blank one sends nothing and returns false without
// touching the kit. With `options` false the languages already in m_options stay in use.
QCoro::Task<bool> CatalogLanguagePanel::load(bool options)
{
    const QString reference = m_reference;
    if (reference.trimmed().isEmpty()) {
        co_return false;
    }
    QPointer<CatalogLanguagePanel> self(this);
    // Copied because setInputs may replace m_inputs, or the panel may go, while a reply is
    // awaited.
    const CatalogPanelInputs::Request request = m_inputs.request;
    m_kit->setBusy(true);
    m_kit->clearError();
    std::optional<Rows> rows;
    std::optional<Rows> languages;
    std::exception_ptr failure;
    try {
        if (!request) {
            // Thrown inside the try, so a missing request function is reported the same way as a
            // failed call.
            throw std::runtime_error("no request");
        }
        QCoro::Task<Rows> query = request(QStringLiteral("Catalog.Language.Query"), reference,
                                          Row{{QStringLiteral("Referencia"), reference}});
        rows = co_await std::move(query);
        // The options go only after the query has answered.
        if (options && self) {
            QCoro::Task<Rows> asking = request(QStringLiteral("Catalog.Language.Options"), QString(), Row());
            languages = co_await std::move(asking);
        }
    } catch (...) {
        // Kept rather than reported here, because the panel must be known to exist before the kit
        // is touched.
        failure = std::current_exception();
    }
    if (!self) {
        co_return false;
    }
    bool applied = false;
    // Nothing of a half-answered read is applied, nor a reply for an article no longer shown.
    if (m_reference == reference) {
        // With `options` true both replies are needed: if the query answers but the languages
        // fail, the rows are left out too and the error is shown. With `options` false,
        // `languages` stays empty and the rows are enough.
        if (!failure && rows && (!options || languages)) {
            if (languages) {
                // The options go in before the rows because the "Língua" column looks its names up
                // in m_options.
                setOptions(std::move(*languages));
            }
            m_kit->setRows(std::move(*rows));
            applied = true;
        } else if (failure) {
            m_kit->setError(CatalogPanelKit::failureText(failure, QStringLiteral("Não foi possível carregar as línguas.")));
        }
    }
    m_kit->setBusy(false);
    co_return applied;
}

// Closing the editor without a result ends quietly, without operationEnded; an empty language
// list, a duplicate and a finished write all emit it.
QCoro::Task<void> CatalogLanguagePanel::create()
{
    if (m_options.isEmpty()) {
        m_kit->setError(QStringLiteral("A lista de línguas do servidor está vazia."));
        Q_EMIT operationEnded();
        co_return;
    }
    QPointer<CatalogLanguagePanel> self(this);
    // The local copy keeps the function and its captures alive while the editor is open, even if
    // setEditLanguage replaces the member.
    const EditLanguage open = m_editLanguage;
    QCoro::Task<std::optional<Row>> editing = open(this, m_options);
    const std::optional<Row> result = co_await std::move(editing);
    if (!self || !result) {
        co_return;
    }
    const QString code = result->value(QStringLiteral("Codigo_Lingua_"));
    // One translation per language, whatever entity it is for.
    if (catalogLanguageListed(m_kit->rows(), code)) {
        m_kit->setError(QStringLiteral("Já existe uma tradução nesta língua."));
        Q_EMIT operationEnded();
        co_return;
    }
    // The create request names no entity, so the check on the reread rows looks for the code under
    // any entity.
    CatalogPanelKit::CheckedWrite write{
        m_inputs.request,
        QStringLiteral("Catalog.Language.Create"),
        m_reference,
        Row{{QStringLiteral("Referencia"), m_reference},
            {QStringLiteral("Codigo_Lingua_"), code},
            {QStringLiteral("Descricao"), result->value(QStringLiteral("Descricao"))}},
        QStringLiteral("Não foi possível gravar a tradução."),
        [this] { return load(false); },
        [code](const Rows &rows) {
            return CatalogPanelKit::unconfirmedUnless(catalogLanguageListed(rows, code),
                                                      QStringLiteral("A gravação não foi confirmada pelo servidor."));
        }};
    QCoro::Task<bool> writing = m_kit->runCheckedWrite(std::move(write));
    co_await std::move(writing);
    if (self) {
        Q_EMIT operationEnded();
    }
}

// Takes the row by value, since the coroutine is still running after the signal that delivered the
// row has returned.
QCoro::Task<void> CatalogLanguagePanel::remove(Row row)
{
    QPointer<CatalogLanguagePanel> self(this);
    QCoro::Task<bool> asking = m_kit->confirm(QStringLiteral("Eliminar tradução"),
                                              QStringLiteral("Eliminar a tradução em ") + languageName(row) + u'?');
    const bool yes = co_await std::move(asking);
    if (!self || !yes) {
        co_return;
    }
    const QString code = catalogLanguageCell(row, "Codigo_Lingua");
    const QString entity = catalogLanguageCell(row, "Entidade");
    CatalogPanelKit::CheckedWrite write{
        m_inputs.request,
        QStringLiteral("Catalog.Language.Delete"),
        m_reference,
        Row{{QStringLiteral("Referencia"), m_reference},
            {QStringLiteral("Codigo_Lingua_"), code},
            {QStringLiteral("Entidade"), entity},
            {QStringLiteral("Data"), catalogLanguageCell(row, "Data")}},
        QStringLiteral("Não foi possível eliminar a tradução."),
        [this] { return load(false); },
        [code, entity](const Rows &rows) {
            // The entity matters here: after deleting "EN" for "%", a remaining "EN" row for
            // another entity must not make the deletion look unconfirmed.
            return CatalogPanelKit::unconfirmedUnless(!catalogLanguageListed(rows, code, entity),
                                                      QStringLiteral("A eliminação não foi confirmada pelo servidor."));
        }};
    QCoro::Task<bool> writing = m_kit->runCheckedWrite(std::move(write));
    co_await std::move(writing);
    if (self) {
        Q_EMIT operationEnded();
    }
}
