/*
 * Reads and joins back-end rows in which one value may sit under several field names, tried in a
 * fixed order. Some readers take the first field that is not blank, others the first that is
 * present, and the two differ when a field is there but empty. The results feed the open record,
 * the saved document's number, the category list and the entity list's cells.
 */
#include "office/shell/office_record_rows.h"

namespace OfficeRecordRows {

namespace {
QString firstNonBlankTrimmed(const Row &row, const QStringList &keys)
{
    return row.firstNonBlank(keys).trimmed();
}
} // namespace

QString presentText(const Row &row, const QStringList &keys)
{
    for (const QString &key : keys) {
        if (row.contains(key)) {
            return row.value(key).trimmed();
        }
    }
    return QString();
}

Row overlay(Row base, const Row &top)
{
    for (const auto &[key, value] : top) {
        // Blank values are written too, so an empty field of `top` wipes a filled one of `base`.
        base.insert(key, value);
    }
    return base;
}

Row mergeDocumentHeader(const Row &listRow, const Row &header)
{
    const QString name = firstNonBlankTrimmed(listRow, {QStringLiteral("Nome"), QStringLiteral("Nome_Entidade"),
                                                        QStringLiteral("Nome_Cliente"), QStringLiteral("Cliente"),
                                                        QStringLiteral("Entidade")});
    Row merged = overlay(listRow, header);
    // "Entidade" and "Cliente" are accepted from the list's row but not looked for here, so a
    // header with only those still counts as naming nobody.
    const QString headerName =
        firstNonBlankTrimmed(header, {QStringLiteral("Nome"), QStringLiteral("Nome_Entidade"), QStringLiteral("Nome_Cliente")});
    // With "Nome" as "Ana" in the list and "" in the header, the overlay has just blanked it; this
    // puts "Ana" back.
    if (headerName.isEmpty() && !name.isEmpty()) {
        merged.insert(QStringLiteral("Nome"), name);
    }
    return merged;
}

std::optional<QString> savedDocumentNumber(const Rows &reply)
{
    if (reply.isEmpty()) {
        return std::nullopt;
    }
    const Row &first = reply.constFirst();
    for (const QString &key : {QStringLiteral("Documento"), QStringLiteral("Numero"), QStringLiteral("Codigo")}) {
        // A present but blank "Documento" ends the search with "", which callers can tell from the
        // empty optional of a reply without a number field.
        if (first.contains(key)) {
            return first.value(key).trimmed();
        }
    }
    return std::nullopt;
}

QList<LookupValue> categoryItems(const Rows &rows)
{
    static const QStringList codeKeys{QStringLiteral("Categoria"), QStringLiteral("Codigo_Categoria"),
                                      QStringLiteral("Codigo"), QStringLiteral("Code"), QStringLiteral("Valor")};
    static const QStringList labelKeys{QStringLiteral("Descricao"), QStringLiteral("Description"), QStringLiteral("Nome"),
                                       QStringLiteral("Name"), QStringLiteral("Categoria_Descricao"), QStringLiteral("Valor")};
    Rows active;
    for (const Row &row : rows) {
        const QString flag = firstNonBlankTrimmed(row, {QStringLiteral("Activo"), QStringLiteral("Active")}).toLower();
        // A row without the flag, or with a blank one, counts as active. The text was lowercased,
        // so "Sim" passes while "0" drops the row.
        if (flag.isEmpty() || flag == u"1" || flag == u"true" || flag == u"sim") {
            active.append(row);
        }
    }
    return lookupRows(active, codeKeys, labelKeys);
}

const QList<QStringList> &entityListKeys()
{
    static const QList<QStringList> keys{
        {QStringLiteral("Codigo"), QStringLiteral("Entidade")},
        {QStringLiteral("Descricao"), QStringLiteral("Nome")},
        {QStringLiteral("Contribuinte")},
        {QStringLiteral("Tipo"), QStringLiteral("Tipo_Entidade")},
        {QStringLiteral("Pais")},
    };
    return keys;
}

} // namespace OfficeRecordRows
