/*
 * Rewords the back end's document and payment names for display. Document names are reduced to a
 * bare token and tried against an ordered list of rules, while payment names are left to
 * PosPaymentWords. A name that neither knows comes back with only its blanks tidied.
 */
#include "pos/reports/pos_report_wording.h"

#include "core/texts/pos_text.h"
#include "pos/documents/pos_payment_words.h"
#include "pos/reports/pos_report_reader.h"

#include <QList>
#include <QStringList>

namespace {
// Both lists must hold normalised tokens: capitals without accents or blanks. Short codes belong
// in `exact`, since "GE" or "FA" may turn up inside unrelated words.
struct TokenRule
{
    QStringList exact;
    QStringList contained;
    const char *key;
};

// "Nota de crédito" becomes the token "NOTADECREDITO", which the credit note rule contains, so the
// text of its key is returned.
QString firstRule(const QString &text, const QList<TokenRule> &rules, const PosText &texts)
{
    const QString shown = PosReportReader::collapse(text);
    const QString token = PosReportReader::normalizeReportToken(shown);
    // A text without letters or digits, such as "--", has no token to match.
    if (token.isEmpty()) {
        return shown;
    }
    for (const TokenRule &rule : rules) {
        bool hit = rule.exact.contains(token);
        for (const QString &part : rule.contained) {
            hit = hit || token.contains(part);
        }
        if (hit) {
            return texts.ui(QString::fromLatin1(rule.key));
        }
    }
    return shown;
}
} // namespace

QString PosReportWording::localizedDocumentText(const QString &text, const PosText &texts)
{
    // The order counts: "FATURASIMPLIFICADA" and "FATURARECIBO" both contain "FATURA", so the
    // plain invoice rule must stay below theirs. The list holds keys, not translations, and so can
    // be shared between languages.
    static const QList<TokenRule> rules{
        {{QStringLiteral("FS")}, {QStringLiteral("FATURASIMPLIFICADA"), QStringLiteral("FACTURASIMPLIFICADA")},
         "simplifiedInvoiceShort"},
        // The names as Portuguese back ends write them too ("Nota de crédito", "Guia de entrada"),
        // else a foreign till shows them untranslated.
        {{QStringLiteral("NC")},
         {QStringLiteral("NOTACREDITO"), QStringLiteral("NOTADECREDITO"), QStringLiteral("CREDITNOTE")},
         "creditNoteShort"},
        {{QStringLiteral("GT")}, {QStringLiteral("GUIATRANSPORTE"), QStringLiteral("TRANSPORT")}, "transportGuideShort"},
        {{QStringLiteral("GE")},
         {QStringLiteral("GUIAENTRADA"), QStringLiteral("GUIADEENTRADA"), QStringLiteral("ENTRY")},
         "entryGuideShort"},
        {{QStringLiteral("FR")},
         {QStringLiteral("FATURARECIBO"), QStringLiteral("FACTURARECIBO"), QStringLiteral("INVOICERECEIPT")},
         "invoiceReceiptShort"},
        {{QStringLiteral("FT"), QStringLiteral("FA"), QStringLiteral("FAC")},
         {QStringLiteral("FATURA"), QStringLiteral("FACTURA")},
         "invoice"},
        {{QStringLiteral("VB"), QStringLiteral("VD")},
         {QStringLiteral("VENDAAOBALCAO"), QStringLiteral("VENTAENMOSTRADOR"), QStringLiteral("COUNTERSALE")},
         "counterSale"},
    };
    return firstRule(text, rules, texts);
}

QString PosReportWording::localizedPaymentText(const QString &text, const PosText &texts)
{
    // The report names a method as the till and the papers do.
    const QString shown = PosReportReader::collapse(text);
    return PosPaymentWords::key(shown, shown) ? PosPaymentWords::shown(texts, shown, shown) : shown;
}
