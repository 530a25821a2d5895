/*
 * Sorts back-end replies into accepted and refused by searching their lower-cased text, without
 * parsing it, and turns a refused close into a sentence for the cashier. Two tests of different
 * strictness share the same helpers: soapOk gives up at a wide set of refusal words and then
 * demands an OK, while temErroFecho looks for firmer signs of refusal. No state is kept between
 * calls.
 */
#include "pos/sale/close/classic_close_reply_judge.h"

#include "core/texts/pos_text.h"
#include "pos/documents/pos_payment_words.h"

#include <QRegularExpression>

namespace {

// A Status field (element, escaped element or attribute) that states a refusal.
bool refusingStatus(const QString &lower)
{
    // Expects lower-cased input, as the pattern has no case option. It matches status>erro and
    // "status":"fail"; the word boundary at the end leaves out longer words such as failed.
    static const QRegularExpression status(
        QStringLiteral(R"(status\s*(?:>|&gt;|=\s*["']|["']?\s*:\s*["'])\s*(erro|error|fail|nok)\b)"));
    return status.match(lower).hasMatch();
}

bool hasErroCode(const QString &lower)
{
    return lower.contains(QLatin1String("erro_"));
}

} // namespace

bool ClassicCloseReplyJudge::soapOk(const QString &reply)
{
    const QString lower = reply.toLower();
    // Refusals go first because "nok" and "not ok" themselves contain an ok. The bare word error
    // counts too, so even an empty ErrorCode element makes the answer false.
    for (const char *refusal : {"nok", "fault", "error", "exception", "not ok"}) {
        if (lower.contains(QLatin1String(refusal))) {
            return false;
        }
    }
    if (hasErroCode(lower) || refusingStatus(lower)) {
        return false;
    }
    for (const char *accept : {">ok<", "&gt;ok&lt;", "<mobresponse", "&lt;mobresponse"}) {
        if (lower.contains(QLatin1String(accept))) {
            return true;
        }
    }
    // The word boundaries keep token from counting as an OK. An empty reply gets this far and
    // gives false.
    static const QRegularExpression okWord(QStringLiteral(R"(\bok\b)"));
    return okWord.match(lower).hasMatch();
}

bool ClassicCloseReplyJudge::temErroFecho(const QString &reply)
{
    const QString lower = reply.toLower();
    // Leaves out the bare word error that soapOk rejects, since an issued close may carry an empty
    // ErrorCode.
    return lower.contains(QLatin1String("fault")) || hasErroCode(lower) || lower.contains(QLatin1String("exception"))
        || refusingStatus(lower);
}

QString ClassicCloseReplyJudge::mensagemErroFecho(const QString &reply, const PosText &text)
{
    const QString lower = reply.toLower();
    const auto ui = [&text](const char *key) { return text.ui(QString::fromLatin1(key)); };
    // "{field}: {required}." in the language's own form (French sets a no-break space before
    // the colon), a sentence that a longer message can carry on from.
    const auto required = [&text, &ui](const QString &field) {
        return text.ui(QStringLiteral("requiredField"),
                       {{QStringLiteral("field"), field}, {QStringLiteral("required"), ui("required")}});
    };
    // Known codes are tried before the general words below, because one reply may hold both.
    if (lower.contains(QLatin1String("erro_talao_contribuinte_obrigatorio"))) {
        return required(ui("taxId"));
    }
    if (lower.contains(QLatin1String("erro_nota_credito_referencia_obrigatoria"))) {
        return required(ui("documentType") + QStringLiteral(", ") + ui("series") + QStringLiteral(", ") + ui("number")
                        + QStringLiteral(", ") + ui("reason"));
    }
    if (lower.contains(QLatin1String("erro_alterar_documento_erro_numeracao"))
        || lower.contains(QLatin1String("erro_talao_serie_nula"))) {
        return ui("serverCloseNumberingError");
    }
    if (lower.contains(QLatin1String("fault")) || lower.contains(QLatin1String("error"))
        || lower.contains(QLatin1String("exception"))) {
        return ui("serverCloseError");
    }
    // Reached for instance by erro_linhas in a reply without fault, error or exception.
    return ui("closeConfirmFailed");
}

QString ClassicCloseReplyJudge::paymentLabel(const QString &code, const PosText &text)
{
    return PosPaymentWords::shown(text, code);
}
