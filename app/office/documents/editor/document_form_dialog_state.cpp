#include "office/documents/editor/document_form_dialog_state.h"

#include "controls/entity_map_address.h"
#include "core/errors/quenzor_error_text.h"
#include "platform/async/when_all.h"
#include "platform/ui/task_runner.h"

#include <QPointer>

#include <algorithm>
#include <exception>
#include <functional>
#include <vector>

namespace {
std::optional<QDate> &fixedToday()
{
    static std::optional<QDate> day;
    return day;
}

QString formKey(const char *latin1)
{
    return QString::fromLatin1(latin1);
}

QStringList formKeys(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *n : list) {
        out.append(formKey(n));
    }
    return out;
}

using Lookup = std::function<QCoro::Task<Rows>(QString, QString)>;
using Execute = std::function<QCoro::Task<Rows>(QString, QString, Row)>;

// A value list's rows; a failed request is an empty list.
QCoro::Task<Rows> quietRows(Lookup lookup, QString action, QString query)
{
    try {
        co_return co_await lookup(std::move(action), std::move(query));
    } catch (...) {
        co_return Rows{};
    }
}

QCoro::Task<Rows> quietRows(Execute execute, QString action, QString query, Row fields)
{
    try {
        co_return co_await execute(std::move(action), std::move(query), std::move(fields));
    } catch (...) {
        co_return Rows{};
    }
}

// One value list of the opening: its request and where its codes and labels are read.
struct LookupSource
{
    const char *action;
    QStringList codes;
    QStringList labels;
    QList<LookupValue> DocumentFormLookups::*into;
};

const QList<LookupSource> &lookupSources()
{
    using L = DocumentFormLookups;
    static const QList<LookupSource> sources{
        {"Lookup.DocumentType", formKeys({"Tipo", "Tipo_Documento", "Codigo"}),
         formKeys({"Tipo_Documento_Descricao", "Descricao_Tipo_Documento", "Descricao", "Nome"}), &L::documentTypes},
        {"Lookup.DocumentLineType", formKeys({"Tipo", "Codigo"}), formKeys({"Descricao", "Nome"}), &L::lineTypes},
        {"Lookup.DocumentSeries", formKeys({"Serie", "Codigo"}), formKeys({"Descricao", "Nome"}), &L::series},
        {"Lookup.PaymentMethod", formKeys({"Codigo", "Tipo_Pagamento"}), formKeys({"Descricao", "Nome"}), &L::paymentMethods},
        {"DebtReceipt.Lookup", formKeys({"Codigo", "Conta"}), formKeys({"Descricao", "Nome"}), &L::paymentAccounts},
        {"Lookup.Vat", formKeys({"Codigo_Iva_Empresa", "Codigo_IVA_Empresa", "Codigo", "IVA"}),
         formKeys({"Descricao", "Nome", "Iva", "Taxa"}), &L::vatCodes},
        {"Lookup.Currency", formKeys({"Moeda", "Codigo"}), formKeys({"Descricao", "Nome"}), &L::currencies},
        {"Lookup.Seller", formKeys({"Utilizador", "Codigo"}), formKeys({"Utilizador", "Codigo", "Nome", "Descricao"}),
         &L::sellers},
        {"Lookup.Warehouse", formKeys({"Armazem", "Codigo"}), formKeys({"Descricao", "Nome"}), &L::warehouses},
        {"Lookup.CODENT", formKeys({"CODENT", "Codigo"}), formKeys({"Descricao", "Nome"}), &L::codentValues},
        {"Lookup.NATTRA", formKeys({"NATTRA", "Codigo"}), formKeys({"Descricao", "Nome"}), &L::nattraValues},
        {"Lookup.TransportMode", formKeys({"Via", "Codigo"}), formKeys({"Descricao", "Nome"}), &L::transportModes},
        {"Lookup.AEATInvoiceType", formKeys({"TipoFactura", "Codigo"}), formKeys({"Descricao", "Nome"}),
         &L::aeatInvoiceTypes},
        {"Lookup.DocumentDestination", formKeys({"Entidade", "Codigo"}), formKeys({"Nome", "Descricao"}), &L::destinations},
    };
    return sources;
}

const QStringList &addressCodeKeys()
{
    static const QStringList list = formKeys({"Codigo_Morada", "Morada", "Codigo"});
    return list;
}

const QStringList &addressLabelKeys()
{
    static const QStringList list = formKeys({"Descricao", "Morada1", "Morada"});
    return list;
}

// The fields of a request about one entity or one document.
Row oneFieldRow(const char *fieldName, const QString &value)
{
    Row fields;
    fields.insert(formKey(fieldName), value);
    return fields;
}

bool seriesHolds(const QList<LookupValue> &list, const QString &code)
{
    const QString wanted = code.toLower();
    return std::any_of(list.cbegin(), list.cend(),
                       [&wanted](const LookupValue &item) { return item.code.trimmed().toLower() == wanted; });
}
} // namespace

const QStringList &DocumentFormDialogState::sectionActions()
{
    static const QStringList actions = formKeys({"Document.Duplicate.Query", "Document.File.Query", "Document.Seal.Query",
                                              "Document.Payment.Query", "Document.Tax.Query",
                                              "Document.Import.Query"});
    return actions;
}

DocumentFormDialogState::DocumentFormDialogState(Row row, bool isNew, WorkspaceEditorCallbacks callbacks, QObject *parent)
    : QObject(parent)
    , m_row(std::move(row))
    , m_isNew(isNew)
    , m_callbacks(std::move(callbacks))
    , m_values(DocumentForm::openValues(m_row, m_isNew, today()))
{
}

void DocumentFormDialogState::open()
{
    if (m_opened) {
        return;
    }
    m_opened = true;
    TaskRunner::run(this, loadLookups());
    if (!m_isNew) {
        TaskRunner::run(this, reloadDocument());
        for (const QString &action : sectionActions()) {
            TaskRunner::run(this, loadSection(action));
        }
    }
    const QString entity = field(formKey("Entidade")).trimmed();
    if (!entity.isEmpty()) {
        TaskRunner::run(this, loadAddresses(entity));
    }
}

bool DocumentFormDialogState::linesLocked() const
{
    const QString status = field(formKey("Estado"));
    return status == u"Fechado" || status == u"Anulado";
}

bool DocumentFormDialogState::cancelled() const
{
    return field(formKey("Estado")) == u"Anulado";
}

void DocumentFormDialogState::setField(const QString &fieldName, const QString &text)
{
    // A new document's totals are the editor's own: a general discount changes them at once.
    const bool discount = fieldName == u"DescontoGeral1" || fieldName == u"DescontoGeral2";
    update([&](DocumentFormValues &values) {
        values.setField(fieldName, text);
        if (discount && m_isNew) {
            DocumentForm::recalculateTotals(values);
        }
    });
}

void DocumentFormDialogState::editField(const QString &fieldName, const QString &text)
{
    if (!m_editedFrom.contains(fieldName)) {
        m_editedFrom.insert(fieldName, field(fieldName));
    }
    setField(fieldName, text);
}

void DocumentFormDialogState::forgetEdits(const QStringList &names)
{
    for (const QString &name : names) {
        m_editedFrom.remove(name);
    }
}

bool DocumentFormDialogState::hasUnsavedEdits() const
{
    for (const auto &[name, before] : m_editedFrom) {
        if (field(name) != before) {
            return true;
        }
    }
    return false;
}

void DocumentFormDialogState::replaceValues(DocumentFormValues next)
{
    QStringList changed;
    for (const Row::Entry &entry : next.fields) {
        if (!m_values.fields.contains(entry.first) || m_values.fields.value(entry.first) != entry.second) {
            changed.append(entry.first);
        }
    }
    const bool linesChanged = next.lines != m_values.lines;
    m_values = std::move(next);
    for (const QString &fieldName : changed) {
        Q_EMIT fieldChanged(fieldName);
    }
    if (linesChanged) {
        Q_EMIT this->linesChanged();
    }
}

void DocumentFormDialogState::setError(std::optional<QString> error)
{
    if (m_error != error) {
        m_error = std::move(error);
        Q_EMIT errorsChanged();
    }
}

void DocumentFormDialogState::setBusy(bool busy)
{
    if (m_busy != busy) {
        m_busy = busy;
        Q_EMIT busyChanged();
    }
}

void DocumentFormDialogState::setSelectedTab(int tab)
{
    if (m_selectedTab != tab) {
        m_selectedTab = tab;
        Q_EMIT selectedTabChanged();
    }
}

QCoro::Task<void> DocumentFormDialogState::loadLookups()
{
    QPointer<DocumentFormDialogState> self(this);
    const Lookup lookup = m_callbacks.lookup;
    const Execute execute = m_callbacks.execute;
    QList<Rows> replies;
    QString askedType;
    for (const LookupSource &source : lookupSources()) {
        QString query;
        if (source.into == &DocumentFormLookups::series) {
            askedType = field(formKey("Tipo")).trimmed();
            query = askedType;
        }
        replies.append(co_await quietRows(lookup, formKey(source.action), query));
        if (!self) {
            co_return;
        }
    }
    replies.append(co_await quietRows(execute, formKey("Entity.Address.Query"), formKey("0"), oneFieldRow("Entidade", formKey("0"))));
    if (!self) {
        co_return;
    }
    replies.append(co_await quietRows(lookup, formKey("Company.Header"), QString()));
    if (!self) {
        co_return;
    }
    applyLookups(replies, askedType);
}

void DocumentFormDialogState::applyLookups(const QList<Rows> &replies, const QString &askedType)
{
    DocumentFormLookups lists;
    for (qsizetype i = 0; i < lookupSources().size(); ++i) {
        const LookupSource &source = lookupSources().at(i);
        Rows rows = replies.at(i);
        if (source.into == &DocumentFormLookups::paymentAccounts) {
            rows.removeIf([](const Row &row) { return row.value(formKey("Kind")) != u"Account"; });
        }
        if (source.into == &DocumentFormLookups::documentTypes) {
            // Only the types a customer (or, on the supplier side, a supplier) gets: no table preview.
            rows.removeIf([](const Row &row) {
                const QString customer = row.firstNonBlank(formKeys({"Cliente", "Customer"})).trimmed().toLower();
                return customer == u"0" || customer == u"false" || customer == u"não" || customer == u"nao"
                    || customer == u"no" || customer == u"n";
            });
        }
        lists.*source.into = parseLookup(rows, source.codes, source.labels);
        if (source.into == &DocumentFormLookups::vatCodes) {
            for (const Row &row : rows) {
                const QString code = row.firstNonBlank(source.codes).trimmed().toUpper();
                const QString rate = row.firstNonBlank(formKeys({"Taxa", "Taxa_IVA", "Iva"})).trimmed();
                if (!code.isEmpty() && !rate.isEmpty()) {
                    lists.vatRates.insert(code, rate);
                }
            }
        }
        if (source.into == &DocumentFormLookups::series) {
            lists.series = seriesItems(lists.series);
        }
    }
    const Rows &ownAddresses = replies.at(lookupSources().size());
    const Rows &header = replies.at(lookupSources().size() + 1);
    lists.companyAddresses = parseLookup(ownAddresses, addressCodeKeys(), addressLabelKeys());
    // The series asked for a type the user has changed since is not this type's.
    const bool seriesCurrent = field(formKey("Tipo")).trimmed().toLower() == askedType.toLower();
    if (!seriesCurrent) {
        lists.series = m_lookups.series;
    }
    m_lookups = lists;
    m_lookupsLoaded = true;
    m_companyHeader = header.isEmpty()
        ? QString()
        : header.constFirst().firstNonBlank(formKeys({"Cabecalho", "Descricao", "Nome"})).trimmed();
    if (seriesCurrent && field(formKey("Serie")).trimmed().isEmpty() && !lists.series.isEmpty()) {
        setField(formKey("Serie"), lists.series.constFirst().code);
    }
    Q_EMIT lookupsChanged();
}

QCoro::Task<void> DocumentFormDialogState::loadAddresses(QString entity)
{
    QPointer<DocumentFormDialogState> self(this);
    const Execute execute = m_callbacks.execute;
    std::optional<Rows> rows;
    try {
        rows = co_await execute(formKey("Entity.Address.Query"), entity, oneFieldRow("Entidade", entity));
    } catch (...) {
        rows.reset();
    }
    if (!self) {
        co_return;
    }
    applyAddresses(rows);
}

void DocumentFormDialogState::applyAddresses(const std::optional<Rows> &rows)
{
    if (!rows) {
        m_entityAddresses.clear();
        Q_EMIT addressesChanged();
        return;
    }
    m_entityAddresses = parseLookup(*rows, addressCodeKeys(), addressLabelKeys());
    m_addressTexts.clear();
    for (const Row &row : *rows) {
        const QString code = row.firstNonBlank(formKeys({"Codigo_Morada", "Codigo"})).trimmed();
        const QString street = row.firstNonBlank(formKeys({"Morada1", "Morada"})).trimmed();
        if (code.isEmpty() || street.isEmpty()) {
            continue;
        }
        m_addressTexts.insert(code, buildEntityMapAddress({street, row.value(formKey("Numero")), row.value(formKey("Morada2")),
                                                           row.value(formKey("Codigo_Postal")),
                                                           row.value(formKey("Descricao_Postal")),
                                                           row.value(formKey("Localidade")),
                                                           row.value(formKey("Pais_Descricao"))}));
    }
    Q_EMIT addressesChanged();
}

QCoro::Task<void> DocumentFormDialogState::reloadDocument()
{
    const QString number = field(formKey("Documento")).trimmed();
    if (number.isEmpty()) {
        co_return;
    }
    QPointer<DocumentFormDialogState> self(this);
    const Lookup lookup = m_callbacks.lookup;
    std::exception_ptr failure;
    try {
        std::vector<QCoro::Task<Rows>> reads;
        reads.push_back(lookup(formKey("Document.Read"), number));
        reads.push_back(lookup(formKey("Document.Line.Query"), number));
        const QList<Rows> replies = co_await Async::whenAll(std::move(reads));
        if (!self) {
            co_return;
        }
        const Rows &header = replies.at(0);
        const Rows &serverLines = replies.at(1);
        if (!header.isEmpty() || !serverLines.isEmpty()) {
            applyReread(header.isEmpty() ? m_row : header.constFirst(), serverLines);
            co_await reloadSeriesForType();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (failure) {
        setError(QuenzorErrorText::forDisplay(failure));
        co_return;
    }
    co_await loadSection(formKey("Document.Tax.Query"));
}

void DocumentFormDialogState::applyReread(const Row &row, const Rows &serverLines)
{
    const bool isNew = m_isNew;
    update([&](DocumentFormValues &values) { DocumentForm::applyServerValues(values, row, serverLines, isNew); });
    ++m_rereadsApplied;
    m_lastReread = row;
}

QCoro::Task<void> DocumentFormDialogState::reloadSeriesForType()
{
    QPointer<DocumentFormDialogState> self(this);
    const Lookup lookup = m_callbacks.lookup;
    const QString remembered = field(formKey("Serie")).trimmed();
    const Rows rows = co_await lookup(formKey("Lookup.DocumentSeries"), field(formKey("Tipo")).trimmed());
    if (!self) {
        co_return;
    }
    applySeries(rows, remembered);
}

void DocumentFormDialogState::applySeries(const Rows &rows, const QString &remembered)
{
    m_lookups.series = seriesItems(parseLookup(rows, formKeys({"Serie", "Codigo"}), formKeys({"Descricao", "Nome"})));
    // An issued document keeps the series it was numbered in, even one the type no longer
    // offers (a purchase's supplier series, a series switched off since).
    const bool issued = !field(formKey("Documento")).trimmed().isEmpty();
    if (!remembered.isEmpty() && !seriesHolds(m_lookups.series, remembered) && issued) {
        m_lookups.series.prepend(LookupValue{remembered, remembered});
    }
    if (!remembered.isEmpty() && seriesHolds(m_lookups.series, remembered)) {
        setField(formKey("Serie"), remembered);
    } else if (!m_lookups.series.isEmpty()) {
        setField(formKey("Serie"), m_lookups.series.constFirst().code);
    }
    Q_EMIT lookupsChanged();
}

QCoro::Task<void> DocumentFormDialogState::loadSection(QString action)
{
    const QString number = field(formKey("Documento")).trimmed();
    if (number.isEmpty()) {
        co_return;
    }
    QPointer<DocumentFormDialogState> self(this);
    const Execute execute = m_callbacks.execute;
    std::exception_ptr failure;
    Rows rows;
    try {
        rows = co_await execute(action, number, oneFieldRow("Documento", number));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (failure) {
        setSectionError(action, QuenzorErrorText::forDisplay(failure));
        co_return;
    }
    applySection(action, std::move(rows));
    setSectionError(action, std::nullopt);
}

void DocumentFormDialogState::applySection(const QString &action, Rows rows)
{
    m_sections.insert(action, std::move(rows));
    Q_EMIT sectionChanged(action);
}

void DocumentFormDialogState::setSectionError(const QString &action, const std::optional<QString> &message)
{
    const auto found = std::find_if(m_sectionErrors.begin(), m_sectionErrors.end(),
                                    [&action](const auto &entry) { return entry.first == action; });
    if (!message) {
        if (found == m_sectionErrors.end()) {
            return;
        }
        m_sectionErrors.erase(found);
    } else if (found != m_sectionErrors.end()) {
        if (found->second == *message) {
            return;
        }
        found->second = *message;
    } else {
        m_sectionErrors.append({action, *message});
    }
    Q_EMIT errorsChanged();
}

QList<LookupValue> DocumentFormDialogState::parseLookup(const Rows &rows, const QStringList &codes, const QStringList &labels)
{
    return lookupWithCurrent(lookupRows(rows, codes, labels), {});
}

QList<LookupValue> DocumentFormDialogState::seriesItems(const QList<LookupValue> &items)
{
    // Two series may share a description: the code in front tells them apart.
    QList<LookupValue> out;
    for (const LookupValue &item : items) {
        const bool plain = item.label == item.code || item.label == QStringLiteral("Sem descrição");
        out.append(LookupValue{item.code, plain ? item.code : item.code + QStringLiteral(" · ") + item.label});
    }
    return out;
}

QList<LookupValue> DocumentFormDialogState::withCurrent(const QList<LookupValue> &list, const QString &current)
{
    return lookupWithCurrent(list, current);
}

void DocumentFormDialogState::setTodayForTesting(std::optional<QDate> day)
{
    fixedToday() = day;
}

QDate DocumentFormDialogState::today()
{
    return fixedToday().value_or(QDate::currentDate());
}
