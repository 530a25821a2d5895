// Value lists the point-of-sale pages read: document types, series of a document type,
// warehouses and sellers of the signed-in company.
#include "handler_areas.h"
#include "handler_context.h"
#include "handler_registry.h"
#include "soap_reply.h"

#include <QSqlDatabase>
#include <QString>

namespace {
// A second series for simplified invoices and one series for each other paid document type
// that the payment page offers; delivery notes and table previews have none.
void seedPaymentSeries(QSqlDatabase &db)
{
    const char *const added[][2] = {{"FS", "B"}, {"DB", "A"}, {"GT", "A"}, {"GE", "A"}, {"RC", "A"}};
    for (const auto &entry : added) {
        runSql(db,
               QStringLiteral("INSERT OR IGNORE INTO series (company, document_type, series, validation_code, next_number) "
                              "SELECT code, ?, ?, code || ? || ? || 'L9K', 1 FROM companies"),
               {QString::fromUtf8(entry[0]), QString::fromUtf8(entry[1]), QString::fromUtf8(entry[0]),
                QString::fromUtf8(entry[1])});
    }
}

// The series of the document type named by Query.
SoapReply documentSeries(HandlerContext &context)
{
    return SoapReply::jqRows(
        context.rows(QStringLiteral("SELECT series AS Serie, document_type AS Tipo_Documento FROM series "
                                    "WHERE company = ? AND document_type = upper(trim(?)) "
                                    "AND document_type NOT IN ('TL', 'VM') ORDER BY series"),
                     {context.company(), context.field(QStringLiteral("Query"))}));
}

SoapReply warehouses(HandlerContext &context)
{
    return SoapReply::jqRows(context.rows(QStringLiteral("SELECT code AS Codigo, description AS Descricao "
                                                         "FROM warehouses WHERE company = ? ORDER BY code"),
                                          {context.company()}));
}

// Sellers with their user, and as "code@name", the form the payment page shows by its code.
SoapReply sellers(HandlerContext &context)
{
    return SoapReply::jqRows(context.rows(QStringLiteral("SELECT code AS Codigo, user_code AS Utilizador, name AS Nome, "
                                                         "name AS Descricao, code || '@' || name AS Valor FROM sellers "
                                                         "WHERE company = ? ORDER BY code"),
                                          {context.company()}));
}

// The company's document types; table previews are no documents that could be copied.
SoapReply documentTypes(HandlerContext &context)
{
    return SoapReply::jqRows(
        context.rows(QStringLiteral("SELECT code AS Tipo_Documento, description AS Descricao, '1' AS Activo, "
                                    "CASE WHEN fiscal = 1 THEN '0' ELSE '1' END AS Documento "
                                    "FROM document_types WHERE company = ? ORDER BY code"),
                     {context.company()}));
}
} // namespace

void registerLookupHandlers(HandlerRegistry &registry)
{
    using Kind = HandlerRegistry::Kind;
    registry.addMigration({QStringLiteral("payment-series-001"), {}, seedPaymentSeries});
    // Each seller is one of the company's users.
    registry.addMigration({QStringLiteral("seller-users-001"),
                           {QStringLiteral("ALTER TABLE sellers ADD COLUMN user_code TEXT NOT NULL DEFAULT ''"),
                            QStringLiteral("UPDATE sellers SET user_code = CASE code WHEN '1' THEN 'demo' "
                                           "WHEN '2' THEN 'marta' WHEN '3' THEN 'joao' ELSE code END")},
                           {}});
    registry.add(QStringLiteral("JQ"), QStringLiteral("Lookup.DocumentSeries"), {}, Kind::Read, documentSeries);
    registry.add(QStringLiteral("JQ"), QStringLiteral("Lookup.Warehouse"), {}, Kind::Read, warehouses);
    registry.add(QStringLiteral("JQ"), QStringLiteral("Lookup.Seller"), {}, Kind::Read, sellers);
    registry.add(QStringLiteral("JQ"), QStringLiteral("Lookup.DocumentType"), {}, Kind::Read, documentTypes);
}
