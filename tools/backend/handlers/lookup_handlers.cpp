// Value lists the point-of-sale pages and the document editor read: document types, series
// of a document type, warehouses and sellers of the signed-in company, and the fixed lists.
#include "handler_areas.h"
#include "handler_context.h"
#include "handler_registry.h"
#include "office_document_rows.h"
#include "office_payment_methods.h"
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

// The active series of the document type named by Query, each with its description; one
// switched off in the administration is offered nowhere. A type only suppliers issue has the
// purchases' own series, where such a document is stored.
SoapReply documentSeries(HandlerContext &context)
{
    const QString type = context.field(QStringLiteral("Query")).trimmed().toUpper();
    QList<Fields> rows = context.rows(QStringLiteral("SELECT series AS Serie, document_type AS Tipo_Documento, "
                                                     "CASE series WHEN 'A' THEN 'Série principal' WHEN 'B' THEN 'Série do balcão' "
                                                     "WHEN 'E' THEN 'Série do escritório' WHEN 'S' THEN 'Saldos iniciais' "
                                                     "ELSE 'Série ' || series END AS Descricao FROM series "
                                                     "WHERE company = ? AND document_type = ? AND active = 1 "
                                                     "AND document_type NOT IN ('TL', 'VM') ORDER BY series"),
                                      {context.company(), type});
    if (rows.isEmpty() && OfficeDocumentRows::purchaseOnlyType(type)) {
        rows.append({{QStringLiteral("Serie"), QString::fromLatin1(OfficeDocumentRows::kPurchaseSeries)},
                     {QStringLiteral("Tipo_Documento"), type},
                     {QStringLiteral("Descricao"), QStringLiteral("Série de compras")}});
    }
    return SoapReply::jqRows(rows);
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

// The company's document types with the active flag the administration keeps; table
// previews are no documents that could be copied, nor documents a customer gets. The
// documents module sends Cliente, Activo and Recibo to narrow the list; without them every
// type is answered (the point of sale's copy reads it so).
SoapReply documentTypes(HandlerContext &context)
{
    QString sql = QStringLiteral(
        "SELECT Tipo_Documento, Descricao, Activo, Documento, Cliente, Recibo, Empresa FROM ("
        "SELECT code AS Tipo_Documento, description AS Descricao, "
        "CASE WHEN active = 1 THEN '1' ELSE '0' END AS Activo, "
        "CASE WHEN fiscal = 1 THEN '0' ELSE '1' END AS Documento, "
        "CASE WHEN code IN ('VM', 'TL') THEN '0' ELSE '1' END AS Cliente, "
        "CASE WHEN code = 'RC' THEN '1' ELSE '0' END AS Recibo, company AS Empresa "
        "FROM document_types WHERE company = ?) WHERE 1 = 1");
    QVariantList values{context.company()};
    for (const char *flag : {"Cliente", "Activo", "Recibo"}) {
        const QString name = QString::fromLatin1(flag);
        const QString sent = context.field(name).trimmed();
        if (context.request().job.has(name) && !sent.isEmpty()) {
            sql += QStringLiteral(" AND %1 = ?").arg(name);
            values.append(sent == u"1" || sent.compare(u"true", Qt::CaseInsensitive) == 0 ? QStringLiteral("1")
                                                                                            : QStringLiteral("0"));
        }
    }
    return SoapReply::jqRows(context.rows(sql + QStringLiteral(" ORDER BY Tipo_Documento"), values));
}

// A fixed value list: each entry's texts under `names`, in order.
SoapReply fixedRows(const QStringList &names, std::initializer_list<std::initializer_list<const char *>> entries)
{
    QList<Fields> rows;
    for (const auto &entry : entries) {
        Fields row;
        qsizetype i = 0;
        for (const char *text : entry) {
            row.append({names.value(i++), QString::fromUtf8(text)});
        }
        rows.append(row);
    }
    return SoapReply::jqRows(rows);
}

const QStringList &codeAndDescription()
{
    static const QStringList names{QStringLiteral("Codigo"), QStringLiteral("Descricao")};
    return names;
}

// The document editor's value lists that no user writes.
SoapReply lineTypes(HandlerContext &)
{
    return fixedRows({QStringLiteral("Tipo"), QStringLiteral("Descricao")},
                     {{"A", "Artigo"}, {"S", "Serviço"}, {"T", "Texto"}, {"D", "Desconto"}});
}

SoapReply paymentMethods(HandlerContext &)
{
    QList<Fields> rows;
    for (const auto &[code, word] : OfficePaymentMethods::all()) {
        rows.append({{codeAndDescription().at(0), code}, {codeAndDescription().at(1), word}});
    }
    return SoapReply::jqRows(rows);
}

SoapReply currencies(HandlerContext &)
{
    return fixedRows({QStringLiteral("Moeda"), QStringLiteral("Descricao")},
                     {{"EUR", "Euro"}, {"USD", "Dólar dos Estados Unidos"}, {"GBP", "Libra esterlina"},
                      {"BRL", "Real brasileiro"}});
}

// The customers whose current account has movements: those with a stored customer document.
SoapReply currentAccountEntities(HandlerContext &context)
{
    return SoapReply::jqRows(context.rows(
        QStringLiteral("SELECT e.code AS Entidade, e.name AS Nome, e.tax_id AS Contribuinte FROM entities e WHERE e.company = ? AND EXISTS "
                       "(SELECT 1 FROM office_documents d WHERE d.company = e.company AND d.side = 'C' "
                       "AND d.entity = e.code) ORDER BY e.name, e.code"),
        {context.company()}));
}

SoapReply codentValues(HandlerContext &)
{
    return fixedRows({QStringLiteral("CODENT"), QStringLiteral("Descricao")},
                     {{"1", "Entrega no território nacional"}, {"2", "Entrega intracomunitária"},
                      {"3", "Exportação"}});
}

SoapReply nattraValues(HandlerContext &)
{
    return fixedRows({QStringLiteral("NATTRA"), QStringLiteral("Descricao")},
                     {{"11", "Compra ou venda"}, {"21", "Devolução de mercadoria"}, {"31", "Transação sem pagamento"},
                      {"41", "Operação de transformação"}});
}

SoapReply transportModes(HandlerContext &)
{
    return fixedRows({QStringLiteral("Via"), QStringLiteral("Descricao")},
                     {{"1", "Marítimo"}, {"2", "Ferroviário"}, {"3", "Rodoviário"}, {"4", "Aéreo"}, {"5", "Correio"}});
}

SoapReply aeatInvoiceTypes(HandlerContext &)
{
    return fixedRows({QStringLiteral("TipoFactura"), QStringLiteral("Descricao")},
                     {{"F1", "Fatura completa"}, {"F2", "Fatura simplificada"}, {"R1", "Fatura retificativa"}});
}

// Where a document's goods may go: the company's customers and suppliers.
SoapReply destinations(HandlerContext &context)
{
    return SoapReply::jqRows(context.rows(QStringLiteral("SELECT code AS Entidade, name AS Nome FROM entities "
                                                         "WHERE company = ? AND code <> '0' ORDER BY code LIMIT 200"),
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
    registry.add(QStringLiteral("JQ"), QStringLiteral("Lookup.DocumentLineType"), {}, Kind::Read, lineTypes);
    registry.add(QStringLiteral("JQ"), QStringLiteral("Lookup.PaymentMethod"), {}, Kind::Read, paymentMethods);
    registry.add(QStringLiteral("JQ"), QStringLiteral("Lookup.Currency"), {}, Kind::Read, currencies);
    registry.add(QStringLiteral("JQ"), QStringLiteral("CurrentAccount.Entity.Query"), {}, Kind::Read,
                 currentAccountEntities);
    registry.add(QStringLiteral("JQ"), QStringLiteral("Lookup.CODENT"), {}, Kind::Read, codentValues);
    registry.add(QStringLiteral("JQ"), QStringLiteral("Lookup.NATTRA"), {}, Kind::Read, nattraValues);
    registry.add(QStringLiteral("JQ"), QStringLiteral("Lookup.TransportMode"), {}, Kind::Read, transportModes);
    registry.add(QStringLiteral("JQ"), QStringLiteral("Lookup.AEATInvoiceType"), {}, Kind::Read, aeatInvoiceTypes);
    registry.add(QStringLiteral("JQ"), QStringLiteral("Lookup.DocumentDestination"), {}, Kind::Read, destinations);
}
