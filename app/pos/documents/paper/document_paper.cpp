/*
 * Turns raw invoice fields into the words a document prints, with static functions that keep no
 * state. Cleaning, company codes and emitter names come from PosReceiptTextRules, amounts from
 * PosNumbers. has() decides whether a value exists by what cleanDetail() leaves of it, and
 * orElse(), rate() and documentNumber() rely on that test. documentLabel() only trims, and its
 * result feeds pdfFileName().
 */
#include "pos/documents/paper/document_paper.h"

#include "pos/documents/receipt/pos_receipt_text_rules.h"
#include "pos/models/pos_invoice_company.h"
#include "pos/models/pos_invoice_customer.h"
#include "pos/models/pos_numbers.h"

#include <QDate>
#include <QRegularExpression>

QString DocumentPaper::cleanDetail(const QString &text)
{
    return PosReceiptTextRules::cleanDetail(text);
}

bool DocumentPaper::has(const QString &text)
{
    return !cleanDetail(text).isEmpty();
}

bool DocumentPaper::has(const std::optional<QString> &text)
{
    return text && has(*text);
}

QString DocumentPaper::orElse(const QString &a, const QString &b)
{
    // Only `a` is trimmed, and it is not cleaned; `b` is returned exactly as given.
    return has(a) ? a.trimmed() : b;
}

QString DocumentPaper::money(const QString &text)
{
    return PosNumbers::formatCents(PosNumbers::moneyCents(text));
}

QString DocumentPaper::qty(const QString &text)
{
    return money(text);
}

QString DocumentPaper::rate(const QString &text)
{
    // The test keeps a missing rate from being printed as a zero percentage.
    return has(text) ? money(text) + QLatin1Char('%') : QString();
}

QString DocumentPaper::countryPrefix(const QString &vat)
{
    // A fiscal document must not read "PT ES12345678Z": only a bare Portuguese number
    // (starting with a digit) gets the prefix.
    const QString trimmed = vat.trimmed();
    // The empty test comes first because at(0) needs a character. "123456789" becomes "PT
    // 123456789".
    if (trimmed.isEmpty() || !trimmed.at(0).isDigit()) {
        return trimmed;
    }
    return QStringLiteral("PT ") + trimmed;
}

QString DocumentPaper::atcud(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Compared in upper case, so "atcud: X-1" is kept as written while "X-1" becomes "ATCUD: X-1".
    if (trimmed.toUpper().startsWith(QStringLiteral("ATCUD"))) {
        return trimmed;
    }
    return QStringLiteral("ATCUD: ") + trimmed;
}

QString DocumentPaper::date(const QDateTime &date)
{
    const QDate day = date.date();
    // 5 March 2024 gives "2024-03-05". An invalid date has zero parts and gives "0-00-00".
    return QStringLiteral("%1-%2-%3")
        .arg(day.year())
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'));
}

// Stops at the number and returns an empty text, whereas documentLabel() goes on to the title.
QString DocumentPaper::documentNumber(const PosInvoice &invoice)
{
    if (has(invoice.uniqueId)) {
        return invoice.uniqueId.trimmed();
    }
    if (has(invoice.documentNumber)) {
        return invoice.documentNumber->trimmed();
    }
    return QString();
}

QString DocumentPaper::documentTitle(const PosInvoice &invoice)
{
    const QString trimmed = invoice.documentTitle.trimmed();
    if (trimmed.toUpper() == u"FATURA SIMPLIFICADA") {
        return QStringLiteral("Fatura Simplificada");
    }
    // "NOTA  DE CREDITO" becomes "Nota De Credito". Skipping empty parts guarantees that each word
    // has the first character raised below, and an empty title yields no words.
    QStringList words = trimmed.toLower().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    for (QString &word : words) {
        word[0] = word.at(0).toUpper();
    }
    return words.join(QLatin1Char(' '));
}

QStringList DocumentPaper::companyHeaderLines(const PosInvoice &invoice)
{
    const QStringList lines = invoice.company.displayHeaderLines();
    if (!lines.isEmpty()) {
        return lines;
    }
    // A single line stands in for missing header lines, so the result always has at least one
    // entry.
    return {orElse(invoice.company.name, QStringLiteral("Empresa"))};
}

QString DocumentPaper::customerName(const PosInvoice &invoice)
{
    return PosInvoiceCustomer::normalizeName(invoice.customer.name, invoice.customer.vat);
}

QString DocumentPaper::emitterName(const PosInvoice &invoice)
{
    return PosReceiptTextRules::emitterName(invoice);
}

bool DocumentPaper::looksLikeCompanyCode(const QString &text)
{
    return PosReceiptTextRules::looksLikeCompanyCode(text);
}

bool DocumentPaper::isDeliveryNote(const PosInvoice &invoice)
{
    return invoice.documentType.trimmed().toUpper() == u"TL";
}

QString DocumentPaper::documentLabel(const PosInvoice &invoice)
{
    const QString unique = invoice.uniqueId.trimmed();
    if (!unique.isEmpty()) {
        return unique;
    }
    if (invoice.documentNumber && !invoice.documentNumber->trimmed().isEmpty()) {
        return invoice.documentNumber->trimmed();
    }
    return invoice.documentTitle.trimmed();
}

QString DocumentPaper::pdfFileName(const PosInvoice &invoice)
{
    QString label = documentLabel(invoice);
    // Each run of other characters becomes one underscore: "FS A/12" gives "FS_A_12".
    label.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]+")), QStringLiteral("_"));
    // Merges underscores the label already had with the new ones: "A_/1" is "A__1" here and ends
    // as "A_1".
    label.replace(QRegularExpression(QStringLiteral("_+")), QStringLiteral("_"));
    // After the merge each end holds at most one underscore, so removing one character is enough.
    // "///" ends up empty and takes the fallback name.
    if (label.startsWith(QLatin1Char('_'))) {
        label.remove(0, 1);
    }
    if (label.endsWith(QLatin1Char('_'))) {
        label.chop(1);
    }
    return QStringLiteral("pos_") + (label.isEmpty() ? QStringLiteral("documento") : label) + QStringLiteral(".pdf");
}
