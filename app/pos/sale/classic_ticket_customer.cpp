/*
 * Works out the customer of a sale after a ticket read and returns it as a new value, leaving the
 * object it is called on as it was. It first searches the rows for customer fields, then weighs
 * what it found against the customer already held.
 */
#include "pos/sale/classic_ticket_customer.h"

#include "pos/protocol/entity_tax_id_service.h"

namespace {

// Earlier keys take precedence, and a value of spaces only counts as blank.
QString firstFilled(const Row &row, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        const QString value = row.value(QString::fromUtf8(key)).trimmed();
        if (!value.isEmpty()) {
            return value;
        }
    }
    return {};
}

} // namespace

ClassicTicketCustomer ClassicTicketCustomer::applied(const std::optional<Row> &ticketRow, const Rows &lineRows,
                                                     const QString &country) const
{
    Rows rows;
    if (ticketRow) {
        rows.append(*ticketRow);
    }
    rows.append(lineRows);
    QString taxId;
    QString entity;
    QString name;
    QString email;
    for (const Row &row : std::as_const(rows)) {
        taxId = firstFilled(row, {"Contribuinte", "VatNumber", "NIF", "Nif", "NIF_Cliente", "Cliente_Contribuinte"});
        entity = firstFilled(row, {"Entidade", "Cliente", "Codigo_Entidade", "Entity"});
        name = firstFilled(row, {"Nome", "Nome_Cliente", "Cliente_Nome", "Descricao_Entidade", "Description"});
        email = firstFilled(row, {"Email", "E_mail", "E-mail", "Mail", "Correio_Electronico", "Correio_Eletronico"});
        // A row without an e-mail borrows the held customer's when the code or the normalized tax
        // id agrees, so a re-read does not lose it.
        if (email.isEmpty() && customer) {
            const bool sameCode = customer->code == entity;
            const bool sameTaxId = EntityTaxIdService::normalize(country, customer->taxId)
                                   == EntityTaxIdService::normalize(country, taxId);
            if (sameCode || sameTaxId) {
                email = customer->email;
            }
        }
        // An e-mail alone does not identify a customer: such a row is passed over and its e-mail
        // dropped.
        if (!taxId.isEmpty() || !entity.isEmpty() || !name.isEmpty()) {
            break;
        }
        taxId.clear();
        entity.clear();
        name.clear();
        email.clear();
    }

    ClassicTicketCustomer next = *this;
    next.ticketEntity = entity;
    next.ticketVat = taxId;
    if (!taxId.isEmpty()) {
        next.unansweredVat.clear();
    }
    const QString ticketCode = entity.trimmed();
    const bool finalConsumer = ticketCode.isEmpty() || ticketCode == u"0" || ticketCode == u"99999990";
    // ticketEntity and ticketVat already follow the read here; only customer and vat are kept.
    // Held code "120" thus survives a ticket with "99999990", but not one with "45".
    if (customer && !customer->code.trimmed().isEmpty() && finalConsumer) {
        return next;
    }
    next.vat = taxId;
    // A tax id alone gives no customer record; it remains in vat.
    if (!entity.isEmpty() || !name.isEmpty()) {
        next.customer = PosEntitySearchResult{entity, name.isEmpty() ? QStringLiteral("Consumidor final") : name, taxId,
                                              email};
    } else {
        next.customer.reset();
    }
    return next;
}
