/*
 * Turns a back end reply into the mail settings and the document to send, and derives the subject
 * and file name from them. The order of reading matters: an error element in the reply wins, then
 * the data row is searched, then its fields are copied under alternative names, and last the
 * required ones are checked. A payload is returned only when those checks pass.
 */
#include "pos/documents/email/pos_document_email_payload.h"

#include "core/errors/keyed_error.h"
#include "platform/data/xml_parse_error.h"
#include "platform/data/xml_tree.h"
#include "platform/errors/general_error.h"

#include <QRegularExpression>
#include <QStringList>

#include <optional>

namespace {

// Documents embedded as text are opened when met at these depths.
constexpr int deepestOpenedDepth = 1;

// Gives the text of the first error element, even a blank one, or an empty string when there is
// none. A reply that does not parse also gives an empty string; fromSoapResponse() parses it again
// for the row and reports the failure there.
QString firstErrorText(const QString &reply)
{
    try {
        const XmlTree tree = XmlTree::parse(reply);
        for (const XmlTree::Node &element : tree.elements()) {
            const QString name = element.localName();
            if (name == u"Error" || name == u"Erro") {
                return element.text();
            }
        }
    } catch (const XmlParseError &) {
    }
    return {};
}

// Only a direct SmtpHost child marks a row. The other host names accepted later do not, though a
// blank SmtpHost does.
bool isRow(const XmlTree::Node &element)
{
    for (const XmlTree::Node &child : element.children()) {
        if (child.localName() == u"SmtpHost") {
            return true;
        }
    }
    return false;
}

// Each element is tested as a row before its text is opened, and an embedded document is searched
// to its end before the next element, so the first match in that order wins.
std::optional<XmlTree::Node> findRow(const XmlTree &tree, int depth)
{
    for (const XmlTree::Node &element : tree.elements()) {
        if (isRow(element)) {
            return element;
        }
        // The reply is depth 0, so text is opened at depths 0 and 1; a document at depth 2 is
        // searched for rows but nothing inside it is opened.
        if (depth > deepestOpenedDepth || !element.isLeaf()) {
            continue;
        }
        const QString text = element.trimmedText();
        if (!text.contains(QStringLiteral("<Table")) && !text.contains(QStringLiteral("<NewDataSet"))) {
            continue;
        }
        // Text that merely looks like a document is skipped and the search goes on, so one bad
        // embedded text does not hide a row further on.
        try {
            if (std::optional<XmlTree::Node> row = findRow(XmlTree::parse(text), depth + 1)) {
                return row;
            }
        } catch (const XmlParseError &) {
        }
    }
    return std::nullopt;
}

// The whole text of the first child named exactly like one of `names`; blank counts.
QString field(const XmlTree::Node &row, const QStringList &names)
{
    // The order of the children decides, not that of the names: if Host stands before SmtpHost in
    // the row, Host is taken.
    for (const XmlTree::Node &child : row.children()) {
        if (names.contains(child.localName())) {
            return child.text();
        }
    }
    return {};
}

QString trimmedField(const XmlTree::Node &row, const QStringList &names)
{
    return field(row, names).trimmed();
}

// The first missing field decides the error. The values arrive trimmed, so one made of spaces
// counts as missing. Fields not tested here, such as the label or the company, may stay empty.
void validate(const PosDocumentEmailPayload &payload)
{
    if (payload.smtpHost.isEmpty()) {
        throw KeyedError<GeneralError>(QStringLiteral("emailSmtpServerMissing"));
    }
    if (payload.smtpUser.isEmpty()) {
        throw KeyedError<GeneralError>(QStringLiteral("emailSmtpUserMissing"));
    }
    if (payload.smtpPassword.isEmpty()) {
        throw KeyedError<GeneralError>(QStringLiteral("emailSmtpPasswordMissing"));
    }
    if (payload.fromEmail.isEmpty()) {
        throw KeyedError<GeneralError>(QStringLiteral("emailSenderMissing"));
    }
    if (payload.documentXml.isEmpty()) {
        throw KeyedError<GeneralError>(QStringLiteral("emailDocumentXmlMissing"));
    }
}

} // namespace

PosDocumentEmailPayload PosDocumentEmailPayload::fromSoapResponse(const QString &reply)
{
    const QString error = firstErrorText(reply).trimmed();
    if (!error.isEmpty()) {
        throw GeneralError(error);
    }
    std::optional<XmlTree::Node> row;
    try {
        row = findRow(XmlTree::parse(reply), 0);
    } catch (const XmlParseError &) {
        // The parser's words mean nothing to a cashier.
        throw KeyedError<GeneralError>(QStringLiteral("emailDataUnreadable"));
    }
    if (!row) {
        throw KeyedError<GeneralError>(QStringLiteral("emailDataNotReturned"));
    }
    PosDocumentEmailPayload payload;
    payload.smtpHost = trimmedField(*row, {QStringLiteral("SmtpHost"), QStringLiteral("Host"), QStringLiteral("Site")});
    bool portOk = false;
    const QString portText =
        trimmedField(*row, {QStringLiteral("SmtpPort"), QStringLiteral("Port"), QStringLiteral("Accao")});
    const int port = portText.toInt(&portOk);
    // A missing, blank or non-numeric port such as "abc" fails the conversion and falls back to
    // 587.
    payload.smtpPort = portOk ? port : 587;
    payload.smtpUser = trimmedField(*row, {QStringLiteral("SmtpUser"), QStringLiteral("User")});
    payload.smtpPassword = trimmedField(*row, {QStringLiteral("SmtpPassword"), QStringLiteral("Password")});
    payload.fromEmail =
        trimmedField(*row, {QStringLiteral("FromEmail"), QStringLiteral("E_Mail"), QStringLiteral("Email")});
    const QString secure = trimmedField(*row, {QStringLiteral("SmtpSecure"), QStringLiteral("Secure")}).toLower();
    // Anything else, including a missing element, leaves the flag off.
    payload.smtpSecure = secure == u"1" || secure == u"true" || secure == u"sim";
    payload.smtpSecurity = trimmedField(*row, {QStringLiteral("SmtpSecurity"), QStringLiteral("Caminho")});
    payload.documentXml =
        trimmedField(*row, {QStringLiteral("DocumentXml"), QStringLiteral("SAF"), QStringLiteral("Xml")});
    payload.documentType = trimmedField(*row, {QStringLiteral("DocumentType"), QStringLiteral("Tipo_Documento")});
    payload.documentSeries = trimmedField(*row, {QStringLiteral("DocumentSeries"), QStringLiteral("Serie")});
    payload.documentNumber =
        trimmedField(*row, {QStringLiteral("DocumentNumber"), QStringLiteral("Numero_Documento")});
    payload.documentLabel = trimmedField(*row, {QStringLiteral("DocumentLabel"), QStringLiteral("Documento")});
    payload.companyName = trimmedField(
        *row, {QStringLiteral("CompanyName"), QStringLiteral("Empresa_Nome"), QStringLiteral("Descricao")});
    validate(payload);
    return payload;
}

QString PosDocumentEmailPayload::subject() const
{
    QString head = documentLabel;
    if (head.isEmpty()) {
        QStringList parts;
        // Blank parts are left out so they add no stray spaces: "A", "" and "12" give "A 12".
        for (const QString &part : {documentType, documentSeries, documentNumber}) {
            if (!part.trimmed().isEmpty()) {
                parts.append(part);
            }
        }
        head = parts.join(u' ');
    }
    if (companyName.isEmpty()) {
        return head;
    }
    return head.isEmpty() ? companyName : head + QStringLiteral(" - ") + companyName;
}

QString PosDocumentEmailPayload::xmlFileName() const
{
    QString name = safeName(documentLabel.isEmpty() ? subject() : documentLabel);
    if (name.isEmpty()) {
        name = QStringLiteral("documento");
    }
    return name + QStringLiteral(".xml");
}

bool PosDocumentEmailPayload::usesImplicitTls() const
{
    // Both conditions are needed: "ssl" in any case counts, but not while the secure flag is off.
    return smtpSecure && smtpSecurity.toUpper() == u"SSL";
}

// Each run of characters other than unaccented letters, digits, hyphens and underscores becomes
// one underscore, so "Nº 7/A" gives "N_7_A". A text of symbols alone ends up empty, which
// xmlFileName() relies on to choose its fallback.
QString PosDocumentEmailPayload::safeName(const QString &text)
{
    static const QRegularExpression unsafe(QStringLiteral("[^a-zA-Z0-9_-]+"));
    static const QRegularExpression underscores(QStringLiteral("_+"));
    QString out = text;
    out.replace(unsafe, QStringLiteral("_"));
    // Underscores already in the text can end up next to new ones: "a_ /b" becomes "a__b" and is
    // reduced to "a_b" here. After this at most one is left at each end, so removing a single
    // character there is enough.
    out.replace(underscores, QStringLiteral("_"));
    if (out.startsWith(u'_')) {
        out.remove(0, 1);
    }
    if (out.endsWith(u'_')) {
        out.chop(1);
    }
    return out;
}
