/*
 * Fetches the value lists a document editor offers and turns the replies into codes and labels.
 * The opening requests run one after another and are applied together at the end, so the editor
 * does not see a half-filled set; the series of a changed type and the addresses of an entity are
 * fetched apart. Each load is a coroutine that waits and then hands its rows to an apply method,
 * which stores them and signals through the dialog state. That state owns this object, so each
 * coroutine tests it after every wait before touching a member.
 */
#include "office/documents/editor/document_form_lookups.h"

#include "controls/entity_map_address.h"
#include "office/documents/editor/document_form_dialog_state.h"

#include <QPointer>

#include <algorithm>
#include <functional>

namespace {
QString lookupKey(const char *latin1)
{
    return QString::fromLatin1(latin1);
}

QStringList lookupKeys(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *n : list) {
        out.append(lookupKey(n));
    }
    return out;
}

using Lookup = std::function<QCoro::Task<Rows>(QString, QString)>;
using Execute = std::function<QCoro::Task<Rows>(QString, QString, Row)>;

// A value list's rows; a failed request is an empty list.
QCoro::Task<Rows> quietRows(Lookup lookup, QString action, QString query)
{
    // The wait has to happen inside the try: returning the task unawaited would let a failure
    // surface in the caller and end the whole opening for one list.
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
    // The member pointer says which list to fill, and is also compared to pick out the sources
    // that need special handling.
    QList<LookupValue> DocumentFormLookupLists::*into;
};

// The order here is also the order of the replies, which applyLookups() matches by index. The list
// is static, so loadLookups() can hold a reference to an entry across its waits.
const QList<LookupSource> &lookupSources()
{
    using L = DocumentFormLookupLists;
    static const QList<LookupSource> sources{
        {"Lookup.DocumentType", lookupKeys({"Tipo", "Tipo_Documento", "Codigo"}),
         lookupKeys({"Tipo_Documento_Descricao", "Descricao_Tipo_Documento", "Descricao", "Nome"}), &L::documentTypes},
        {"Lookup.DocumentLineType", lookupKeys({"Tipo", "Codigo"}), lookupKeys({"Descricao", "Nome"}), &L::lineTypes},
        {"Lookup.DocumentSeries", lookupKeys({"Serie", "Codigo"}), lookupKeys({"Descricao", "Nome"}), &L::series},
        {"Lookup.PaymentMethod", lookupKeys({"Codigo", "Tipo_Pagamento"}), lookupKeys({"Descricao", "Nome"}),
         &L::paymentMethods},
        {"DebtReceipt.Lookup", lookupKeys({"Codigo", "Conta"}), lookupKeys({"Descricao", "Nome"}), &L::paymentAccounts},
        {"Lookup.Vat", lookupKeys({"Codigo_Iva_Empresa", "Codigo_IVA_Empresa", "Codigo", "IVA"}),
         lookupKeys({"Descricao", "Nome", "Iva", "Taxa"}), &L::vatCodes},
        {"Lookup.Currency", lookupKeys({"Moeda", "Codigo"}), lookupKeys({"Descricao", "Nome"}), &L::currencies},
        {"Lookup.Seller", lookupKeys({"Utilizador", "Codigo"}),
         lookupKeys({"Utilizador", "Codigo", "Nome", "Descricao"}), &L::sellers},
        {"Lookup.Warehouse", lookupKeys({"Armazem", "Codigo"}), lookupKeys({"Descricao", "Nome"}), &L::warehouses},
        {"Lookup.CODENT", lookupKeys({"CODENT", "Codigo"}), lookupKeys({"Descricao", "Nome"}), &L::codentValues},
        {"Lookup.NATTRA", lookupKeys({"NATTRA", "Codigo"}), lookupKeys({"Descricao", "Nome"}), &L::nattraValues},
        {"Lookup.TransportMode", lookupKeys({"Via", "Codigo"}), lookupKeys({"Descricao", "Nome"}), &L::transportModes},
        {"Lookup.AEATInvoiceType", lookupKeys({"TipoFactura", "Codigo"}), lookupKeys({"Descricao", "Nome"}),
         &L::aeatInvoiceTypes},
        {"Lookup.DocumentDestination", lookupKeys({"Entidade", "Codigo"}), lookupKeys({"Nome", "Descricao"}),
         &L::destinations},
    };
    return sources;
}

const QStringList &addressCodeKeys()
{
    static const QStringList list = lookupKeys({"Codigo_Morada", "Morada", "Codigo"});
    return list;
}

const QStringList &addressLabelKeys()
{
    static const QStringList list = lookupKeys({"Descricao", "Morada1", "Morada"});
    return list;
}

// The fields of a request about one entity.
Row entityFields(const QString &entity)
{
    Row fields;
    fields.insert(lookupKey("Entidade"), entity);
    return fields;
}

// Case is ignored on both sides, but only the list's codes are trimmed, so the caller passes a
// trimmed code.
bool seriesHolds(const QList<LookupValue> &list, const QString &code)
{
    const QString wanted = code.toLower();
    return std::any_of(list.cbegin(), list.cend(),
                       [&wanted](const LookupValue &item) { return item.code.trimmed().toLower() == wanted; });
}
} // namespace

DocumentFormLookups::DocumentFormLookups(DocumentFormDialogState &state)
    : m_state(state)
{
}

QCoro::Task<void> DocumentFormLookups::loadLookups()
{
    // The state owns this part: while it lives, so does `this`.
    QPointer<DocumentFormDialogState> self(&m_state);
    // The callbacks are copied because the state that holds them may be destroyed while a request
    // is running.
    const Lookup lookup = m_state.callbacks().lookup;
    const Execute execute = m_state.callbacks().execute;
    QList<Rows> replies;
    QString askedType;
    for (const LookupSource &source : lookupSources()) {
        QString query;
        if (source.into == &DocumentFormLookupLists::series) {
            // The type is noted at the moment of asking. The user may change it while the
            // remaining requests run, and applyLookups() compares the two.
            askedType = m_state.field(lookupKey("Tipo")).trimmed();
            query = askedType;
        }
        // A failed request still adds an empty reply, which keeps the later ones at their places.
        replies.append(co_await quietRows(lookup, lookupKey(source.action), query));
        if (!self) {
            co_return;
        }
    }
    // Entity 0 gives the addresses that become companyAddresses. This reply and the header's
    // follow those of the sources, in this order.
    replies.append(
        co_await quietRows(execute, lookupKey("Entity.Address.Query"), lookupKey("0"), entityFields(lookupKey("0"))));
    if (!self) {
        co_return;
    }
    replies.append(co_await quietRows(lookup, lookupKey("Company.Header"), QString()));
    if (!self) {
        co_return;
    }
    applyLookups(replies, askedType);
}

// Expects one reply for each source, in the same order, followed by the company's addresses and
// its header. Lists are built in a local copy, so m_lists changes in a single step.
void DocumentFormLookups::applyLookups(const QList<Rows> &replies, const QString &askedType)
{
    DocumentFormLookupLists lists;
    for (qsizetype i = 0; i < lookupSources().size(); ++i) {
        const LookupSource &source = lookupSources().at(i);
        Rows rows = replies.at(i);
        if (source.into == &DocumentFormLookupLists::paymentAccounts) {
            rows.removeIf([](const Row &row) { return row.value(lookupKey("Kind")) != u"Account"; });
        }
        if (source.into == &DocumentFormLookupLists::documentTypes) {
            // Only the types a customer (or, on the supplier side, a supplier) gets: no table preview.
            rows.removeIf([](const Row &row) {
                // Only an explicit no removes a type; a row that leaves the field blank or lacks
                // it stays.
                const QString customer = row.firstNonBlank(lookupKeys({"Cliente", "Customer"})).trimmed().toLower();
                return customer == u"0" || customer == u"false" || customer == u"não" || customer == u"nao"
                    || customer == u"no" || customer == u"n";
            });
        }
        // source.into is evaluated first, and the member it points to is then picked out of lists.
        lists.*source.into = parseLookup(rows, source.codes, source.labels);
        if (source.into == &DocumentFormLookupLists::vatCodes) {
            for (const Row &row : rows) {
                const QString code = row.firstNonBlank(source.codes).trimmed().toUpper();
                const QString rate = row.firstNonBlank(lookupKeys({"Taxa", "Taxa_IVA", "Iva"})).trimmed();
                // A code without a rate gets no entry, and when a code comes twice the later rate
                // replaces the earlier.
                if (!code.isEmpty() && !rate.isEmpty()) {
                    lists.vatRates.insert(code, rate);
                }
            }
        }
        if (source.into == &DocumentFormLookupLists::series) {
            lists.series = seriesItems(lists.series);
        }
    }
    const Rows &ownAddresses = replies.at(lookupSources().size());
    const Rows &header = replies.at(lookupSources().size() + 1);
    lists.companyAddresses = parseLookup(ownAddresses, addressCodeKeys(), addressLabelKeys());
    // The series asked for a type the user has changed since is not this type's.
    const bool seriesCurrent = m_state.field(lookupKey("Tipo")).trimmed().toLower() == askedType.toLower();
    // If the type went from A to B during the loading, the reply lists A's series. The series
    // already in m_lists are kept, which may be those that reloadSeriesForType() fetched for B.
    if (!seriesCurrent) {
        lists.series = m_lists.series;
    }
    // Stored before the field is set below, so code that reacts to the new series already finds
    // the new lists.
    m_lists = lists;
    m_loaded = true;
    m_companyHeader = header.isEmpty()
        ? QString()
        : header.constFirst().firstNonBlank(lookupKeys({"Cabecalho", "Descricao", "Nome"})).trimmed();
    // A series is chosen only for an empty field; one already set stays, even if the list does not
    // offer it.
    if (seriesCurrent && m_state.field(lookupKey("Serie")).trimmed().isEmpty() && !lists.series.isEmpty()) {
        m_state.setField(lookupKey("Serie"), lists.series.constFirst().code);
    }
    Q_EMIT m_state.lookupsChanged();
}

QCoro::Task<void> DocumentFormLookups::loadAddresses(QString entity)
{
    QPointer<DocumentFormDialogState> self(&m_state);
    const Execute execute = m_state.callbacks().execute;
    // Empty means the request failed, which applyAddresses() treats differently from a reply
    // without rows.
    std::optional<Rows> rows;
    try {
        rows = co_await execute(lookupKey("Entity.Address.Query"), entity, entityFields(entity));
    } catch (...) {
        rows.reset();
    }
    if (!self) {
        co_return;
    }
    applyAddresses(rows);
}

void DocumentFormLookups::applyAddresses(const std::optional<Rows> &rows)
{
    if (!rows) {
        m_entityAddresses.clear();
        Q_EMIT m_state.addressesChanged();
        return;
    }
    m_entityAddresses = parseLookup(*rows, addressCodeKeys(), addressLabelKeys());
    m_addressTexts.clear();
    for (const Row &row : *rows) {
        // Morada is not accepted as a code here, as it is in addressCodeKeys(), because the next
        // line may read it as the street.
        const QString code = row.firstNonBlank(lookupKeys({"Codigo_Morada", "Codigo"})).trimmed();
        const QString street = row.firstNonBlank(lookupKeys({"Morada1", "Morada"})).trimmed();
        // Such a row gets no address text, though it can still appear in the list of addresses.
        if (code.isEmpty() || street.isEmpty()) {
            continue;
        }
        m_addressTexts.insert(code, buildEntityMapAddress({street, row.value(lookupKey("Numero")),
                                                           row.value(lookupKey("Morada2")),
                                                           row.value(lookupKey("Codigo_Postal")),
                                                           row.value(lookupKey("Descricao_Postal")),
                                                           row.value(lookupKey("Localidade")),
                                                           row.value(lookupKey("Pais_Descricao"))}));
    }
    Q_EMIT m_state.addressesChanged();
}

// Unlike the opening lists, a failed request is not turned into an empty reply: the exception goes
// to the caller, and the series and the field stay as they were.
QCoro::Task<void> DocumentFormLookups::reloadSeriesForType()
{
    QPointer<DocumentFormDialogState> self(&m_state);
    const Lookup lookup = m_state.callbacks().lookup;
    // Read before the wait, so the choice to keep is the one in place when the request was made.
    const QString remembered = m_state.field(lookupKey("Serie")).trimmed();
    const Rows rows = co_await lookup(lookupKey("Lookup.DocumentSeries"), m_state.field(lookupKey("Tipo")).trimmed());
    if (!self) {
        co_return;
    }
    applySeries(rows, remembered);
}

// Replaces the series offered and settles the field. If the new type offers A and B and the field
// had C, an issued document gets C put in front and keeps it, while one without a number moves to
// A. If nothing is offered and there is nothing to keep, the field is left alone.
void DocumentFormLookups::applySeries(const Rows &rows, const QString &remembered)
{
    m_lists.series = seriesItems(parseLookup(rows, lookupKeys({"Serie", "Codigo"}), lookupKeys({"Descricao", "Nome"})));
    // An issued document keeps the series it was numbered in, even one the type no longer
    // offers (a purchase's supplier series, a series switched off since).
    const bool issued = !m_state.field(lookupKey("Documento")).trimmed().isEmpty();
    if (!remembered.isEmpty() && !seriesHolds(m_lists.series, remembered) && issued) {
        m_lists.series.prepend(LookupValue{remembered, remembered});
    }
    // The list is searched again because the series may just have been put in it.
    if (!remembered.isEmpty() && seriesHolds(m_lists.series, remembered)) {
        m_state.setField(lookupKey("Serie"), remembered);
    } else if (!m_lists.series.isEmpty()) {
        m_state.setField(lookupKey("Serie"), m_lists.series.constFirst().code);
    }
    Q_EMIT m_state.lookupsChanged();
}

QList<LookupValue> DocumentFormLookups::parseLookup(const Rows &rows, const QStringList &codes,
                                                    const QStringList &labels)
{
    return lookupWithCurrent(lookupRows(rows, codes, labels), {});
}

// Only the label changes: A with the label Loja shows as A · Loja, and the code stays A for
// comparing and storing. It must run once on freshly parsed items, since a second pass would give
// A · A · Loja.
QList<LookupValue> DocumentFormLookups::seriesItems(const QList<LookupValue> &items)
{
    // Two series may share a description: the code in front tells them apart.
    QList<LookupValue> out;
    for (const LookupValue &item : items) {
        // A label that repeats the code, or the text for a missing description, adds nothing, so
        // the code stands alone.
        const bool plain = item.label == item.code || item.label == QStringLiteral("Sem descrição");
        out.append(LookupValue{item.code, plain ? item.code : item.code + QStringLiteral(" · ") + item.label});
    }
    return out;
}
