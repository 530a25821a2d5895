/*
 * Turns a report reply into rows of named fields and reads values out of them. parseRows() gathers
 * the elements of every document found in the reply and tries four ways of spotting rows, from the
 * most specific to the loosest. reportValue() then looks a value up under several possible field
 * names, and refusal() uses it to tell an error answer from a report. The text helpers serve the
 * lookup and the report layout.
 */
#include "pos/reports/pos_report_reader.h"

#include "platform/data/xml_tree.h"
#include "pos/protocol/readers/pos_refusal_reason.h"
#include "pos/protocol/readers/pos_reply_text.h"

#include <QRegularExpression>

#include <optional>

namespace {
// A row of the child elements of `element`: local name, trimmed, and all text below it.
std::optional<PosReportRow> rowOf(const XmlTree::Node &element)
{
    // Fields with blank text are kept, since only the name is checked here; reportValue() passes
    // over them later. An element without child elements gives no row at all.
    PosReportRow row;
    for (const XmlTree::Node &child : element.children()) {
        const QString name = child.localName().trimmed();
        if (!name.isEmpty()) {
            row.fields.insert(name, child.trimmedText());
        }
    }
    if (row.fields.isEmpty()) {
        return std::nullopt;
    }
    return row;
}

QList<PosReportRow> rowsNamed(const QList<XmlTree::Node> &elements, const QString &name)
{
    QList<PosReportRow> out;
    for (const XmlTree::Node &element : elements) {
        if (element.localName() == name) {
            if (std::optional<PosReportRow> row = rowOf(element)) {
                out.append(*row);
            }
        }
    }
    return out;
}

// Needs at least two children, all of them leaves, and one whose name contains "total" or
// "documento" in any case. An element holding "Tipo_Documento" and "Valor_Total" passes; the
// element around it does not, as its child is no leaf.
bool looksLikeRow(const XmlTree::Node &element)
{
    const QList<XmlTree::Node> children = element.children();
    if (children.size() < 2) {
        return false;
    }
    bool named = false;
    for (const XmlTree::Node &child : children) {
        if (!child.isLeaf()) {
            return false;
        }
        const QString lower = child.localName().toLower();
        named = named || lower.contains(QLatin1String("total")) || lower.contains(QLatin1String("documento"));
    }
    return named;
}

} // namespace

QList<PosReportRow> PosReportReader::parseRows(const QString &reply)
{
    // The rows may stand in the reply or in a payload it carries, in any of its forms.
    const QList<XmlTree> documents = PosReplyText::documents(reply);
    QList<XmlTree::Node> elements;
    for (const XmlTree &document : documents) {
        elements += document.elements();
    }
    QList<PosReportRow> out = rowsNamed(elements, QStringLiteral("Empresa"));
    // Each further way is tried only when those before it found nothing, so rows matched by one
    // are not added again by another.
    if (out.isEmpty()) {
        out = rowsNamed(elements, QStringLiteral("Table"));
    }
    if (!out.isEmpty()) {
        return out;
    }
    // Next, the direct children of "Message" are taken whatever their names, provided they have
    // child elements of their own.
    for (const XmlTree::Node &element : elements) {
        if (element.localName() != u"Message") {
            continue;
        }
        for (const XmlTree::Node &child : element.children()) {
            if (std::optional<PosReportRow> row = rowOf(child)) {
                out.append(*row);
            }
        }
    }
    if (!out.isEmpty()) {
        return out;
    }
    // Last resort: the shape of an element decides, not its name.
    for (const XmlTree::Node &element : elements) {
        if (looksLikeRow(element)) {
            if (std::optional<PosReportRow> row = rowOf(element)) {
                out.append(*row);
            }
        }
    }
    return out;
}

QString PosReportReader::reportValue(const PosReportRow &row, const QStringList &fieldNames)
{
    for (const QString &name : fieldNames) {
        const QString exact = row.fields.value(name).trimmed();
        if (!exact.isEmpty()) {
            return collapse(exact);
        }
        // The other spellings of one name are tried before the next name, so the order of names
        // outranks exact case: for "Total" then "Valor_Total", a row with "TOTAL" 5 and
        // "Valor_Total" 9 gives 5.
        for (const auto &[key, value] : row.fields) {
            if (key.compare(name, Qt::CaseInsensitive) == 0 && !value.trimmed().isEmpty()) {
                return collapse(value);
            }
        }
    }
    return {};
}

QString PosReportReader::normalizeReportToken(const QString &text)
{
    // The two strings are read by position and must stay equally long and in step. Capitals are
    // enough, as the text is put in upper case first: "Crédito 2" becomes "CREDITO2".
    static const QString from = QStringLiteral("ÁÀÂÃÄÉÈÊËÍÌÎÏÓÒÔÕÖÚÙÛÜÇ");
    static const QString to = QStringLiteral("AAAAAEEEEIIIIOOOOOUUUUC");
    QString out;
    for (QChar c : text.toUpper()) {
        const qsizetype accented = from.indexOf(c);
        if (accented >= 0) {
            c = to.at(accented);
        }
        if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) {
            out.append(c);
        }
    }
    return out;
}

QString PosReportReader::collapse(const QString &text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // Runs of tabs and line breaks become one blank as well, so a value never breaks a printed
    // line.
    return QString(text).replace(blanks, QStringLiteral(" ")).trimmed();
}

std::optional<QString> PosReportReader::refusal(const QList<PosReportRow> &rows)
{
    // A refusal is a single row; with several rows, or none, a status is not even looked at.
    if (rows.size() != 1) {
        return std::nullopt;
    }
    const QString status = reportValue(rows.first(), {QStringLiteral("Status")}).toUpper();
    static const QStringList refusing{QStringLiteral("ERRO"), QStringLiteral("ERROR"), QStringLiteral("FAIL"),
                                      QStringLiteral("NOK")};
    // The status was put in upper case above, so "Erro" matches "ERRO". A missing or different
    // status means no refusal.
    if (!refusing.contains(status)) {
        return std::nullopt;
    }
    return PosRefusalReason::fromFields(rows.first().fields);
}
