/*
 * Looks up a customer or an e-mail in reply rows whose fields may go by several names. Both
 * lookups get their rows from rowsOf(), which turns a parsing failure into an empty list, so they
 * then end with nothing as if no row had fitted. The name lists are tried in order and the first
 * non-empty value is taken.
 */
#include "pos/sale/classic_entity_reply.h"

#include "platform/data/xml_tree.h"
#include "pos/protocol/entity_tax_id_service.h"
#include "pos/protocol/readers/entity_search_rows.h"

#include <QHash>
#include <QStringList>

namespace {

const QStringList &emailKeys()
{
    static const QStringList keys{QStringLiteral("Email"), QStringLiteral("E_mail"),
                                  QStringLiteral("E-mail"), QStringLiteral("Mail"),
                                  QStringLiteral("Correio_Electronico"), QStringLiteral("Correio_Eletronico")};
    return keys;
}

// The text of the first child named `key` (without prefix); "" when absent.
QString childText(const XmlTree::Node &row, const QString &key)
{
    // The first child with this name decides, even when it is empty; a later one of the same name
    // is not looked at.
    for (const XmlTree::Node &child : row.children()) {
        if (child.localName() == key) {
            return child.trimmedText();
        }
    }
    return QString();
}

// The order of `keys` counts, not that of the row: with "Email" and "Mail" both filled, "Email" is
// taken wherever it stands.
QString firstOf(const XmlTree::Node &row, const QStringList &keys)
{
    for (const QString &key : keys) {
        const QString value = childText(row, key);
        if (!value.isEmpty()) {
            return value;
        }
    }
    return QString();
}

QList<XmlTree::Node> rowsOf(const QString &reply)
{
    try {
        return entitySearchRows(reply);
    } catch (...) {
        return {};
    }
}

} // namespace

std::optional<PosEntitySearchResult> ClassicEntityReply::findByVat(const QString &reply, const QString &country,
                                                                   const QString &normalizedVat)
{
    // Without this an empty search would match a named row whose tax id normalises to nothing.
    if (normalizedVat.isEmpty()) {
        return std::nullopt;
    }
    for (const XmlTree::Node &row : rowsOf(reply)) {
        const QString taxId = firstOf(row, {QStringLiteral("Contribuinte"), QStringLiteral("VatNumber"),
                                            QStringLiteral("NIF"), QStringLiteral("Nif")});
        const QString name = firstOf(row, {QStringLiteral("Nome"), QStringLiteral("Name"), QStringLiteral("Descricao"),
                                           QStringLiteral("Description")});
        // Only the comparison uses the normalised id; the result carries the id as the reply wrote
        // it.
        if (name.isEmpty() || EntityTaxIdService::normalize(country, taxId) != normalizedVat) {
            continue;
        }
        // The code and the e-mail do not decide the match and may be empty in the result.
        const QString code = firstOf(row, {QStringLiteral("Entidade"), QStringLiteral("Entity"),
                                           QStringLiteral("Codigo"), QStringLiteral("Code")});
        return PosEntitySearchResult{code, name, taxId, firstOf(row, emailKeys())};
    }
    return std::nullopt;
}

std::optional<QString> ClassicEntityReply::recordEmail(const QString &reply)
{
    for (const XmlTree::Node &row : rowsOf(reply)) {
        QHash<QString, QString> fields;
        for (const XmlTree::Node &child : row.children()) {
            // Inserting overwrites, so of several children with the same name the last one counts
            // here, unlike in childText().
            fields.insert(XmlTree::localName(child.name()), child.trimmedText());
        }
        for (const QString &key : emailKeys()) {
            const QString email = fields.value(key);
            if (!email.trimmed().isEmpty()) {
                return email;
            }
        }
    }
    return std::nullopt;
}
