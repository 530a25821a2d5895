// Companies: the list a user may open and the switch to another company.
#include "handler_areas.h"
#include "handler_registry.h"
#include "session_rows.h"

#include <QSqlQuery>

namespace {
void seedCompanies(QSqlDatabase &db)
{
    struct Company
    {
        const char *code;
        const char *description;
        const char *header;
        const char *taxId;
        const char *address;
        const char *phone;
        const char *language;
    };
    // LOJA2 works in English, so a company switch visibly changes the language.
    const Company companies[] = {
        {"x", "Restaurante Demonstração", "Restaurante Demonstração, Lda.", "509999990",
         "Rua das Flores 12, 1200-192 Lisboa", "213000111", "PT"},
        {"LOJA2", "Loja do Centro", "Loja do Centro, Unipessoal Lda.", "514999995",
         "Avenida Central 45, 4710-229 Braga", "253000222", "GB"},
    };
    for (const Company &c : companies) {
        runSql(db,
               QStringLiteral("INSERT INTO companies (code, description, header, tax_id, address, country, phone, "
                              "language) VALUES (?, ?, ?, ?, ?, 'PT', ?, ?)"),
               {QString::fromUtf8(c.code), QString::fromUtf8(c.description), QString::fromUtf8(c.header),
                QString::fromUtf8(c.taxId), QString::fromUtf8(c.address), QString::fromUtf8(c.phone),
                QString::fromUtf8(c.language)});
    }
}

// The companies of the signed-in user.
SoapReply companyList(HandlerContext &context)
{
    return SoapReply::jqRows(context.rows(
        QStringLiteral("SELECT c.code AS Empresa, c.description AS Descricao FROM companies c "
                       "JOIN user_companies u ON u.company = c.code WHERE u.user_name = ? ORDER BY u.position"),
        {context.session().user}));
}

// A new session of the same user in the company named by Query (any case); no rows when
// the user may not open it.
SoapReply companySelect(HandlerContext &context)
{
    const QString wanted = context.field(QStringLiteral("Query")).trimmed();
    const QList<Fields> found = context.rows(
        QStringLiteral("SELECT c.code FROM companies c JOIN user_companies u ON u.company = c.code "
                       "WHERE u.user_name = ? AND lower(c.code) = lower(?)"),
        {context.session().user, wanted});
    if (found.isEmpty()) {
        return SoapReply::jqRows({});
    }
    return SoapReply::jqRows({openSession(context, context.session().user, found.first().first().second)});
}
// The header the office prints on documents: the company's name, then its address, tax id
// and phone, as the HTML paragraphs the back end keeps.
SoapReply companyHeader(HandlerContext &context)
{
    const QString header = companyHeaderHtml(context.database(), context.company());
    if (header.isEmpty()) {
        return SoapReply::jqRows({});
    }
    return SoapReply::jqRows({{{QStringLiteral("Cabecalho"), header}}});
}
} // namespace

QString companyHeaderHtml(const QSqlDatabase &db, const QString &company)
{
    QSqlQuery found(db);
    found.prepare(QStringLiteral("SELECT header, address, tax_id, phone FROM companies WHERE code = ?"));
    found.addBindValue(company);
    if (!found.exec() || !found.next()) {
        return QString();
    }
    const auto html = [&found](int column) { return QString::fromUtf8(SoapReply::escape(found.value(column).toString())); };
    return QStringLiteral("<p><b>%1</b></p><p>%2<br/>NIF %3<br/>Tel. %4</p>").arg(html(0), html(1), html(2), html(3));
}

void registerCompanyHandlers(HandlerRegistry &registry)
{
    registry.addMigration({QStringLiteral("companies-001"),
                           {QStringLiteral("CREATE TABLE companies (code TEXT PRIMARY KEY, description TEXT NOT NULL, "
                                           "header TEXT NOT NULL, tax_id TEXT NOT NULL, address TEXT NOT NULL, "
                                           "country TEXT NOT NULL, phone TEXT NOT NULL, language TEXT NOT NULL)")},
                           seedCompanies});
    using Kind = HandlerRegistry::Kind;
    registry.add(QStringLiteral("JQ"), QStringLiteral("Company.List"), {}, Kind::Read, companyList);
    registry.add(QStringLiteral("JQ"), QStringLiteral("Company.Select"), {}, Kind::Write, companySelect);
    registry.add(QStringLiteral("JQ"), QStringLiteral("Company.Header"), {}, Kind::Read, companyHeader);
}
