// Point of sale: the terminal's configuration, its layout and catalogue, the article
// search and the article images.
#include "handler_areas.h"
#include "handler_registry.h"
#include "pos_common.h"

#include <QDateTime>
#include <QHash>
#include <QUrl>

namespace {
// The article's picture text: its own when one is stored ("" for none), else the tile this
// back end draws, relative to the session's Caminho.
const char *const imageColumn = "COALESCE(image, 'images/' || company || '/' || reference || '.png')";

// The terminal row: document type, tables and the time of access.
SoapReply posConfig(HandlerContext &context)
{
    // The row exists only when the company has a pos_config entry, and the join adds its code and
    // description. That table's key is the company, so at most one row comes back; without an
    // entry the reply is an empty data set, not an error.
    QList<Fields> rows = context.rows(
        QStringLiteral("SELECT p.document_type AS Tipo_Documento, p.tables AS Numero_Mesas, p.terminal AS Terminal, "
                       "c.code AS Empresa, c.description AS Descricao FROM pos_config p "
                       "JOIN companies c ON c.code = p.company WHERE p.company = ?"),
        {context.company()});
    for (Fields &row : rows) {
        // The time of access goes after the selected columns and is the server's local clock at
        // the moment of the reply, not something stored.
        row.append({QStringLiteral("Data_Acesso"),
                    QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
    }
    return PosCommon::rows(rows);
}

// Families of products with their images, as the layout reader expects them.
SoapReply posLayout(HandlerContext &context)
{
    // The XML is built by hand because families nest their products, which the flat records of
    // PosCommon::rows cannot express. Only families with both active and pos set appear. One with
    // no active article still gives its element, with nothing inside.
    QByteArray xml = "<Familias>";
    const QList<Fields> categories = context.rows(
        QStringLiteral("SELECT code, description FROM categories WHERE company = ? AND active = 1 AND pos = 1 "
                       "ORDER BY position"), {context.company()});
    for (const Fields &category : categories) {
        // The values stand inside double-quoted attributes, so a quote in a description would end
        // the attribute early. The replacement runs after the escape, so the ampersand of the
        // entity it puts in does not pass through the escape again.
        xml += "<Codigo_Familia Codigo=\"" + SoapReply::escape(category.value(0).second).replace('"', "&quot;")
            + "\" Descricao=\"" + SoapReply::escape(category.value(1).second).replace('"', "&quot;") + "\">";
        // One query runs per family, bound to the raw category code rather than the escaped one
        // written above. The picture text is an SQL expression, which cannot be a bound value, so
        // it is put into the statement's text; everything that comes from data stays bound.
        const QList<Fields> articles = context.rows(
            QStringLiteral("SELECT reference, description, %1 FROM articles WHERE company = ? AND category = ? "
                           "AND active = 1 ORDER BY position")
                .arg(QLatin1String(imageColumn)),
            {context.company(), category.value(0).second});
        for (const Fields &article : articles) {
            xml += "<Produto Codigo_Produto=\"" + SoapReply::escape(article.value(0).second).replace('"', "&quot;")
                + "\" Descricao_Produto=\"" + SoapReply::escape(article.value(1).second).replace('"', "&quot;")
                + "\" Imagem=\"" + SoapReply::escape(article.value(2).second).replace('"', "&quot;") + "\"/>";
        }
        xml += "</Codigo_Familia>";
    }
    return SoapReply::mobEscaped(xml + "</Familias>");
}

// Shared by the catalogue and the search. The where argument is SQL text placed after the fixed
// conditions, so it must start with AND or be empty, and its placeholders take values in order
// after the company. Callers pass only literals there and put request text in values.
QList<Fields> articleRows(const HandlerContext &context, const QString &where, const QVariantList &values)
{
    QList<Fields> rows = context.rows(
        QStringLiteral("SELECT reference AS Referencia, description AS Descricao, category AS Familia, "
                       "price_cents AS Preco_Venda, tax_rate AS Iva, %1 AS Imagem FROM articles WHERE company = ? AND active = 1 ")
                .arg(QLatin1String(imageColumn))
            + where + QStringLiteral(" ORDER BY position"),
        QVariantList{context.company()} + values);
    // Prices are stored in cents and sent as decimal text, so 250 leaves as "2.50". Index 3 is
    // Preco_Venda by its place in the SELECT above; a column inserted before it would shift the
    // conversion onto the wrong field.
    for (Fields &row : rows) {
        row[3].second = PosCommon::money(row[3].second.toLongLong());
    }
    return rows;
}

// The whole catalogue, or one category when Category is given.
SoapReply posCatalog(HandlerContext &context)
{
    const QString category = context.field(QStringLiteral("Category")).trimmed();
    if (category.isEmpty()) {
        return PosCommon::rows(articleRows(context, {}, {}));
    }
    return PosCommon::rows(articleRows(context, QStringLiteral("AND category = ?"), {category}));
}

// Without accents and case: "Café" and "cafe" read the same.
QString searchFold(const QString &text)
{
    // The KD form splits "é" into "e" and a combining accent, and dropping the non-spacing marks
    // leaves the plain letter. Both the search text and the article's texts must go through this
    // function, or they would not compare equal.
    QString out;
    for (const QChar c : text.normalized(QString::NormalizationForm_KD)) {
        if (c.category() != QChar::Mark_NonSpacing) {
            out.append(c);
        }
    }
    return out.toCaseFolded();
}

// Articles whose reference, barcode or description contains the search text, whatever its
// accents and case; at most 50.
SoapReply posReadProduct(HandlerContext &context)
{
    // An empty search text is contained in every string, so a blank Query answers with the first
    // 50 articles in catalogue order.
    const QString wanted = searchFold(context.field(QStringLiteral("Query")).trimmed());
    QHash<QString, QString> barcodes;
    // Barcodes are read apart because articleRows gives only the columns that go out in the reply;
    // they help to match but are not sent. The matching is done here and not in SQL, since
    // SQLite's LIKE ignores case for ASCII letters only and knows nothing of accents.
    const QList<Fields> codes = context.rows(
        QStringLiteral("SELECT reference, barcode FROM articles WHERE company = ? AND active = 1"), {context.company()});
    for (const Fields &row : codes) {
        barcodes.insert(row[0].second, row[1].second);
    }
    QList<Fields> found;
    for (Fields &row : articleRows(context, {}, {})) {
        const QString reference = row[0].second;
        if (searchFold(reference).contains(wanted) || searchFold(barcodes.value(reference)).contains(wanted)
            || searchFold(row[1].second).contains(wanted)) {
            found.append(std::move(row));
            // The rows arrive ordered by position, so the limit keeps the first 50 matches in that
            // order.
            if (found.size() == 50) {
                break;
            }
        }
    }
    return PosCommon::rows(found);
}

// /images/<company>/<name>.png, percent-encoded as any client sends it: the picture of the
// article whose picture text names that file (by default its reference), drawn from what its
// category holds, in the category's colour, with the article's initials.
SoapReply articleImage(HandlerContext &context)
{
    const QByteArray path = context.request().path;
    // The path is cut at the question mark and split before it is decoded, so an encoded slash in
    // a name stays part of that name. "/images/C1/A1.png" splits into an empty part, "images",
    // "C1" and "A1.png", which makes the four parts required below.
    const QList<QByteArray> parts = path.left(path.indexOf('?') < 0 ? path.size() : path.indexOf('?')).split('/');
    if (parts.size() != 4) {
        return SoapReply{404, "not found", "text/plain"};
    }
    const QString company = QUrl::fromPercentEncoding(parts[2]);
    const QString name = QUrl::fromPercentEncoding(parts[3]);
    if (!name.endsWith(QStringLiteral(".png"))) {
        return SoapReply{404, "not found", "text/plain"};
    }
    // The request is turned back into the picture text and compared with the same expression the
    // catalogue sends, so both sides agree on the name. Both values go into one arg call, which
    // leaves percent signs in the company or name alone. An article whose stored image is ""
    // matches no path, because COALESCE replaces only NULL.
    const QList<Fields> article = context.rows(
        QStringLiteral("SELECT category, description FROM articles WHERE company = ? AND %1 = ?")
            .arg(QLatin1String(imageColumn)),
        {company, QStringLiteral("images/%1/%2").arg(company, name)});
    if (article.isEmpty()) {
        return SoapReply{404, "not found", "text/plain"};
    }
    const QList<Fields> found = context.rows(
        QStringLiteral("SELECT red, green, blue FROM categories WHERE company = ? AND code = ?"),
        {company, article[0][0].second});
    if (found.isEmpty()) {
        return SoapReply{404, "not found", "text/plain"};
    }
    // Each colour part is narrowed to eight bits, so the category must hold values from 0 to 255
    // for the tile to show the colour stored.
    const TileColour colour{quint8(found[0][0].second.toInt()), quint8(found[0][1].second.toInt()),
                            quint8(found[0][2].second.toInt())};
    return SoapReply{200, articlePicture(colour, article[0][0].second, article[0][1].second),
                     "image/png"};
}
} // namespace

// The order matters: pos-001 creates the articles table that the two ALTER TABLE migrations after
// it extend. The image column stays NULL for articles without a picture text, which is what
// imageColumn relies on to fall back to the reference, while barcode starts as an empty string.
void registerPosCatalogueHandlers(HandlerRegistry &registry)
{
    registry.addMigration({QStringLiteral("pos-001"), posSchema(), seedPointOfSale});
    registry.addMigration({QStringLiteral("pos-002"), {QStringLiteral("ALTER TABLE articles ADD COLUMN image TEXT")},
                           seedPointOfSaleMore});
    registry.addMigration({QStringLiteral("pos-barcodes-open-tables-001"),
                           {QStringLiteral("ALTER TABLE articles ADD COLUMN barcode TEXT NOT NULL DEFAULT ''")},
                           seedBarcodesAndOpenTables});
    // This one changes no table; it has no statements and only runs its seed function.
    registry.addMigration({QStringLiteral("pos-picture-names-001"), {}, seedPictureNames});
    using Kind = HandlerRegistry::Kind;
    const QString mob = QStringLiteral("Mob");
    registry.add(mob, QStringLiteral("POS.Config"), {}, Kind::Read, posConfig);
    registry.add(mob, QStringLiteral("POS.XML"), {}, Kind::Read, posLayout);
    registry.add(mob, QStringLiteral("POS.Catalog"), {}, Kind::Read, posCatalog);
    registry.add(mob, QStringLiteral("POS.ReadProduct"), {}, Kind::Read, posReadProduct);
    registry.addGet(QStringLiteral("/images/"), articleImage);
}
