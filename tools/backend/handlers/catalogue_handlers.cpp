// Catalogue area: the item editor's save over the point of sale's articles, the stored item
// records, the value lists only the item editor reads, and the category editor's save.
#include "catalogue_records.h"

#include "handler_areas.h"
#include "handler_context.h"
#include "handler_registry.h"
#include "field_rule_words.h"
#include "office_document_rows.h"
#include "platform/field_rules.h"
#include "record_stamps.h"
#include "value_checks.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <optional>

namespace CatalogueActions {

// The record as stored: a JSON array of [name, value] pairs, in the order they were sent.
Fields recordFromText(const QString &text)
{
    Fields out;
    for (const QJsonValue &pair : QJsonDocument::fromJson(text.toUtf8()).array()) {
        const QJsonArray entry = pair.toArray();
        if (entry.size() == 2) {
            out.append({entry.at(0).toString(), entry.at(1).toString()});
        }
    }
    return out;
}

QString recordText(const Fields &record)
{
    QJsonArray array;
    for (const auto &[name, value] : record) {
        array.append(QJsonArray{name, value});
    }
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

void setField(Fields &fields, const QString &name, const QString &value)
{
    for (auto &[key, existing] : fields) {
        if (key == name) {
            existing = value;
            return;
        }
    }
    fields.append({name, value});
}

std::optional<QString> fieldOf(const Fields &fields, const QString &name)
{
    for (const auto &[key, value] : fields) {
        if (key == name) {
            return value;
        }
    }
    return std::nullopt;
}

bool isOn(const QString &text)
{
    const QString value = text.trimmed().toLower();
    return value == u"1" || value == u"true" || value == u"sim";
}

// The company's VAT codes and their rates, as Lookup.Vat offers them.
const QList<std::pair<QString, int>> &vatRates()
{
    static const QList<std::pair<QString, int>> rates{{QStringLiteral("NOR"), 23},
                                                      {QStringLiteral("INT"), 13},
                                                      {QStringLiteral("RED"), 6},
                                                      {QStringLiteral("ISE"), 0}};
    return rates;
}

std::optional<int> rateOfVatCode(const QString &code)
{
    for (const auto &[known, rate] : vatRates()) {
        if (known.compare(code.trimmed(), Qt::CaseInsensitive) == 0) {
            return rate;
        }
    }
    return std::nullopt;
}

QString vatCodeOfRate(int rate)
{
    for (const auto &[code, known] : vatRates()) {
        if (known == rate) {
            return code;
        }
    }
    return QString();
}

// A sale price as its field allows it (numeric 19,4): not negative, fifteen whole digits and
// four decimals, read exactly; blank is 0.
FieldRules::Checked salePrice(const QString &text)
{
    FieldRules::NumberRule rule;
    rule.required = true;
    rule.maximum = QStringLiteral("999999999999999.9999");
    rule.decimals = 4;
    return FieldRules::number(text, rule);
}

// The price the point of sale charges, in whole cents: half a cent up. The article keeps its
// four decimals in its record.
qint64 saleCents(const QString &price)
{
    const qsizetype point = price.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? price : price.left(point);
    const QString fraction = (point < 0 ? QString() : price.mid(point + 1)).leftJustified(3, QLatin1Char('0'));
    return whole.toLongLong() * 100 + fraction.left(2).toLongLong() + (fraction.at(2) >= u'5' ? 1 : 0);
}

// The same price in hundredths of a cent ("10.005" -> 100050), its four decimals whole.
qint64 saleHundredths(const QString &price)
{
    const qsizetype point = price.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? price : price.left(point);
    const QString fraction = (point < 0 ? QString() : price.mid(point + 1)).leftJustified(4, QLatin1Char('0'));
    return whole.toLongLong() * 10000 + fraction.left(4).toLongLong();
}

// The elements the request carries after its protocol fields, in order. The change stamp is
// the back end's, never kept from a request.
Fields sentFields(const HandlerContext &context)
{
    static const QStringList protocol{QStringLiteral("Action"), QStringLiteral("Version"), QStringLiteral("Query"),
                                      QStringLiteral("Page"), QStringLiteral("Data_Alteracao")};
    Fields out;
    for (const SoapNode &child : context.request().job.children) {
        if (!protocol.contains(child.name)) {
            out.append({child.name, child.text.trimmed()});
        }
    }
    return out;
}

// Create or update the article of Referencia with every field sent; an empty element clears
// its field. A change names its article in the query; a new article leaves the query empty and
// must not take a code that is already used. A change naming an article that is not there any
// more is refused, stamp or not, never made a create: it would bring back what was removed; it
// is refused too when it sends the stamp it read and the article changed since. Refuses a blank
// code or description, an unknown category and a price that does not read, before anything is
// written. The answer names the article and the stamp it now has.
SoapReply catalogSave(HandlerContext &context)
{
    const QString named = context.field(QStringLiteral("Query")).trimmed();
    const bool create = named.isEmpty();
    const Fields sent = sentFields(context);
    ValueChecks::textLengths(sent);
    QString reference = fieldOf(sent, QStringLiteral("Referencia")).value_or(QString()).trimmed();
    if (reference.isEmpty()) {
        reference = named;
    }
    if (reference.isEmpty()) {
        throw HandlerError(QStringLiteral("Erro_Artigo"), QStringLiteral("Indique o código do artigo."));
    }
    const QList<Fields> stored = context.rows(
        QStringLiteral("SELECT record, tax_rate, service, stock_managed, changed_at FROM articles "
                       "WHERE company = ? AND reference = ?"),
        {context.company(), create ? reference : named});
    if (!create && stored.isEmpty()) {
        throw HandlerError(QStringLiteral("Erro_Artigo_Inexistente"), QStringLiteral("O artigo %1 não existe.").arg(named));
    }
    if (!create && reference != named) {
        throw HandlerError(QStringLiteral("Erro_Artigo"), QStringLiteral("O código do artigo %1 não se altera.").arg(named));
    }
    const QString stamp = stored.isEmpty() ? QString() : stored.first().at(4).second;
    if (!create) {
        RecordStamps::requireUnchanged(context.field(QStringLiteral("Data_Alteracao")), stamp);
    }
    Fields record = stored.isEmpty() ? Fields() : recordFromText(stored.first().at(0).second);
    for (const auto &[name, value] : sent) {
        setField(record, name, value);
    }
    setField(record, QStringLiteral("Referencia"), reference);
    const QString description = fieldOf(record, QStringLiteral("Descricao")).value_or(QString()).trimmed();
    if (description.isEmpty()) {
        throw HandlerError(QStringLiteral("Erro_Artigo"), QStringLiteral("Indique a descrição do artigo."));
    }
    const QString category = fieldOf(record, QStringLiteral("Categoria")).value_or(QString()).trimmed();
    if (category.isEmpty()) {
        throw HandlerError(QStringLiteral("Erro_Artigo"), QStringLiteral("Indique a categoria do artigo."));
    }
    if (context.scalar(QStringLiteral("SELECT COUNT(*) FROM categories WHERE company = ? AND code = ?"),
                       {context.company(), category})
            .toInt()
        == 0) {
        throw HandlerError(QStringLiteral("Erro_Artigo"), QStringLiteral("A categoria %1 não existe.").arg(category));
    }
    const std::optional<QString> priceKept = fieldOf(record, QStringLiteral("Preco_Venda"));
    // An article stored without the field keeps the price it is charged; a blank one is no price.
    const QString priceText = priceKept || stored.isEmpty()
        ? priceKept.value_or(QString())
        : OfficeDocumentRows::amount(context
                                         .scalar(QStringLiteral("SELECT price_cents FROM articles WHERE company = ? "
                                                                "AND reference = ?"),
                                                 {context.company(), reference})
                                         .toLongLong());
    const FieldRules::Checked price = salePrice(priceText);
    if (priceText.trimmed().isEmpty()) {
        throw HandlerError(QStringLiteral("Erro_Artigo"), QStringLiteral("Indique o preço de venda do artigo."));
    }
    if (price.ok() && saleCents(price.value) * 100 != saleHundredths(price.value)) {
        // The till charges whole cents: a price it would round is refused, not changed.
        throw HandlerError(QStringLiteral("Erro_Artigo"),
                           QStringLiteral("O preço de venda \"%1\" não é aceite: a venda cobra no máximo 2 casas "
                                          "decimais.")
                               .arg(priceText.trimmed()));
    }
    if (!price.ok()) {
        // A price that reads but has too many digits says which; anything else is no price.
        const FieldRules::Checked any = FieldRules::number(priceText, FieldRules::NumberRule{QString(), QString(), -1, false});
        const bool readsAsNumber = any.ok() && FieldRules::compareDecimal(any.value, QStringLiteral("0")) >= 0;
        throw HandlerError(QStringLiteral("Erro_Artigo"),
                           readsAsNumber ? QStringLiteral("O preço de venda \"%1\" não é aceite. %2").arg(priceText.trimmed(), fieldRuleWords(price))
                                         : QStringLiteral("O preço de venda \"%1\" não é um número válido.").arg(priceText.trimmed()));
    }
    const std::optional<qint64> cents = saleCents(price.value);
    const int storedRate = stored.isEmpty() ? 23 : stored.first().at(1).second.toInt();
    const int rate = rateOfVatCode(fieldOf(record, QStringLiteral("Codigo_Iva_Empresa")).value_or(QString())).value_or(storedRate);
    const QString barcode = fieldOf(record, QStringLiteral("EAN")).value_or(QString()).trimmed();
    const bool active = isOn(fieldOf(record, QStringLiteral("Activo")).value_or(QStringLiteral("1")));
    const std::optional<QString> serviceText = fieldOf(record, QStringLiteral("Servico"));
    const std::optional<QString> stockText = fieldOf(record, QStringLiteral("Estoque"));
    const bool service = serviceText ? isOn(*serviceText) : (!stored.isEmpty() && stored.first().at(2).second.toInt() != 0);
    const bool stock = stockText ? isOn(*stockText) : (!stored.isEmpty() && stored.first().at(3).second.toInt() != 0);
    const QString text = recordText(record);
    if (create && !stored.isEmpty()) {
        throw HandlerError(QStringLiteral("Erro_Artigo_Existente"),
                           QStringLiteral("Já existe um artigo com o código %1.").arg(reference));
    }
    const QString newStamp = RecordStamps::next(stamp);

    if (stored.isEmpty()) {
        const int position = context
                                 .scalar(QStringLiteral("SELECT COALESCE(MAX(position), 0) + 1 FROM articles "
                                                        "WHERE company = ? AND category = ?"),
                                         {context.company(), category})
                                 .toInt();
        context.exec(QStringLiteral("INSERT INTO articles (company, reference, description, category, price_cents, "
                                    "tax_rate, exemption, position, barcode, active, service, stock_managed, record, "
                                    "created_on, changed_at) VALUES (?, ?, ?, ?, ?, ?, '', ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {context.company(), reference, description, category, *cents, rate, position, barcode,
                      active ? 1 : 0, service ? 1 : 0, stock ? 1 : 0, text, QDate::currentDate().toString(Qt::ISODate),
                      newStamp});
    } else {
        context.exec(QStringLiteral("UPDATE articles SET description = ?, category = ?, price_cents = ?, tax_rate = ?, "
                                    "barcode = ?, active = ?, service = ?, stock_managed = ?, record = ?, changed_at = ? "
                                    "WHERE company = ? AND reference = ?"),
                     {description, category, *cents, rate, barcode, active ? 1 : 0, service ? 1 : 0, stock ? 1 : 0,
                      text, newStamp, context.company(), reference});
    }
    return SoapReply::jqRows({{{QStringLiteral("Erro"), QStringLiteral("0")},
                               {QStringLiteral("Referencia"), reference},
                               {QStringLiteral("Data_Alteracao"), newStamp}}});
}

// The whole category of Categoria: a field left out is stored empty, so an absent Pai means no
// parent. A change names its category in the query; a create leaves it empty and must not take
// a code that is already used. A change naming a category that is not there any more is
// refused, stamp or not, never made a create; one that sends the stamp it read is refused when
// the category changed since. Refuses a blank code or description and an unknown parent, before
// anything is written. The answer names the category and the stamp it now has.
SoapReply categorySave(HandlerContext &context)
{
    const QString named = context.field(QStringLiteral("Query")).trimmed();
    const bool create = named.isEmpty();
    QString code = context.field(QStringLiteral("Categoria")).trimmed();
    if (code.isEmpty()) {
        code = named;
    }
    if (code.isEmpty()) {
        throw HandlerError(QStringLiteral("Erro_Categoria"), QStringLiteral("Indique o código da categoria."));
    }
    const QList<Fields> stored = context.rows(
        QStringLiteral("SELECT changed_at FROM categories WHERE company = ? AND code = ?"), {context.company(), code});
    if (!create && (code != named || stored.isEmpty())) {
        throw HandlerError(QStringLiteral("Erro_Categoria_Inexistente"),
                           QStringLiteral("A categoria %1 não existe.").arg(named));
    }
    const QString stamp = stored.isEmpty() ? QString() : stored.first().at(0).second;
    if (!create) {
        RecordStamps::requireUnchanged(context.field(QStringLiteral("Data_Alteracao")), stamp);
    }
    const QString description = context.field(QStringLiteral("Descricao")).trimmed();
    if (description.isEmpty()) {
        throw HandlerError(QStringLiteral("Erro_Categoria"), QStringLiteral("Indique a descrição da categoria."));
    }
    ValueChecks::textLengths({{QStringLiteral("Descricao"), description}});
    const QString parent = context.field(QStringLiteral("Pai")).trimmed();
    if (parent == code) {
        throw HandlerError(QStringLiteral("Erro_Categoria"),
                           QStringLiteral("Uma categoria não pode ser a sua própria categoria-mãe."));
    }
    if (!parent.isEmpty()
        && context.scalar(QStringLiteral("SELECT COUNT(*) FROM categories WHERE company = ? AND code = ?"),
                          {context.company(), parent})
                   .toInt()
            == 0) {
        throw HandlerError(QStringLiteral("Erro_Categoria"), QStringLiteral("A categoria-mãe %1 não existe.").arg(parent));
    }
    const QString orderText = context.field(QStringLiteral("Ordem")).trimmed();
    bool ok = false;
    const int order = orderText.toInt(&ok);
    if (!orderText.isEmpty() && (!ok || order < 0)) {
        throw HandlerError(QStringLiteral("Erro_Categoria"),
                           QStringLiteral("A ordem da categoria é um número inteiro, 0 ou mais (recebido \"%1\").")
                               .arg(orderText));
    }
    const int position = ok ? order : 0;
    const int active = isOn(context.field(QStringLiteral("Activo"))) ? 1 : 0;
    const int pos = isOn(context.field(QStringLiteral("POS"))) ? 1 : 0;
    if (create && !stored.isEmpty()) {
        throw HandlerError(QStringLiteral("Erro_Categoria"),
                           QStringLiteral("Já existe uma categoria com o código %1.").arg(code));
    }
    const QString newStamp = RecordStamps::next(stamp);
    if (!create) {
        context.exec(QStringLiteral("UPDATE categories SET description = ?, parent = ?, position = ?, active = ?, pos = ?, "
                                    "changed_at = ? WHERE company = ? AND code = ?"),
                     {description, parent, position, active, pos, newStamp, context.company(), code});
    } else {
        // A new category takes a neutral grey for its tiles.
        context.exec(QStringLiteral("INSERT INTO categories (company, code, description, position, red, green, blue, "
                                    "parent, active, pos, changed_at) VALUES (?, ?, ?, ?, 117, 117, 117, ?, ?, ?, ?)"),
                     {context.company(), code, description, position, parent, active, pos, newStamp});
    }
    return SoapReply::jqRows({{{QStringLiteral("Erro"), QStringLiteral("0")},
                               {QStringLiteral("Categoria"), code},
                               {QStringLiteral("Data_Alteracao"), newStamp}}});
}

using CataloguePairs = QList<std::pair<const char *, const char *>>;

SoapReply catalogueList(const CataloguePairs &pairs, const QString &codeKey)
{
    QList<Fields> rows;
    for (const auto &[code, label] : pairs) {
        rows.append({{codeKey, QString::fromUtf8(code)}, {QStringLiteral("Descricao"), QString::fromUtf8(label)}});
    }
    return SoapReply::jqRows(rows);
}

// Units: every unit for an empty query, else those of one measure ("Area", "Peso", "Volume").
SoapReply units(HandlerContext &context)
{
    const QString measure = context.field(QStringLiteral("Query")).trimmed().toLower();
    if (measure == u"area") {
        return catalogueList({{"M2", "Metro quadrado"}, {"CM2", "Centímetro quadrado"}}, QStringLiteral("Unidade"));
    }
    if (measure == u"peso") {
        return catalogueList({{"KG", "Quilograma"}, {"G", "Grama"}}, QStringLiteral("Unidade"));
    }
    if (measure == u"volume") {
        return catalogueList({{"L", "Litro"}, {"CL", "Centilitro"}, {"M3", "Metro cúbico"}}, QStringLiteral("Unidade"));
    }
    return catalogueList({{"UN", "Unidade"}, {"KG", "Quilograma"}, {"L", "Litro"}, {"CX", "Caixa"}, {"DZ", "Dúzia"}},
                         QStringLiteral("Unidade"));
}

void seedCatalogueItem(QSqlDatabase &db, const QString &company, const QString &reference, const Fields &extra,
                       bool stock)
{
    const QList<Fields> base = [&] {
        QSqlQuery query = runSql(db,
                                 QStringLiteral("SELECT description, category, price_cents, active FROM articles "
                                                "WHERE company = ? AND reference = ?"),
                                 {company, reference});
        QList<Fields> out;
        if (query.next()) {
            out.append({{QStringLiteral("Descricao"), query.value(0).toString()},
                        {QStringLiteral("Categoria"), query.value(1).toString()},
                        {QStringLiteral("Preco_Venda"), OfficeDocumentRows::amount(query.value(2).toLongLong())},
                        {QStringLiteral("Activo"), query.value(3).toString()}});
        }
        return out;
    }();
    if (base.isEmpty()) {
        return;
    }
    Fields record{{QStringLiteral("Referencia"), reference}};
    record += base.first();
    record += extra;
    setField(record, QStringLiteral("Servico"), QStringLiteral("0"));
    setField(record, QStringLiteral("Estoque"), stock ? QStringLiteral("1") : QStringLiteral("0"));
    runSql(db,
           QStringLiteral("UPDATE articles SET record = ?, stock_managed = ?, barcode = COALESCE(NULLIF(?, ''), barcode) "
                          "WHERE company = ? AND reference = ?"),
           {recordText(record), stock ? 1 : 0, fieldOf(record, QStringLiteral("EAN")).value_or(QString()), company, reference});
}

// The service and stock flags of the articles, added here unless the document lines' area
// already added them.
void ensureArticleFlags(QSqlDatabase &db)
{
    QStringList columns;
    QSqlQuery info = runSql(db, QStringLiteral("PRAGMA table_info(articles)"));
    while (info.next()) {
        columns.append(info.value(1).toString());
    }
    if (!columns.contains(QStringLiteral("service"))) {
        runSql(db, QStringLiteral("ALTER TABLE articles ADD COLUMN service INTEGER NOT NULL DEFAULT 0"));
    }
    if (!columns.contains(QStringLiteral("stock_managed"))) {
        runSql(db, QStringLiteral("ALTER TABLE articles ADD COLUMN stock_managed INTEGER NOT NULL DEFAULT 0"));
    }
}

// A grocery item and a coffee with the editor's fields filled, and one service.
void seedCatalogueItems(QSqlDatabase &db)
{
    ensureArticleFlags(db);
    for (const QString &company : {QStringLiteral("x"), QStringLiteral("LOJA2")}) {
        seedCatalogueItem(db, company, QStringLiteral("MER003"),
                          {{QStringLiteral("Unidade"), QStringLiteral("L")},
                           {QStringLiteral("EAN"), QStringLiteral("5601234000036")},
                           {QStringLiteral("Codigo_Iva_Empresa"), QStringLiteral("RED")},
                           {QStringLiteral("Grupo_Imposto"), QStringLiteral("G3")},
                           {QStringLiteral("Centro_Custo"), QStringLiteral("LOJA")},
                           {QStringLiteral("Categoria_Financeira"), QStringLiteral("VND")},
                           {QStringLiteral("Tipo_Produto"), QStringLiteral("M")},
                           {QStringLiteral("Peso_Liquido"), QStringLiteral("0,690")},
                           {QStringLiteral("Peso_Bruto"), QStringLiteral("1,150")},
                           {QStringLiteral("Peso_Unidade"), QStringLiteral("KG")},
                           {QStringLiteral("Volume"), QStringLiteral("0,75")},
                           {QStringLiteral("Volume_Unidade"), QStringLiteral("L")},
                           {QStringLiteral("Cor"), QStringLiteral("rgb(128, 128, 0)")},
                           {QStringLiteral("Pais_Fabricacao"), QStringLiteral("PT")},
                           {QStringLiteral("Existencias"), QStringLiteral("24,000")}},
                          true);
        seedCatalogueItem(db, company, QStringLiteral("CAF001"),
                          {{QStringLiteral("Unidade"), QStringLiteral("UN")},
                           {QStringLiteral("Codigo_Iva_Empresa"), QStringLiteral("INT")},
                           {QStringLiteral("Grupo_Imposto"), QStringLiteral("G2")},
                           {QStringLiteral("Centro_Custo"), QStringLiteral("BAR")},
                           {QStringLiteral("Categoria_Financeira"), QStringLiteral("VND")},
                           {QStringLiteral("POS"), QStringLiteral("1")}},
                          false);
        // The delivery service the document lines also offer; whichever area seeds it first.
        runSql(db,
               QStringLiteral("INSERT OR IGNORE INTO articles (company, reference, description, category, price_cents, "
                              "tax_rate, exemption, position, service) "
                              "VALUES (?, 'DIV013', 'Serviço de entrega ao domicílio', 'DIV', 250, 23, '', 998, 1)"),
               {company});
    }
}

} // namespace CatalogueActions

namespace CatalogueRecords {

void completeArticle(const HandlerContext &context, const QString &reference, Fields &row)
{
    using namespace CatalogueActions;
    const QList<Fields> stored = context.rows(
        QStringLiteral("SELECT record, service, stock_managed, tax_rate, barcode, changed_at FROM articles "
                       "WHERE company = ? AND reference = ?"),
        {context.company(), reference});
    if (stored.isEmpty()) {
        return;
    }
    // The stamp a change sends back, so it is not laid over another clerk's later one.
    setField(row, QStringLiteral("Data_Alteracao"), stored.first().at(5).second);
    const Fields record = recordFromText(stored.first().at(0).second);
    if (!record.isEmpty()) {
        for (const auto &[name, value] : record) {
            setField(row, name, value);
        }
        return;
    }
    setField(row, QStringLiteral("Servico"), stored.first().at(1).second.toInt() ? QStringLiteral("1") : QStringLiteral("0"));
    setField(row, QStringLiteral("Estoque"), stored.first().at(2).second.toInt() ? QStringLiteral("1") : QStringLiteral("0"));
    const QString vatCode = vatCodeOfRate(stored.first().at(3).second.toInt());
    if (!vatCode.isEmpty()) {
        setField(row, QStringLiteral("Codigo_Iva_Empresa"), vatCode);
    }
    if (!stored.first().at(4).second.isEmpty()) {
        setField(row, QStringLiteral("EAN"), stored.first().at(4).second);
    }
}

} // namespace CatalogueRecords

void registerCatalogueHandlers(HandlerRegistry &registry)
{
    using namespace CatalogueActions;
    registry.addMigration({QStringLiteral("catalogue-items-001"),
                           {QStringLiteral("ALTER TABLE articles ADD COLUMN record TEXT NOT NULL DEFAULT ''")},
                           seedCatalogueItems});
    // The day each article was created: the stored ones over the past year, one in seven this month.
    registry.addMigration({QStringLiteral("catalogue-items-002-created"),
                           {QStringLiteral("ALTER TABLE articles ADD COLUMN created_on TEXT NOT NULL DEFAULT ''"),
                            QStringLiteral("UPDATE articles SET created_on = CASE WHEN rowid % 7 = 0 "
                                           "THEN date('now', 'localtime', 'start of month') "
                                           "ELSE date('now', 'localtime', 'start of month', '-' || (1 + (rowid * 37) % 330) "
                                           "|| ' days') END")},
                           {}});
    // Every article starts with one stamp; each save gives it a later one.
    registry.addMigration({QStringLiteral("catalogue-items-003-change-stamp"),
                           {QStringLiteral("ALTER TABLE articles ADD COLUMN changed_at TEXT NOT NULL DEFAULT '%1'")
                                .arg(QLatin1String(RecordStamps::initial))},
                           {}});
    // The categories too: two clerks may change one at once.
    registry.addMigration({QStringLiteral("catalogue-categories-001-change-stamp"),
                           {QStringLiteral("ALTER TABLE categories ADD COLUMN changed_at TEXT NOT NULL DEFAULT '%1'")
                                .arg(QLatin1String(RecordStamps::initial))},
                           {}});
    using Kind = HandlerRegistry::Kind;
    const QString jq = QStringLiteral("JQ");
    registry.add(jq, QStringLiteral("Catalog.Save"), {}, Kind::Write, catalogSave);
    registry.add(jq, QStringLiteral("Category.Save"), {}, Kind::Write, categorySave);
    registry.add(jq, QStringLiteral("Lookup.Unit"), {}, Kind::Read, units);
    registry.add(jq, QStringLiteral("Lookup.ProductType"), {}, Kind::Read, [](HandlerContext &) {
        return catalogueList({{"M", "Mercadoria"}, {"P", "Produto acabado"}, {"S", "Serviço"}, {"MP", "Matéria-prima"}},
                             QStringLiteral("Tipo_Produto"));
    });
    registry.add(jq, QStringLiteral("Lookup.CostCenter"), {}, Kind::Read, [](HandlerContext &) {
        return catalogueList({{"LOJA", "Loja"}, {"BAR", "Bar"}, {"COZ", "Cozinha"}}, QStringLiteral("Centro_Custo"));
    });
    registry.add(jq, QStringLiteral("Lookup.FinancialCategory"), {}, Kind::Read, [](HandlerContext &) {
        return catalogueList({{"VND", "Venda de mercadorias"}, {"SRV", "Prestação de serviços"}}, QStringLiteral("Categoria"));
    });
    registry.add(jq, QStringLiteral("Lookup.TaxData"), {}, Kind::Read, [](HandlerContext &context) {
        if (context.field(QStringLiteral("Query")).trimmed().compare(QStringLiteral("Entrada"), Qt::CaseInsensitive) == 0) {
            return catalogueList({{"E01", "Compra para revenda"}, {"E02", "Compra para consumo"}}, QStringLiteral("Dado_Tributario"));
        }
        return catalogueList({{"S01", "Venda de mercadoria"}, {"S02", "Prestação de serviço"}}, QStringLiteral("Dado_Tributario"));
    });
    registry.add(jq, QStringLiteral("Lookup.TaxGroup"), {}, Kind::Read, [](HandlerContext &) {
        return catalogueList({{"G1", "Taxa normal"}, {"G2", "Taxa intermédia"}, {"G3", "Taxa reduzida"}, {"G4", "Isento"}},
                             QStringLiteral("Grupo_Imposto"));
    });
}
