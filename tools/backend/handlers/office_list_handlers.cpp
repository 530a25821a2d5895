// Office area: the home page and the lists of the office workspace (customers,
// categories, catalogue, documents), read-only sample rows.
#include "office_list_rows.h"

#include "entity_rows.h"
#include "handler_areas.h"
#include "handler_registry.h"

#include <QDate>
#include <QHash>
#include <QSet>

namespace OfficeListRows {

QString value(const Fields &row, const QString &key)
{
    for (const auto &[name, text] : row) {
        if (name == key) {
            return text;
        }
    }
    return {};
}

namespace {
constexpr int kPageSize = 50;
constexpr int kCatalogPage = 20;

const QStringList &firstNames()
{
    static const QStringList names{QStringLiteral("Ana"),    QStringLiteral("Bruno"),  QStringLiteral("Carla"),
                                   QStringLiteral("Diogo"),  QStringLiteral("Eva"),    QStringLiteral("Filipe"),
                                   QStringLiteral("Gabriela"), QStringLiteral("Hugo"), QStringLiteral("Inês"),
                                   QStringLiteral("João"),   QStringLiteral("Luísa"),  QStringLiteral("Miguel")};
    return names;
}

const QStringList &lastNames()
{
    static const QStringList names{QStringLiteral("Silva"),  QStringLiteral("Santos"), QStringLiteral("Ferreira"),
                                   QStringLiteral("Pereira"), QStringLiteral("Oliveira"), QStringLiteral("Costa"),
                                   QStringLiteral("Rodrigues"), QStringLiteral("Martins"), QStringLiteral("Sousa")};
    return names;
}

QString customerName(int i)
{
    return firstNames().at(i % firstNames().size()) + QLatin1Char(' ') + lastNames().at((i / 3) % lastNames().size());
}

QString amount(qint64 cents)
{
    const QString sign = cents < 0 ? QStringLiteral("-") : QString();
    cents = qAbs(cents);
    return sign + QString::number(cents / 100) + QLatin1Char('.') + QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
}

} // namespace

const QList<Fields> &entities()
{
    static const QList<Fields> rows = [] {
        QList<Fields> out;
        for (int i = 1; i <= 300; ++i) {
            out.append(Fields{{QStringLiteral("Entidade"), QStringLiteral("C%1").arg(i, 4, 10, QLatin1Char('0'))},
                           {QStringLiteral("Nome"), customerName(i)},
                           {QStringLiteral("Contribuinte"), QString::number(500000000 + i * 7919)},
                           {QStringLiteral("Localidade"), i % 2 ? QStringLiteral("Lisboa") : QStringLiteral("Porto")},
                           {QStringLiteral("Divida"), amount((i * 3571) % 90000)}});
        }
        return out;
    }();
    return rows;
}

const QList<Fields> &categories()
{
    static const QList<Fields> rows = [] {
        const QStringList names{QStringLiteral("Bebidas"),   QStringLiteral("Cafetaria"), QStringLiteral("Pastelaria"),
                                QStringLiteral("Refeições"), QStringLiteral("Sobremesas"), QStringLiteral("Vinhos"),
                                QStringLiteral("Cervejas"),  QStringLiteral("Sumos"),     QStringLiteral("Entradas"),
                                QStringLiteral("Saladas"),   QStringLiteral("Grelhados"), QStringLiteral("Mercearia")};
        QList<Fields> out;
        for (int i = 0; i < names.size(); ++i) {
            out.append(Fields{{QStringLiteral("Categoria"), QStringLiteral("CAT%1").arg(i + 1, 2, 10, QLatin1Char('0'))},
                           {QStringLiteral("Descricao"), names[i]},
                           {QStringLiteral("Pai"), i >= 6 && i < 8 ? QStringLiteral("CAT01") : QString()},
                           {QStringLiteral("Ordem"), QString::number(i + 1)},
                           {QStringLiteral("Activo"), i == 11 ? QStringLiteral("0") : QStringLiteral("1")}});
        }
        return out;
    }();
    return rows;
}

const QList<Fields> &catalog()
{
    static const QList<Fields> rows = [] {
        QList<Fields> out;
        const QList<Fields> &cats = categories();
        for (int i = 1; i <= 60; ++i) {
            const Fields &category = cats.at(i % cats.size());
            out.append(Fields{{QStringLiteral("Referencia"), QStringLiteral("ART%1").arg(i, 3, 10, QLatin1Char('0'))},
                           {QStringLiteral("Descricao"), value(category, QStringLiteral("Descricao")) + QStringLiteral(" %1").arg(i)},
                           {QStringLiteral("Categoria"), value(category, QStringLiteral("Categoria"))},
                           {QStringLiteral("Preco_Venda"), amount(80 + (i * 137) % 2400)},
                           {QStringLiteral("Activo"), i % 9 ? QStringLiteral("SIM") : QString()}});
        }
        return out;
    }();
    return rows;
}


bool matches(const Fields &row, const QStringList &keys, const QString &query)
{
    const QString wanted = query.trimmed();
    if (wanted.isEmpty() || wanted == QLatin1String("%")) {
        return true;
    }
    for (const QString &key : keys) {
        if (value(row, key).contains(wanted, Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

QList<Fields> page(const QList<Fields> &all, int page, int limit)
{
    QList<Fields> out = all.mid(qMax(0, page) * limit, limit);
    if (!out.isEmpty()) {
        out.first().append({QStringLiteral("Total"), QString::number(all.size())});
    }
    return out;
}

const QList<Fields> &documents()
{
    static const QList<Fields> rows = [] {
        const QStringList types{QStringLiteral("FT"), QStringLiteral("FR"), QStringLiteral("NC"), QStringLiteral("FS")};
        const QStringList names{QStringLiteral("Fatura"), QStringLiteral("Fatura-recibo"), QStringLiteral("Nota de crédito"),
                                QStringLiteral("Fatura simplificada")};
        QList<Fields> out;
        out.reserve(12400);
        const QDate start(2026, 1, 2);
        for (int i = 0; i < 12400; ++i) {
            // The first 12,000 belong to one customer: the long list the paging is tried on.
            const int customer = i < 12000 ? 7 : 1 + (i % 40);
            const int type = i % types.size();
            const qint64 net = 500 + (i * 7331) % 250000;
            const qint64 tax = net * 23 / 100;
            const qint64 total = type == 2 ? -(net + tax) : net + tax;
            const QDate date = start.addDays(i % 340);
            out.append(Fields{{QStringLiteral("Documento"), QStringLiteral("%1 A/%2").arg(types[type]).arg(i + 1)},
                           {QStringLiteral("Cliente"), customerName(customer)},
                           {QStringLiteral("Entidade"), QStringLiteral("C%1").arg(customer, 4, 10, QLatin1Char('0'))},
                           {QStringLiteral("Tipo"), types[type]},
                           {QStringLiteral("Descricao"), names[type]},
                           {QStringLiteral("Serie"), QStringLiteral("A")},
                           {QStringLiteral("Data"), date.toString(Qt::ISODate)},
                           {QStringLiteral("Vencimento"), date.addDays(30).toString(Qt::ISODate)},
                           {QStringLiteral("Imposto"), amount(type == 2 ? -tax : tax)},
                           {QStringLiteral("Valor_Total"), amount(total)}});
        }
        return out;
    }();
    return rows;
}

QList<Fields> homeRows(const QString &company)
{
    // Each company its own figures, so a switch shows a different page.
    const int seed = int(qHash(company.toLower()) % 97) + 3;
    auto indicator = [](const QString &caption, const QString &group, const QString &value, const QString &unit) {
        return Fields{{QStringLiteral("Tipo"), QStringLiteral("Indicador")},
                   {QStringLiteral("Descricao"), caption},
                   {QStringLiteral("Grupo"), group},
                   {QStringLiteral("Valor"), value},
                   {QStringLiteral("Unidade"), unit}};
    };
    QList<Fields> out{
        indicator(QStringLiteral("Vendas do mês"), QStringLiteral("sales"), amount(1843250 + seed * 10007), QStringLiteral("€")),
        indicator(QStringLiteral("Dívida de clientes"), QStringLiteral("debt"), amount(412980 + seed * 313), QStringLiteral("€")),
        indicator(QStringLiteral("Crédito a fornecedores"), QStringLiteral("credit"), amount(98015 + seed * 77), QStringLiteral("€")),
        indicator(QStringLiteral("Faturas vencidas"), QStringLiteral("warn"), QString::number(12 + seed % 9), QString()),
        indicator(QStringLiteral("Ordens de serviço abertas"), QStringLiteral("work"), QString::number(4 + seed % 5), QString()),
        indicator(QStringLiteral("Clientes ativos"), QString(), QString::number(1234 + seed), QString()),
        indicator(QStringLiteral("Documentos hoje"), QStringLiteral("sales"), QString::number(38 + seed % 11), QString()),
        indicator(QStringLiteral("Margem média"), QStringLiteral("other"), QStringLiteral("31.6"), QStringLiteral("%")),
    };
    const QStringList months{QStringLiteral("Jan"), QStringLiteral("Fev"), QStringLiteral("Mar"), QStringLiteral("Abr"),
                             QStringLiteral("Mai"), QStringLiteral("Jun"), QStringLiteral("Jul"), QStringLiteral("Ago"),
                             QStringLiteral("Set"), QStringLiteral("Out"), QStringLiteral("Nov"), QStringLiteral("Dez")};
    for (int m = 0; m < 12; ++m) {
        // One month with returns above sales: a negative bar.
        const qint64 sales = m == 7 ? -(120000 + seed * 100) : 900000 + ((m * 7919 + seed * 131) % 800000);
        out.append(Fields{{QStringLiteral("Tipo"), QStringLiteral("Grafico")}, {QStringLiteral("Codigo"), QStringLiteral("VendasMensaisData")},
                       {QStringLiteral("Valor"), amount(sales)}, {QStringLiteral("Etiqueta"), months[m]}});
    }
    for (int m = 0; m < 12; ++m) {
        out.append(Fields{{QStringLiteral("Tipo"), QStringLiteral("Grafico")}, {QStringLiteral("Codigo"), QStringLiteral("DividasMensaisData")},
                       {QStringLiteral("Valor"), QString::number(3 + (m * 5 + seed) % 17)}, {QStringLiteral("Etiqueta"), months[m]}});
    }
    for (int m = 0; m < 12; ++m) {
        out.append(Fields{{QStringLiteral("Tipo"), QStringLiteral("Grafico")}, {QStringLiteral("Codigo"), QStringLiteral("ClientesNovosData")},
                       {QStringLiteral("Valor"), QString::number((m * 3 + seed) % 14)}, {QStringLiteral("Etiqueta"), months[m]}});
    }
    return out;
}

} // namespace OfficeListRows

namespace OfficeListRows {

namespace {
QList<Fields> pageOf(const QList<Fields> &all, const SoapRequest &request, int limit)
{
    return page(all, request.field(QStringLiteral("Page")).toInt(), limit);
}

// The stored customers first, then the generated ones whose codes they do not take.
QList<Fields> entityQuery(const SoapRequest &request, const QList<Fields> &stored)
{
    QList<Fields> found = stored;
    QSet<QString> codes;
    for (const Fields &row : stored) {
        codes.insert(value(row, QStringLiteral("Entidade")));
    }
    for (const Fields &row : entities()) {
        if (!codes.contains(value(row, QStringLiteral("Entidade"))) && matches(row, {QStringLiteral("Entidade"), QStringLiteral("Nome"), QStringLiteral("Contribuinte")},
                    request.field(QStringLiteral("Query")))) {
            found.append(row);
        }
    }
    const int limit = request.field(QStringLiteral("Limite")).toInt();
    return pageOf(found, request, limit > 0 ? limit : kPageSize);
}

QList<Fields> catalogQuery(const SoapRequest &request)
{
    const QString category = request.field(QStringLiteral("Categoria")).trimmed();
    QList<Fields> found;
    for (const Fields &row : catalog()) {
        if ((category.isEmpty() || value(row, QStringLiteral("Categoria")) == category)
            && matches(row, {QStringLiteral("Referencia"), QStringLiteral("Descricao")}, request.field(QStringLiteral("Query")))) {
            found.append(row);
        }
    }
    return pageOf(found, request, kCatalogPage);
}

QList<Fields> documentQuery(const SoapRequest &request)
{
    const QString entity = request.field(QStringLiteral("Entidade")).trimmed();
    QList<Fields> found;
    for (const Fields &row : documents()) {
        if ((entity.isEmpty() || value(row, QStringLiteral("Entidade")) == entity)
            && matches(row, {QStringLiteral("Documento"), QStringLiteral("Cliente"), QStringLiteral("Entidade")},
                       request.field(QStringLiteral("Query")))) {
            found.append(row);
        }
    }
    return pageOf(found, request, kPageSize);
}
} // namespace

QStringList listActions()
{
    return {QStringLiteral("Home.Read"),     QStringLiteral("Entity.Query"),   QStringLiteral("Category.Query"),
            QStringLiteral("Catalog.Query"), QStringLiteral("Document.Query"), QStringLiteral("Supplier.Document.Query")};
}

QList<Fields> listRows(const QString &action, const SoapRequest &request, const QString &company,
                       const QList<Fields> &storedEntities)
{
    if (action == u"Home.Read") {
        return homeRows(company);
    }
    if (action == u"Entity.Query") {
        return entityQuery(request, storedEntities);
    }
    if (action == u"Category.Query") {
        return pageOf(categories(), request, kPageSize);
    }
    if (action == u"Catalog.Query") {
        return catalogQuery(request);
    }
    return documentQuery(request);
}

} // namespace OfficeListRows

void registerOfficeListHandlers(HandlerRegistry &registry)
{
    for (const QString &action : OfficeListRows::listActions()) {
        registry.add(QStringLiteral("JQ"), action, {}, HandlerRegistry::Kind::Read, [action](HandlerContext &context) {
            return SoapReply::jqRows(OfficeListRows::listRows(
                action, context.request(), context.company(),
                action == u"Entity.Query" ? EntityRows::search(context, context.field(QStringLiteral("Query")))
                                          : QList<Fields>{}));
        });
    }
}
