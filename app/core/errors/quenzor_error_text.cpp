#include "core/errors/quenzor_error_text.h"

#include "core/errors/failure_text.h"
#include "core/texts/pos_locale_catalog.h"
#include "core/texts/pos_locale_controller.h"
#include "core/texts/pos_text.h"
#include "platform/seams.h"

#include <QHash>
#include <QRegularExpression>

namespace {

using ErrorTextTable = QHash<QString, QString>;

const ErrorTextTable &errorTextDocumentDate()
{
    static const ErrorTextTable table = {
        {QStringLiteral("pt"), QStringLiteral("Não é possível finalizar: já existe um documento fechado com data posterior na mesma série. Corrija a data do documento.")},
        {QStringLiteral("en"), QStringLiteral("Cannot finalize: a closed document with a later date already exists in the same series. Correct the document date.")},
        {QStringLiteral("es"), QStringLiteral("No se puede finalizar: ya existe un documento cerrado con fecha posterior en la misma serie. Corrija la fecha del documento.")},
        {QStringLiteral("ca"), QStringLiteral("No es pot finalitzar: ja existeix un document tancat amb una data posterior a la mateixa sèrie. Corregiu la data del document.")},
        {QStringLiteral("gl"), QStringLiteral("Non se pode finalizar: xa existe un documento pechado cunha data posterior na mesma serie. Corrixa a data do documento.")},
        {QStringLiteral("eu"), QStringLiteral("Ezin da amaitu: serie berean geroagoko data duen dokumentu itxi bat dago. Zuzendu dokumentuaren data.")},
        {QStringLiteral("fr"), QStringLiteral("Impossible de finaliser : un document clôturé avec une date ultérieure existe déjà dans la même série. Corrigez la date du document.")},
        {QStringLiteral("it"), QStringLiteral("Impossibile finalizzare: nella stessa serie esiste già un documento chiuso con una data successiva. Correggere la data del documento.")},
        {QStringLiteral("de"), QStringLiteral("Abschluss nicht möglich: In derselben Serie besteht bereits ein abgeschlossenes Dokument mit einem späteren Datum. Korrigieren Sie das Dokumentdatum.")},
        {QStringLiteral("ga"), QStringLiteral("Ní féidir é a chríochnú: tá doiciméad dúnta le dáta níos déanaí sa tsraith chéanna cheana féin. Ceartaigh dáta an doiciméid.")},
        {QStringLiteral("nl"), QStringLiteral("Afronden is niet mogelijk: er bestaat al een afgesloten document met een latere datum in dezelfde reeks. Corrigeer de documentdatum.")},
    };
    return table;
}

const ErrorTextTable &errorTextInvalidInput()
{
    static const ErrorTextTable table = {
        {QStringLiteral("pt"), QStringLiteral("Os dados indicados não são válidos. Verifique e tente novamente.")},
        {QStringLiteral("en"), QStringLiteral("The entered information is invalid. Check it and try again.")},
        {QStringLiteral("es"), QStringLiteral("Los datos indicados no son válidos. Revise e inténtelo de nuevo.")},
        {QStringLiteral("ca"), QStringLiteral("Les dades indicades no són vàlides. Reviseu-les i torneu-ho a provar.")},
        {QStringLiteral("gl"), QStringLiteral("Os datos indicados non son válidos. Revise e ténteo de novo.")},
        {QStringLiteral("eu"), QStringLiteral("Adierazitako datuak ez dira baliozkoak. Egiaztatu eta saiatu berriro.")},
        {QStringLiteral("fr"), QStringLiteral("Les données saisies sont invalides. Vérifiez-les et réessayez.")},
        {QStringLiteral("it"), QStringLiteral("I dati inseriti non sono validi. Controllali e riprova.")},
        {QStringLiteral("de"), QStringLiteral("Die eingegebenen Daten sind ungültig. Bitte prüfen und erneut versuchen.")},
        {QStringLiteral("ga"), QStringLiteral("Níl na sonraí a cuireadh isteach bailí. Seiceáil iad agus bain triail eile as.")},
        {QStringLiteral("nl"), QStringLiteral("De ingevoerde gegevens zijn ongeldig. Controleer ze en probeer het opnieuw.")},
    };
    return table;
}

const ErrorTextTable &errorTextSessionEnded()
{
    static const ErrorTextTable table = {
        {QStringLiteral("pt"), QStringLiteral("A sessão terminou. Volte a entrar.")},
        {QStringLiteral("en"), QStringLiteral("The session has ended. Please sign in again.")},
        {QStringLiteral("es"), QStringLiteral("La sesión ha terminado. Vuelva a iniciar sesión.")},
        {QStringLiteral("ca"), QStringLiteral("La sessió ha acabat. Torneu a iniciar la sessió.")},
        {QStringLiteral("gl"), QStringLiteral("A sesión rematou. Volva iniciar sesión.")},
        {QStringLiteral("eu"), QStringLiteral("Saioa amaitu da. Hasi saioa berriro.")},
        {QStringLiteral("fr"), QStringLiteral("La session a expiré. Veuillez vous reconnecter.")},
        {QStringLiteral("it"), QStringLiteral("La sessione è terminata. Accedi di nuovo.")},
        {QStringLiteral("de"), QStringLiteral("Die Sitzung ist abgelaufen. Bitte melden Sie sich erneut an.")},
        {QStringLiteral("ga"), QStringLiteral("Tá deireadh leis an seisiún. Logáil isteach arís.")},
        {QStringLiteral("nl"), QStringLiteral("De sessie is verlopen. Meld u opnieuw aan.")},
    };
    return table;
}

const ErrorTextTable &errorTextSessionTitle()
{
    static const ErrorTextTable table = {
        {QStringLiteral("pt"), QStringLiteral("Sessão terminada")},  {QStringLiteral("en"), QStringLiteral("Session ended")},
        {QStringLiteral("es"), QStringLiteral("Sesión terminada")},  {QStringLiteral("ca"), QStringLiteral("Sessió acabada")},
        {QStringLiteral("gl"), QStringLiteral("Sesión rematada")},   {QStringLiteral("eu"), QStringLiteral("Saioa amaitu da")},
        {QStringLiteral("fr"), QStringLiteral("Session terminée")},  {QStringLiteral("it"), QStringLiteral("Sessione terminata")},
        {QStringLiteral("de"), QStringLiteral("Sitzung beendet")},   {QStringLiteral("ga"), QStringLiteral("Seisiún críochnaithe")},
        {QStringLiteral("nl"), QStringLiteral("Sessie beëindigd")},
    };
    return table;
}

const ErrorTextTable &errorTextSearchHint()
{
    static const ErrorTextTable table = {
        {QStringLiteral("pt"), QStringLiteral("Digite pelo menos 3 caracteres")},
        {QStringLiteral("en"), QStringLiteral("Enter at least 3 characters")},
        {QStringLiteral("es"), QStringLiteral("Introduzca al menos 3 caracteres")},
        {QStringLiteral("ca"), QStringLiteral("Introduïu almenys 3 caràcters")},
        {QStringLiteral("gl"), QStringLiteral("Introduza polo menos 3 caracteres")},
        {QStringLiteral("eu"), QStringLiteral("Idatzi gutxienez 3 karaktere")},
        {QStringLiteral("fr"), QStringLiteral("Saisissez au moins 3 caractères")},
        {QStringLiteral("it"), QStringLiteral("Inserisci almeno 3 caratteri")},
        {QStringLiteral("de"), QStringLiteral("Geben Sie mindestens 3 Zeichen ein")},
        {QStringLiteral("ga"), QStringLiteral("Cuir isteach 3 charachtar ar a laghad")},
        {QStringLiteral("nl"), QStringLiteral("Voer minstens 3 tekens in")},
    };
    return table;
}

// Added after a payment's failure when the payment may have been recorded.
const ErrorTextTable &errorTextPaymentMayBeRecorded()
{
    static const ErrorTextTable table = {
        {QStringLiteral("pt"), QStringLiteral("Não repita o pagamento sem consultar os movimentos gravados.")},
        {QStringLiteral("en"), QStringLiteral("Do not repeat the payment before checking the recorded movements.")},
        {QStringLiteral("es"), QStringLiteral("No repita el pago sin consultar los movimientos registrados.")},
        {QStringLiteral("ca"), QStringLiteral("No repetiu el pagament sense consultar els moviments registrats.")},
        {QStringLiteral("gl"), QStringLiteral("Non repita o pagamento sen consultar os movementos rexistrados.")},
        {QStringLiteral("eu"), QStringLiteral("Ez errepikatu ordainketa erregistratutako mugimenduak kontsultatu gabe.")},
        {QStringLiteral("fr"), QStringLiteral("Ne répétez pas le paiement sans consulter les mouvements enregistrés.")},
        {QStringLiteral("it"), QStringLiteral("Non ripetere il pagamento senza consultare i movimenti registrati.")},
        {QStringLiteral("de"), QStringLiteral("Wiederholen Sie die Zahlung nicht, ohne die erfassten Bewegungen zu prüfen.")},
        {QStringLiteral("ga"), QStringLiteral("Ná déan an íocaíocht arís gan na gluaiseachtaí taifeadta a sheiceáil.")},
        {QStringLiteral("nl"), QStringLiteral("Herhaal de betaling niet zonder de geregistreerde bewegingen te controleren.")},
    };
    return table;
}

QString errorTextLanguagePart()
{
    return QuenzorErrorText::languageCode().section(QLatin1Char('-'), 0, 0);
}

PosText errorTextTexts()
{
    const std::optional<QString> configured = PosLocaleController::configuredCode();
    if (configured && !configured->trimmed().isEmpty()) {
        return PosText::fromCode(*configured);
    }
    return PosText::fromCode(DeviceLocale::languageTag());
}

bool errorTextContainsAny(const QString &text, std::initializer_list<const char *> phrases)
{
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
    return errorTextContainsAny(n, {"nao foi possivel", "nao permite", "servidor", "nao "})
        || errorTextStartsWithAny(n, {"erro ", "falha ", "sem "})
        || errorTextContainsAny(n, {"sessao", "entidade", "morada", "documento", "ficheiro", "pagamento"});
}

bool errorTextLooksLikeValidation(const QString &n)
{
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
    const QString part = language.section(QLatin1Char('-'), 0, 0);
    const QString text = rawMessage.trimmed();
    const QString c = code.value_or(QString());
    if (text.isEmpty()) {
        return texts.serverError();
    }

    // The warning that a payment may be recorded is kept in every language: what went wrong is
    // told first, then the warning in the user's words.
    const ErrorTextTable &paymentWarning = errorTextPaymentMayBeRecorded();
    const QString portugueseWarning = paymentWarning.value(QStringLiteral("pt"));
    if (text.size() > portugueseWarning.size() && text.endsWith(portugueseWarning)) {
        const QString head = text.left(text.size() - portugueseWarning.size()).trimmed();
        return localize(head, code, fromServer, texts) + QLatin1Char(' ')
            + paymentWarning.value(part, paymentWarning.value(QStringLiteral("en")));
    }

    static const QString documentDateCode = QStringLiteral("Erro_Alterar_Documento_Existe_Documento_Data_Superior");
    const ErrorTextTable &documentDate = errorTextDocumentDate();
    if (c == documentDateCode || text == documentDateCode || text == QLatin1String("Plz see Document Date")
        || documentDate.key(text).size() > 0) {
        return documentDate.value(part, documentDate.value(QStringLiteral("en")));
    }

    // A back-end error name or an upper-case code is never shown raw, in any language.
    static const QRegularExpression bareCode(QStringLiteral("^(?:Erro_[A-Za-z0-9_]+|[A-Z][A-Z0-9_]*)$"));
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

    if (language.startsWith(QLatin1String("pt")) || fromServer) {
        return text;
    }
    // A sentence this describer gave already, in the user's language, stays as it is.
    if (text == texts.ui(QStringLiteral("serverUnreachable")) || text == texts.ui(QStringLiteral("serverTimeoutRetry"))
        || text == texts.ui(QStringLiteral("writeUnconfirmed"))) {
        return text;
    }

    const QString n = normalize(text);
    if (c == QLatin1String("LOGIN_INVALID")
        || errorTextContainsAny(n, {"acesso invalido", "utilizador e a palavra-passe"})) {
        return texts.badLogin();
    }
    if (c == QLatin1String("SESSION_INVALID") || n.contains(QLatin1String("sessao terminou"))) {
        const ErrorTextTable &sessionEnded = errorTextSessionEnded();
        return sessionEnded.contains(part) ? sessionEnded.value(part) : texts.serverError();
    }
    if (errorTextContainsAny(n, {"servidor nao respondeu", "contactar o servidor", "ligacao a internet",
                                 "sem ligacao ao servidor"})) {
        return texts.ui(QStringLiteral("serverUnreachable"));
    }
    if (c == QLatin1String("ACTION_UNKNOWN")) {
        return texts.serverError();
    }
    if (c == QLatin1String("INVALID_REQUEST") || errorTextLooksLikeValidation(n)) {
        const ErrorTextTable &invalidInput = errorTextInvalidInput();
        return invalidInput.contains(part) ? invalidInput.value(part) : texts.serverError();
    }
    if (!c.isEmpty() && c != QLatin1String("SERVICE_ERROR")) {
        return texts.serverError();
    }
    // A message already in another language passes through.
    return errorTextLooksPortuguese(n) ? texts.serverError() : text;
}

QString QuenzorErrorText::printFailed(const QString &portuguesePrefix, const std::exception_ptr &error)
{
    const QString why = forDisplay(error);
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
    return errorTextSessionTitle().value(errorTextLanguagePart(), QStringLiteral("Session ended"));
}

QString QuenzorErrorText::sessionMessage()
{
    return localize(QStringLiteral("A sessão terminou. Volte a entrar."), QStringLiteral("SESSION_INVALID"));
}

QString QuenzorErrorText::entitySearchMinimumHint()
{
    return errorTextSearchHint().value(errorTextLanguagePart(), QStringLiteral("Enter at least 3 characters"));
}

QString QuenzorErrorText::entitySearchMinimumHint(const PosText &texts)
{
    const QString part = texts.translationCode().toLower().section(QLatin1Char('-'), 0, 0);
    return errorTextSearchHint().value(part, QStringLiteral("Enter at least 3 characters"));
}
