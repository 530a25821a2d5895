/*
 * Decides how invoice fields are read and how text is broken for a receipt. Most answers rest on
 * cleanDetail, through hasValue: a field holding nothing but punctuation or dashes counts as
 * empty. Document kinds are recognised by a type code or by a title compared without accents, so
 * either field is enough. wrapWords first has keepTogether join words that belong together, then
 * fills lines and turns the joins back into blanks. The functions keep no state between calls
 * apart from their compiled patterns.
 */
#include "pos/documents/receipt/pos_receipt_text_rules.h"

#include "pos/models/pos_invoice_customer.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// These are stripped from both ends of a detail. Dashes and full stops are left out on purpose:
// they can belong to the text and matter just for the filler test.
bool receiptRulesEdgeChar(QChar c)
{
    return c == QLatin1Char(',') || c == QLatin1Char(';') || c.isSpace();
}

// Text made up of nothing but these characters is a placeholder for "no value". Digits are not
// among them, so "0" and "0,00" count as values.
bool receiptRulesFillerChar(QChar c)
{
    return c == QLatin1Char('-') || c == QChar(0x2013) || c == QChar(0x2014) || c == QLatin1Char(',')
           || c == QLatin1Char(';') || c == QLatin1Char('.') || c.isSpace();
}

QString receiptRulesUpperTrimmed(const QString &text)
{
    return text.trimmed().toUpper();
}

// A title read without its accents: "DEVOLUÇÃO BALCÃO" and the older "DEVOLUCAO BALCAO" alike.
QString receiptRulesPlainTitle(const QString &title)
{
    // Decomposition splits "Ã" into "A" and a combining tilde, which the next statement can then
    // drop. Without it the accented letter is a single character and would survive.
    QString plain = title.normalized(QString::NormalizationForm_D).toUpper();
    plain.removeIf([](QChar c) { return c.category() == QChar::Mark_NonSpacing; });
    return plain.simplified();
}

} // namespace

// Strips the edges, then returns an empty string if only filler remains. "; 12,50," gives "12,50",
// "- x -" is returned unchanged, and "--" or "..." gives nothing.
QString PosReceiptTextRules::cleanDetail(const QString &text)
{
    const QString trimmed = text.trimmed();
    qsizetype from = 0;
    qsizetype to = trimmed.size();
    while (from < to && receiptRulesEdgeChar(trimmed.at(from))) {
        ++from;
    }
    while (to > from && receiptRulesEdgeChar(trimmed.at(to - 1))) {
        --to;
    }
    const QString rest = trimmed.mid(from, to - from);
    for (const QChar c : rest) {
        if (!receiptRulesFillerChar(c)) {
            return rest;
        }
    }
    return QString();
}

bool PosReceiptTextRules::hasValue(const QString &text)
{
    return !cleanDetail(text).isEmpty();
}

bool PosReceiptTextRules::hasValue(const std::optional<QString> &text)
{
    return text && hasValue(*text);
}

// One to four letters, digits, '_' or '-' count as an internal code, so a trade name of that
// length does too. emitterName then prefers a header line.
bool PosReceiptTextRules::looksLikeCompanyCode(const QString &text)
{
    static const QRegularExpression code(QStringLiteral("^[A-Za-z0-9_-]{1,4}$"));
    return code.match(text.trimmed()).hasMatch();
}

// Falls back from the company name to the first header line that has a value and does not open
// with a tax number word. If no line qualifies, the name is returned after all, so the result can
// be a short code or empty.
QString PosReceiptTextRules::emitterName(const PosInvoice &invoice)
{
    const QString name = invoice.company.name.trimmed();
    if (!name.isEmpty() && !looksLikeCompanyCode(name)) {
        return name;
    }
    for (const QString &line : invoice.company.displayHeaderLines()) {
        const QString trimmed = line.trimmed();
        const QString lower = trimmed.toLower();
        if (hasValue(trimmed) && !lower.startsWith(QLatin1String("nif")) && !lower.startsWith(QLatin1String("contribuinte"))
            && !lower.startsWith(QLatin1String("cnpj"))) {
            return trimmed;
        }
    }
    return name;
}

// Removes a prefix already present, with or without a colon and in either letter case, so it is
// not printed twice: "atcud:X-1" becomes "ATCUD: X-1".
QString PosReceiptTextRules::atcudLine(const QString &atcud)
{
    static const QRegularExpression prefix(QStringLiteral("^ATCUD\\s*:?\\s*"), QRegularExpression::CaseInsensitiveOption);
    QString rest = atcud.trimmed();
    if (rest.toUpper().startsWith(QLatin1String("ATCUD"))) {
        rest.remove(prefix);
    }
    return QStringLiteral("ATCUD: ") + rest;
}

bool PosReceiptTextRules::isCreditNote(const PosInvoice &invoice)
{
    const QString type = receiptRulesUpperTrimmed(invoice.documentType);
    return type == QLatin1String("DB") || type == QLatin1String("NC")
           || receiptRulesPlainTitle(invoice.documentTitle) == QLatin1String("DEVOLUCAO BALCAO");
}

bool PosReceiptTextRules::isDeliveryNote(const PosInvoice &invoice)
{
    return receiptRulesUpperTrimmed(invoice.documentType) == QLatin1String("TL")
           || receiptRulesPlainTitle(invoice.documentTitle) == QLatin1String("TALAO DE ENTREGA");
}

bool PosReceiptTextRules::isTablePreview(const PosInvoice &invoice)
{
    return receiptRulesUpperTrimmed(invoice.documentType) == QLatin1String("VM")
           || receiptRulesPlainTitle(invoice.documentTitle) == QLatin1String("VISUALIZACAO DE MESA");
}

// The test is the QR content, which must begin with "A:", and not the document type. A document
// without a QR code is therefore not fiscal here, and validateFiscalPrint lets it pass.
bool PosReceiptTextRules::isPortugueseFiscalDocument(const PosInvoice &invoice)
{
    return receiptRulesUpperTrimmed(invoice.qrCode.value_or(QString())).startsWith(QLatin1String("A:"))
           && !isTablePreview(invoice);
}

bool PosReceiptTextRules::shouldShowTableNumber(const QString &table)
{
    const QString trimmed = table.trimmed();
    return !trimmed.isEmpty() && trimmed != QLatin1String("0");
}

// Day and month are padded to two digits. An invalid date does not fail: its parts are 0, and the
// text becomes "00/00/0".
QString PosReceiptTextRules::formatDate(const QDateTime &date)
{
    const QDate d = date.date();
    return QStringLiteral("%1/%2/%3")
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.year());
}

// Falls back from title to type code to "Documento", so the receipt has a non-empty heading.
QString PosReceiptTextRules::documentTitle(const PosInvoice &invoice)
{
    const QString title = invoice.documentTitle.trimmed();
    if (!title.isEmpty()) {
        return title;
    }
    const QString type = invoice.documentType.trimmed();
    return type.isEmpty() ? QStringLiteral("Documento") : type;
}

QString PosReceiptTextRules::documentLabel(const PosInvoice &invoice)
{
    return hasValue(invoice.uniqueId) ? invoice.uniqueId : QString();
}

QString PosReceiptTextRules::customerName(const PosInvoice &invoice)
{
    return PosInvoiceCustomer::normalizeName(invoice.customer.name, invoice.customer.vat).toUpper();
}

// Replaces a blank with glue when the words on both sides form a unit: amount and currency or
// percent sign, currency and amount, document type and number such as "FT A/12", or a thousands
// group such as "1 234,50". One character replaces another, so positions stay valid during the
// scan.
QString PosReceiptTextRules::keepTogether(const QString &text, QChar glue)
{
    static const QRegularExpression currency(QStringLiteral("^(?:€|\\$|£|R\\$|EUR|CHF|USD|GBP|BRL)[).,;:]?$"));
    static const QRegularExpression amount(QStringLiteral("\\d[.,]?\\)?$"));
    static const QRegularExpression amountAfter(QStringLiteral("^\\(?[-+−]?\\d"));
    static const QRegularExpression percent(QStringLiteral("^%[).,;:]?$"));
    static const QRegularExpression documentType(QStringLiteral("^[A-Z]{1,4}$"));
    static const QRegularExpression documentNumber(QStringLiteral("^[\\w.-]*/\\d+[.,;:)]?$"));
    // "1 234,50": a thousands group.
    static const QRegularExpression groupBefore(QStringLiteral("^\\(?[-+−]?\\d{1,3}$"));
    static const QRegularExpression groupAfter(QStringLiteral("^\\d{3}(?:[.,]\\d+)?\\)?[.,;:]?$"));
    QString out = text;
    for (qsizetype blank = out.indexOf(u' '); blank >= 0; blank = out.indexOf(u' ', blank + 1)) {
        // Finds the whole words around the blank. The glue used by wrapWords is not whitespace, so
        // a unit joined earlier is read as one word: after "1 234,50" is joined, the "EUR" behind
        // it can be joined too.
        qsizetype start = blank;
        while (start > 0 && !out.at(start - 1).isSpace()) {
            --start;
        }
        qsizetype end = blank + 1;
        while (end < out.size() && !out.at(end).isSpace()) {
            ++end;
        }
        const QString before = out.mid(start, blank - start);
        const QString after = out.mid(blank + 1, end - blank - 1);
        if (((currency.match(after).hasMatch() || percent.match(after).hasMatch()) && amount.match(before).hasMatch())
            || (currency.match(before).hasMatch() && amountAfter.match(after).hasMatch())
            || (documentType.match(before).hasMatch() && documentNumber.match(after).hasMatch())
            || (groupBefore.match(before).hasMatch() && groupAfter.match(after).hasMatch())) {
            out[blank] = glue;
        }
    }
    return out;
}

// Fills lines word by word, counting a glued unit as one word. At width 12, "Total 1 234,50 EUR"
// becomes "Total" and "1 234,50 EUR", since 5 + 1 + 12 exceeds 12. Widths below 1 are treated as
// 1, which also keeps the cutting loop moving forward.
QStringList PosReceiptTextRules::wrapWords(const QString &text, int width)
{
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    // A character no printed text holds, so the glued blank is put back as it was.
    const QChar glue(0x001F);
    const qsizetype room = qMax(1, width);
    QStringList out;
    QString current;
    const auto unglued = [glue](QString line) { return line.replace(glue, u' '); };
    for (const QString &word : keepTogether(text.trimmed(), glue).split(spaces, Qt::SkipEmptyParts)) {
        // A word or unit wider than the line is cut into pieces of full width. The pending line is
        // written first to keep the order, and the next word starts a new line even if the last
        // piece is short.
        if (word.size() > room) {
            if (!current.isEmpty()) {
                out.append(unglued(current));
                current.clear();
            }
            for (qsizetype i = 0; i < word.size(); i += room) {
                out.append(unglued(word.mid(i, room)));
            }
            continue;
        }
        if (current.isEmpty()) {
            current = word;
        } else if (current.size() + 1 + word.size() <= room) {
            current += QLatin1Char(' ') + word;
        } else {
            out.append(unglued(current));
            current = word;
        }
    }
    if (!current.isEmpty()) {
        out.append(unglued(current));
    }
    // Callers use first() and last() on the result without checking, so blank text has to give one
    // empty line.
    if (out.isEmpty()) {
        out.append(QString());
    }
    return out;
}
