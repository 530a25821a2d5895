// Addresses of the customers: the record's own address and the further delivery addresses
// kept for some of them.
#include "handler_areas.h"
#include "handler_context.h"
#include "handler_registry.h"
#include "pos_common.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace {
// Ana Martins (C0001) has two addresses besides her own, in both companies.
void seedDeliveryAddresses(QSqlDatabase &db)
{
    // The codes start at 2 because readAddress gives code "1" to the entity's own address.
    const char *const added[][3] = {{"C0001", "2", "Rua de Santa Catarina 312, 4000-443 Porto"},
                                    {"C0001", "3", "Avenida da Boavista 1200, 4100-130 Porto"}};
    for (const auto &entry : added) {
        // The SELECT makes one row per company, and its `code` is the company's code, which fills
        // the `company` column. With two companies the two entries become four rows.
        runSql(db,
               QStringLiteral("INSERT INTO delivery_addresses (company, entity, code, address) "
                              "SELECT code, ?, ?, ? FROM companies"),
               {QString::fromUtf8(entry[0]), QString::fromUtf8(entry[1]), QString::fromUtf8(entry[2])});
    }
}

// Blank parts are dropped, so no stray comma appears: an empty street and "4000-443 Porto" give
// just "4000-443 Porto". If all parts are blank the result is empty.
QString joinAddress(const QStringList &parts)
{
    QStringList kept;
    for (const QString &part : parts) {
        if (!part.trimmed().isEmpty()) {
            kept.append(part.trimmed());
        }
    }
    return kept.join(QStringLiteral(", "));
}

// ReadAddress 2.0: the addresses of the entity named by the Entity field; its own address
// comes first, as code "1".
SoapReply readAddress(HandlerContext &context)
{
    const QString entity = context.field(QStringLiteral("Entity")).trimmed();
    QList<Fields> rows;
    // The fields are read by position below, so the order of these columns matters.
    const QList<Fields> own = context.rows(
        QStringLiteral("SELECT address, postal_code, city FROM entities WHERE company = ? AND code = ?"),
        {context.company(), entity});
    for (const Fields &record : own) {
        // The outer trim removes the joining space when the postal code or the city is missing.
        const QString postal =
            (record.value(1).second.trimmed() + QLatin1Char(' ') + record.value(2).second.trimmed()).trimmed();
        const QString address = joinAddress({record.value(0).second, postal});
        // An entity without an address of its own gets no row with code "1"; its delivery
        // addresses still follow.
        if (!address.isEmpty()) {
            Fields row;
            row.append({QStringLiteral("Entidade"), entity});
            row.append({QStringLiteral("Codigo_Morada"), QStringLiteral("1")});
            row.append({QStringLiteral("Morada"), address});
            rows.append(row);
        }
    }
    // The aliases repeat the field names used for the own address, so both kinds of row look alike
    // to the client. Codes are text and sort as text: "10" would come before "2".
    const QList<Fields> further = context.rows(
        QStringLiteral("SELECT entity AS Entidade, code AS Codigo_Morada, address AS Morada FROM delivery_addresses "
                       "WHERE company = ? AND entity = ? ORDER BY code"),
        {context.company(), entity});
    rows += further;
    // An unknown entity yields an empty list, not an error.
    return PosCommon::rows(rows);
}
} // namespace

void registerAddressHandlers(HandlerRegistry &registry)
{
    registry.addMigration(
        {QStringLiteral("delivery-addresses-001"),
         {QStringLiteral("CREATE TABLE delivery_addresses (company TEXT NOT NULL REFERENCES companies(code), "
                         "entity TEXT NOT NULL, code TEXT NOT NULL, address TEXT NOT NULL, "
                         "PRIMARY KEY (company, entity, code))")},
         seedDeliveryAddresses});
    // Registered for version 2.0 alone; this entry does not answer other versions.
    registry.add(QStringLiteral("Mob"), QStringLiteral("ReadAddress"), QStringLiteral("2.0"),
                 HandlerRegistry::Kind::Read, readAddress);
}
