/*
 * Maps a raw message, its code and its origin to the one sentence shown. The four-argument
 * localize is an ordered chain in which the first matching test returns, so moving a step changes
 * results: exact sentences and codes come first, guesses from Portuguese phrases last. The other
 * entry points supply texts through errorTextTexts, which reads the language on each call. The
 * Portuguese tables are cached instead, because client sentences are recognised by comparing with
 * them.
 */
#include "core/errors/quenzor_error_text.h"

#include "core/errors/failure_text.h"
#include "core/texts/pos_locale_catalog.h"
#include "core/texts/pos_locale_controller.h"
#include "core/texts/pos_text.h"
#include "platform/seams.h"

#include <QRegularExpression>
#include <QSet>

namespace {

// Sentences the service client writes in Portuguese (the office's language) that have a text of
// their own in the tables: shown in the operator's language, not as the general server error.
const QStringList &errorTextKeyedSentences()
{
    // These are table keys, not sentences: localize looks each one up both in Portuguese and in
    // the reader's texts.
    static const QStringList keys{QStringLiteral("companyUnconfirmed"), QStringLiteral("companyChangeUnconfirmed"),
                                  QStringLiteral("requestTooLarge"),    QStringLiteral("requestRefused"),
                                  QStringLiteral("requestNotAccepted"), QStringLiteral("errorInvalidInput")};
    return keys;
}

// The document-date sentence in any language of the tables: one already worded is worded again
// in the reader's.
bool errorTextIsDocumentDate(const QString &text)
{
    // Built once, on the first call. A language missing from this list would have its own wording
    // of the sentence go unrecognised.
    static const QSet<QString> sentences = [] {
        QSet<QString> out;
        for (const char *code : {"pt", "pt-BR", "es", "ca", "gl", "eu", "fr", "it", "en", "de", "ga", "nl"}) {
            out.insert(PosText::fromCode(QString::fromLatin1(code)).ui(QStringLiteral("errorDocumentDateLater")));
        }
        return out;
    }();
    return sentences.contains(text);
}

const PosText &errorTextPortuguese()
{
    static const PosText texts = PosText::fromCode(QStringLiteral("pt"));
    return texts;
}

PosText errorTextTexts()
{
    // A configured code that is blank counts as not set, and the device's language is used.
    // languageCode() makes the same choice and must stay in step with this.
    const std::optional<QString> configured = PosLocaleController::configuredCode();
    if (configured && !configured->trimmed().isEmpty()) {
        return PosText::fromCode(*configured);
    }
    return PosText::fromCode(DeviceLocale::languageTag());
}

bool errorTextContainsAny(const QString &text, std::initializer_list<const char *> phrases)
{
    // The comparison is exact, so phrases have to be written lower-case and without accents when
    // the text comes from normalize().
    for (const char *phrase : phrases) {
        if (text.contains(QString::fromUtf8(phrase))) {
            return true;
        }
    }
    return false;
}

bool errorTextStartsWithAny(const QString &text, std::initializer_list<const char *> prefixes)
{
    for (const char *prefix : prefixes) {
        if (text.startsWith(QString::fromUtf8(prefix))) {
            return true;
        }
    }
    return false;
}

bool errorTextLooksPortuguese(const QString &n)
{
    // "erro ", "falha " and "sem " count only at the start, while the other fragments match
    // anywhere, even inside a longer word.
    return errorTextContainsAny(n, {"nao foi possivel", "nao permite", "servidor", "nao "})
        || errorTextStartsWithAny(n, {"erro ", "falha ", "sem "})
        || errorTextContainsAny(n, {"sessao", "entidade", "morada", "documento", "ficheiro", "pagamento"});
}

bool errorTextLooksLikeValidation(const QString &n)
{
    // Validation sentences are told by their opening verb: "Indique o cliente" normalizes to
    // "indique o cliente" and matches the first list.
    return errorTextStartsWithAny(n, {"indique ", "escolha ", "selecione ", "digite ", "verifique ", "corrija "})
        || errorTextContainsAny(n, {"invalido", "invalida"});
}

} // namespace

QString QuenzorErrorText::languageCode()
{
    const std::optional<QString> configured = PosLocaleController::configuredCode();
    if (configured && !configured->trimmed().isEmpty()) {
        return PosLocaleCatalog::translationCode(*configured).toLower();
    }
    return PosLocaleCatalog::translationCode(DeviceLocale::languageTag()).toLower();
}

QString QuenzorErrorText::normalize(const QString &text)
{
    static const QList<std::pair<QString, QChar>> accents = {
        {QStringLiteral("áàâãä"), QLatin1Char('a')}, {QStringLiteral("éèêë"), QLatin1Char('e')},
        {QStringLiteral("íìîï"), QLatin1Char('i')},  {QStringLiteral("óòôõö"), QLatin1Char('o')},
        {QStringLiteral("úùûü"), QLatin1Char('u')},  {QStringLiteral("ç"), QLatin1Char('c')},
    };
    // Lower-casing comes first, so the table needs only small letters: "SESSÃO" becomes "sessão",
    // then "sessao".
    QString out = text.toLower();
    for (QChar &c : out) {
        for (const auto &[from, to] : accents) {
            if (from.contains(c)) {
                c = to;
                break;
            }
        }
    }
    return out;
}

QString QuenzorErrorText::localize(const QString &rawMessage, const std::optional<QString> &code, bool fromServer)
{
    return localize(rawMessage, code, fromServer, errorTextTexts());
}

QString QuenzorErrorText::localize(const QString &rawMessage, const std::optional<QString> &code, bool fromServer,
                                   const PosText &texts)
{
    const QString language = texts.translationCode().toLower();
    const QString text = rawMessage.trimmed();
    const QString c = code.value_or(QString());
    if (text.isEmpty()) {
        return texts.serverError();
    }

    // The warning that a payment may be recorded is kept in every language: what went wrong is
    // told first, then the warning in the user's words.
    const QString portugueseWarning = errorTextPortuguese().ui(QStringLiteral("paymentMayBeRecorded"));
    // The strict size test leaves a text that is only the warning to the later steps. The head
    // goes through the whole chain again with the same code, and each pass cuts the warning off,
    // so the recursion ends as long as the Portuguese entry is not empty.
    if (text.size() > portugueseWarning.size() && text.endsWith(portugueseWarning)) {
        const QString head = text.left(text.size() - portugueseWarning.size()).trimmed();
        return localize(head, code, fromServer, texts) + QLatin1Char(' ')
            + texts.ui(QStringLiteral("paymentMayBeRecorded"));
    }

    static const QString documentDateCode = QStringLiteral("Erro_Alterar_Documento_Existe_Documento_Data_Superior");
    const QString documentDate = texts.ui(QStringLiteral("errorDocumentDateLater"));
    // The back end's name may arrive as the code or as the message itself. This has to precede the
    // bareCode test, which would match the same name and give the general server error.
    if (c == documentDateCode || text == documentDateCode || text == QLatin1String("Plz see Document Date")
        || errorTextIsDocumentDate(text)) {
        return documentDate;
    }
    // Comparing with the reader's own texts too keeps a sentence that was already localized
    // unchanged on a second pass. Run later, the phrase tests could replace these sentences with a
    // vaguer one.
    if (!fromServer) {
        for (const QString &key : errorTextKeyedSentences()) {
            if (text == errorTextPortuguese().ui(key) || text == texts.ui(key)) {
                return texts.ui(key);
            }
        }
    }

    // A back-end error name or an upper-case code is never shown raw, in any language.
    static const QRegularExpression bareCode(QStringLiteral("^(?:Erro_[A-Za-z0-9_]+|[A-Z][A-Z0-9_]*)$"));
    // The whole text has to match: "SERVICE_ERROR" is hidden, while "Erro ao gravar" goes on
    // because of its blanks. It stands before the fromServer return so that names sent by the back
    // end are caught as well.
    if (bareCode.match(text).hasMatch()) {
        return texts.serverError();
    }

    // No server answered: the same sentence in every language, whatever the step was.
    if (c == QLatin1String("CONNECTION") || c == QLatin1String("TIMEOUT")) {
        // After a write, what matters is that it may be recorded and a retry will not repeat it.
        const bool write = text == texts.ui(QStringLiteral("writeUnconfirmed"))
            || text == PosText::fromCode(QStringLiteral("pt")).ui(QStringLiteral("writeUnconfirmed"));
        return texts.ui(write ? QStringLiteral("writeUnconfirmed") : QStringLiteral("serverUnreachable"));
    }

    // The prefix test covers "pt-br" too. Everything below therefore handles only client texts for
    // a reader of another language.
    if (language.startsWith(QLatin1String("pt")) || fromServer) {
        return text;
    }
    // A sentence this describer gave already, in the user's language, stays as it is.
    if (text == texts.ui(QStringLiteral("serverUnreachable")) || text == texts.ui(QStringLiteral("serverTimeoutRetry"))
        || text == texts.ui(QStringLiteral("writeUnconfirmed"))) {
        return text;
    }

    const QString n = normalize(text);
    // Tested before validation, because "acesso invalido" contains "invalido" and would otherwise
    // be reported as invalid input.
    if (c == QLatin1String("LOGIN_INVALID")
        || errorTextContainsAny(n, {"acesso invalido", "utilizador e a palavra-passe"})) {
        return texts.badLogin();
    }
    if (c == QLatin1String("SESSION_INVALID") || n.contains(QLatin1String("sessao terminou"))) {
        return texts.ui(QStringLiteral("sessionEndedSignInAgain"));
    }
    // These phrases must be tried before errorTextLooksPortuguese, where "servidor" alone would
    // turn them into the general server error.
    if (errorTextContainsAny(n, {"servidor nao respondeu", "contactar o servidor", "ligacao a internet",
                                 "sem ligacao ao servidor"})) {
        return texts.ui(QStringLiteral("serverUnreachable"));
    }
    // Decided ahead of the validation test so that the code wins over the wording: "Ação inválida"
    // with this code gives the server error, not the invalid input text.
    if (c == QLatin1String("ACTION_UNKNOWN")) {
        return texts.serverError();
    }
    if (c == QLatin1String("INVALID_REQUEST") || errorTextLooksLikeValidation(n)) {
        return texts.ui(QStringLiteral("errorInvalidInput"));
    }
    // Only an empty code or SERVICE_ERROR reaches the language guess below; with any other code
    // the message is not shown.
    if (!c.isEmpty() && c != QLatin1String("SERVICE_ERROR")) {
        return texts.serverError();
    }
    // A message already in another language passes through.
    return errorTextLooksPortuguese(n) ? texts.serverError() : text;
}

QString QuenzorErrorText::printFailed(const QString &portuguesePrefix, const std::exception_ptr &error)
{
    const QString why = forDisplay(error);
    // languageCode() and forDisplay() choose the language by the same rule, which keeps the head
    // and the reason in one language.
    if (languageCode().startsWith(QLatin1String("pt"))) {
        return portuguesePrefix + why;
    }
    return errorTextTexts().ui(QStringLiteral("printFailed"), {{QStringLiteral("error"), why}});
}

QString QuenzorErrorText::forDisplay(const std::exception_ptr &error)
{
    return FailureText::describe(error, errorTextTexts());
}

QString QuenzorErrorText::sessionTitle()
{
    return errorTextTexts().ui(QStringLiteral("sessionEndedTitle"));
}

QString QuenzorErrorText::sessionMessage()
{
    // Both arguments matter: a Portuguese reader gets the literal back unchanged, while for others
    // the code selects sessionEndedSignInAgain.
    return localize(QStringLiteral("A sessão terminou. Volte a entrar."), QStringLiteral("SESSION_INVALID"));
}

QString QuenzorErrorText::entitySearchMinimumHint()
{
    return entitySearchMinimumHint(errorTextTexts());
}

QString QuenzorErrorText::entitySearchMinimumHint(const PosText &texts)
{
    return texts.ui(QStringLiteral("searchMinimumCharacters"));
}
