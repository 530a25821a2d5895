/*
 * Produces the issuer's header lines for printing. The stored HTML wins when it yields any text;
 * otherwise the lines are put together from name, address and tax id.
 */
#include "pos/models/pos_invoice_company.h"

#include <QRegularExpression>

QStringList PosInvoiceCompany::htmlToLines(const QString &html)
{
    // The patterns tolerate spaces inside the tag, the self-closing form and either case. Being
    // static, they are compiled once.
    static const QRegularExpression lineBreak(QStringLiteral("<\\s*br\\s*/?\\s*>"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression paragraphEnd(QStringLiteral("<\\s*/\\s*p\\s*>"),
                                                 QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression paragraphStart(QStringLiteral("<\\s*p[^>]*>"),
                                                   QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression anyTag(QStringLiteral("<[^>]*>"));
    static const QRegularExpression lineSeparators(QStringLiteral("[\\r\\n]+"));
    static const QRegularExpression spaces(QStringLiteral("\\s+"));

    QString text = html;
    // The tags that break lines must be handled before the catch-all below, which would turn them
    // into spaces and run the lines together.
    text.replace(lineBreak, QStringLiteral("\n"));
    text.replace(paragraphEnd, QStringLiteral("\n"));
    text.replace(paragraphStart, QString());
    // A space rather than nothing, so that words in adjacent cells do not join; the surplus spaces
    // are collapsed later. Entities are decoded after this step, so "&lt;b&gt;" survives as the
    // text "<b>" instead of being removed as a tag.
    text.replace(anyTag, QStringLiteral(" "));
    // "&amp;" before "&lt;": a sign escaped twice ends as the sign itself.
    text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));

    QStringList lines;
    for (const QString &part : text.split(lineSeparators)) {
        // Works on a copy, as replace changes the string it is called on.
        const QString line = QString(part).replace(spaces, QStringLiteral(" ")).trimmed();
        if (!line.isEmpty()) {
            lines.append(line);
        }
    }
    return lines;
}

QStringList PosInvoiceCompany::displayHeaderLines() const
{
    // A header made only of tags, such as "<p></p>", gives no lines and falls back to the fields
    // too.
    const QStringList header = htmlToLines(headerHtml);
    if (!header.isEmpty()) {
        return header;
    }
    QStringList lines;
    for (const QString &part : {name.trimmed(), address.trimmed()}) {
        if (!part.isEmpty()) {
            lines.append(part);
        }
    }
    const QString nif = vat.trimmed();
    if (nif.isEmpty()) {
        return lines;
    }
    // The tax id may already be typed inside the name or address; then it is not printed a second
    // time.
    for (const QString &line : lines) {
        if (line.contains(nif, Qt::CaseInsensitive)) {
            return lines;
        }
    }
    lines.append(QStringLiteral("NIF: ") + nif);
    return lines;
}
