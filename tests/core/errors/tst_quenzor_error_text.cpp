/*
 * Pins the sentence an operator reads when something fails, given the raw message, an optional
 * code, whether the server wrote it, and the language in force. The language comes from two shared
 * settings: the device locale, which init sets before each row, and the code chosen through
 * PosLocaleController, which cleanup undoes. The tables feed localize first with plain values,
 * then forDisplay with exception pointers, so the same rules are checked with and without an
 * exception around them. The remaining tests cover the titles, the hint, the head of a failed
 * print and the accent folding.
 */
#include "core/errors/quenzor_error_text.h"
#include "core/errors/quenzor_exception.h"
#include "core/texts/pos_locale_controller.h"
#include "platform/errors/format_error.h"
#include "platform/seams.h"

#include <nlohmann/json.hpp>

#include <QTest>

using ErrorOptionalCode = std::optional<QString>;

namespace {
// The expected sentences are written out by hand, not fetched from the class under test, so a
// changed text shows up here as a failing row.
const QString ptServerError = QStringLiteral("Erro ao processar resposta do servidor");
const QString enServerError = QStringLiteral("Error processing server response");
const QString enConnection = QStringLiteral("No connection to the server. Check the network and try again.");
const QString enInvalid = QStringLiteral("The entered information is invalid. Check it and try again.");
// An ordinary Portuguese sentence with no translation of its own. The rows use it with different
// languages and origins to tell passing through from hiding: a Portuguese operator reads it
// unchanged, an English one gets enServerError unless the server wrote it.
const QString ptMessage = QStringLiteral("Não foi possível gravar o documento.");
} // namespace

class TestQuenzorErrorText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A fixed device locale keeps the rows that choose no language independent of the machine
    // running the tests.
    void init() { DeviceLocale::setForTesting(QStringLiteral("pt-PT")); }
    // Runs after a failed row too, since a failing QCOMPARE just returns from the test function. A
    // language left configured would otherwise decide the result of the next row that sets none.
    void cleanup()
    {
        PosLocaleController::followDevice();
        DeviceLocale::setForTesting(QString());
    }

    // The numbered groups pin precedence as well as texts. Many messages fit several groups, and
    // the earlier group has to win: a date code sent by the server gives the date sentence
    // although server texts otherwise pass through. Moving a check inside localize can therefore
    // break rows of a group that was not touched.
    void localize_data()
    {
        QTest::addColumn<ErrorOptionalCode>("language"); // none: follow the device (pt-PT here)
        QTest::addColumn<QString>("message");
        // Optional, so that having no code is a state of its own and needs no reserved text.
        QTest::addColumn<ErrorOptionalCode>("code");
        QTest::addColumn<bool>("fromServer");
        QTest::addColumn<QString>("expected");

        const ErrorOptionalCode none;
        const ErrorOptionalCode en(QStringLiteral("en-GB"));
        const ErrorOptionalCode pt(QStringLiteral("pt-PT"));

        // 1. Empty.
        QTest::newRow("blanks, English") << en << "   " << none << false << enServerError;
        // Portuguese texts normally pass through, which for an empty message would show the
        // operator nothing; the check for emptiness has to come first.
        QTest::newRow("blanks, Portuguese") << pt << "" << none << false << ptServerError;
        // 2. Document date, before anything else.
        QTest::newRow("date text, French") << ErrorOptionalCode("fr") << "Plz see Document Date" << none << false
                                           << "Impossible de finaliser\u00a0: un document clôturé avec une date ultérieure "
                                              "existe déjà dans la même série. Corrigez la date du document.";
        // The message says nothing useful here, so the code alone leads to the date sentence, and
        // it does so even with the server flag set.
        QTest::newRow("date code, Portuguese")
            << pt << "qualquer" << ErrorOptionalCode("Erro_Alterar_Documento_Existe_Documento_Data_Superior") << true
            << "Não é possível finalizar: já existe um documento fechado com data posterior na mesma série. Corrija "
               "a data do documento.";
        // The same name arrives as the message, with no code. It looks like a bare code, so were
        // the date not tested earlier, the result would be the general server sentence.
        QTest::newRow("date name as text, az falls to English")
            << ErrorOptionalCode("az") << "Erro_Alterar_Documento_Existe_Documento_Data_Superior" << none << false
            << "Cannot finalize: a closed document with a later date already exists in the same series. Correct the "
               "document date.";
        // The input is the Dutch wording of the date sentence and the result is the German one: a
        // message that was already translated is recognised and told again in the current
        // language. The region is dropped to find the text, de-AT reading de.
        QTest::newRow("date message of another language, de-AT")
            << ErrorOptionalCode("de-AT") << "Afronden is niet mogelijk: er bestaat al een afgesloten document met een latere "
                                        "datum in dezelfde reeks. Corrigeer de documentdatum."
            << none << false
            << "Abschluss nicht möglich: In derselben Serie besteht bereits ein abgeschlossenes Dokument mit einem "
               "späteren Datum. Korrigieren Sie das Dokumentdatum.";
        // 3. Bare codes are never shown, Portuguese too.
        QTest::newRow("bare code, Portuguese") << pt << "SESSION_INVALID" << none << false << ptServerError;
        // The blanks around the word do not hide that it is a code, and the server flag does not
        // let it through.
        QTest::newRow("bare code from server") << pt << " TIMEOUT " << none << true << ptServerError;
        // Mixed case counts as a code too, so a test for capitals alone would let this name reach
        // the screen.
        QTest::newRow("back-end name, English") << en << "Erro_Qualquer_Coisa" << none << false << enServerError;
        // 4. Portuguese operators and server texts pass through.
        QTest::newRow("Portuguese passes") << pt << "  " + ptMessage << ErrorOptionalCode("SERVICE_ERROR") << false
                                           << ptMessage;
        // No language is configured, so the pt-PT device set by init decides. The code does not
        // replace the text for a Portuguese reader; the same code with an English reader gives the
        // general sentence further down.
        QTest::newRow("device pt passes") << none << ptMessage << ErrorOptionalCode("COMPANY_UNCONFIRMED") << false
                                          << ptMessage;
        // Brazilian operators read European Portuguese sentences as they are when no Brazilian
        // wording exists for them. The row "company unconfirmed, Brazilian" shows the other case.
        QTest::newRow("pt-BR passes") << ErrorOptionalCode("pt-BR") << ptMessage << none << false << ptMessage;
        // The flag is what saves this text. A Portuguese sentence without code or flag is hidden
        // from an English operator, as the row "Portuguese, English operator" shows.
        QTest::newRow("from server passes") << en << "O documento não existe." << none << true
                                            << "O documento não existe.";
        // 6. Bad login.
        QTest::newRow("login code") << en << "Some text" << ErrorOptionalCode("LOGIN_INVALID") << false
                                    << "Incorrect ID or PIN";
        // Recognised by its words, without a code. The text shares "inválido" with "Valor
        // inválido", which ends as invalid input, so the login phrases must be settled before that
        // group.
        QTest::newRow("login phrase") << en << "Acesso inválido." << none << false << "Incorrect ID or PIN";
        // The fallback for az differs from text to text: Portuguese here, English for the date
        // sentence and the titles. One common fallback rule would break one of these rows.
        QTest::newRow("login phrase, az in Portuguese")
            << ErrorOptionalCode("az") << "Verifique o utilizador e a palavra-passe" << none << false
            << "ID ou PIN incorretos";
        // 7. Session ended.
        QTest::newRow("session code, de-AT") << ErrorOptionalCode("de-AT") << "Something odd" << ErrorOptionalCode("SESSION_INVALID")
                                             << false << "Die Sitzung ist abgelaufen. Bitte melden Sie sich erneut an.";
        // Without the phrase being known, this Portuguese text would end as the general server
        // sentence, and the operator would not learn that signing in again helps.
        QTest::newRow("session phrase, nl") << ErrorOptionalCode("nl-BE") << "A sessão terminou." << none << false
                                            << "De sessie is verlopen. Meld u opnieuw aan.";
        QTest::newRow("session, ja reads English") << ErrorOptionalCode("ja") << "Something odd"
                                                 << ErrorOptionalCode("SESSION_INVALID") << false
                                                 << "The session has ended. Please sign in again."; // as its other texts
        // 8. Connection.
        QTest::newRow("timeout code, English") << en << "Request timed out" << ErrorOptionalCode("TIMEOUT") << false
                                               << enConnection;
        // No code comes with it, so the words alone must lead to the connection sentence before
        // the group that hides Portuguese texts is reached.
        QTest::newRow("connection phrase, English") << en << "O servidor não respondeu." << none << false << enConnection;
        QTest::newRow("connection phrase, internet") << en << "Verifique a ligação à internet" << none << false
                                                     << enConnection;
        // 9. Unknown action.
        QTest::newRow("action unknown") << en << "Bad action" << ErrorOptionalCode("ACTION_UNKNOWN") << false << enServerError;
        // 10. Invalid input.
        QTest::newRow("validation phrase") << en << "Indique o NIF do cliente" << none << false << enInvalid;
        QTest::newRow("invalid phrase") << en << "Valor inválido" << none << false << enInvalid;
        // A numeric region is dropped like a lettered one: es-419 finds the Spanish text.
        QTest::newRow("invalid request, es-419") << ErrorOptionalCode("es-419") << "Whatever" << ErrorOptionalCode("INVALID_REQUEST")
                                                 << false << "Los datos indicados no son válidos. Revise e inténtelo de nuevo.";
        // "Whatever" says nothing about the input, so the sentence comes from the code; zh-Hans
        // has no text of its own here and reads the English one.
        QTest::newRow("invalid request, zh-Hans") << ErrorOptionalCode("zh-Hans") << "Whatever"
                                                  << ErrorOptionalCode("INVALID_REQUEST") << false
                                                  << "The entered information is invalid. Check it and try again.";
        // 11. Any other code.
        QTest::newRow("other code") << en << "Company not confirmed yet" << ErrorOptionalCode("COMPANY_UNCONFIRMED") << false
                                    << enServerError;
        // The client's own sentences with a text of their own keep their instruction in every language.
        QTest::newRow("company unconfirmed, German")
            << ErrorOptionalCode("de-DE") << "Não foi possível confirmar a empresa. Volte a entrar."
            << ErrorOptionalCode("COMPANY_UNCONFIRMED") << false
            << "Die Firma konnte nicht bestätigt werden. Bitte melden Sie sich erneut an.";
        // Same code as the row above but another sentence, so the choice must rest on the message.
        // The code alone could not tell a company that was not confirmed from a change of company
        // that was not.
        QTest::newRow("company change unconfirmed, Irish")
            << ErrorOptionalCode("ga-IE") << "O servidor não confirmou a mudança de empresa. Volte a entrar."
            << ErrorOptionalCode("COMPANY_UNCONFIRMED") << false
            << "Níor dheimhnigh an freastalaí an t-athrú comhlachta. Logáil isteach arís.";
        // A sentence with its own Brazilian wording is replaced even though pt-BR otherwise lets
        // Portuguese through, so the lookup of these sentences has to come before the
        // pass-through.
        QTest::newRow("company unconfirmed, Brazilian")
            << ErrorOptionalCode("pt-BR") << "Não foi possível confirmar a empresa. Volte a entrar."
            << ErrorOptionalCode("COMPANY_UNCONFIRMED") << false << "Não foi possível confirmar a empresa. Entre novamente.";
        QTest::newRow("refused write, Basque")
            << ErrorOptionalCode("eu-ES") << "O servidor recusou o pedido: não foi gravado. Verifique os dados e tente de novo."
            << ErrorOptionalCode("SERVICE_REFUSED") << false
            << "Zerbitzariak eskaera baztertu du: ez da gorde. Egiaztatu datuak eta saiatu berriro.";
        // The blank before the colon is a no-break space, as French typography wants. A plain
        // blank typed in its place looks the same in an editor but fails the comparison.
        QTest::newRow("too large, French")
            << ErrorOptionalCode("fr-FR") << "O pedido é grande demais para o servidor: não foi gravado."
            << ErrorOptionalCode("SERVICE_REFUSED") << false
            << QString::fromUtf8("La demande est trop volumineuse pour le serveur\u00a0: elle n'a pas été enregistrée.");
        QTest::newRow("not accepted, German")
            << ErrorOptionalCode("de-DE") << "O servidor não aceitou o pedido. Verifique o acesso."
            << ErrorOptionalCode("SERVICE_ERROR") << false
            << "Der Server hat die Anfrage nicht angenommen. Prüfen Sie den Zugang.";
        // Message, code and language equal those of the row above; the flag alone differs. The
        // translation is for sentences the client wrote itself, and the server's wording is left
        // alone.
        QTest::newRow("the same words from the server pass as they came")
            << ErrorOptionalCode("de-DE") << "O servidor não aceitou o pedido. Verifique o acesso."
            << ErrorOptionalCode("SERVICE_ERROR") << true << "O servidor não aceitou o pedido. Verifique o acesso.";
        // 12. No code: Portuguese-looking texts are hidden, others pass.
        QTest::newRow("Portuguese, English operator") << en << ptMessage << none << false << enServerError;
        // This text has no accent, so accents cannot be the one sign by which a Portuguese message
        // is known.
        QTest::newRow("Portuguese prefix") << en << "Falha ao ler" << ErrorOptionalCode("SERVICE_ERROR") << false
                                           << enServerError;
        // Passing through still trims: the two blanks on each side are gone from the result.
        QTest::newRow("English passes") << en << "  Printer is out of paper  " << none << false
                                        << "Printer is out of paper";
        // Foreign texts are not hidden as such; a French sentence without a code reaches a French
        // operator as written.
        QTest::newRow("French passes") << ErrorOptionalCode("fr") << "Imprimante hors ligne" << none << false
                                       << "Imprimante hors ligne";
    }

    void localize()
    {
        QFETCH(ErrorOptionalCode, language);
        QFETCH(QString, message);
        QFETCH(ErrorOptionalCode, code);
        QFETCH(bool, fromServer);
        QFETCH(QString, expected);
        // With no language in the row nothing is configured, and the device locale from init stays
        // in charge.
        if (language) {
            PosLocaleController::useConfiguredCode(language);
        }
        QCOMPARE(QuenzorErrorText::localize(message, code, fromServer), expected);
    }

    // Changes the device locale three times within one test without configuring anything. The
    // answers must follow at once, so a language remembered from an earlier call would fail here.
    void deviceLocaleWhenNothingIsChosen()
    {
        DeviceLocale::setForTesting(QStringLiteral("en-US"));
        QCOMPARE(QuenzorErrorText::languageCode(), QStringLiteral("en"));
        // The code and the origin are left to their defaults, which behave as no code and not from
        // the server: the Portuguese text is hidden.
        QCOMPARE(QuenzorErrorText::localize(ptMessage), enServerError);
        QCOMPARE(QuenzorErrorText::sessionTitle(), QStringLiteral("Session ended"));
        // Brazilian Portuguese stays Brazilian.
        DeviceLocale::setForTesting(QStringLiteral("pt-BR"));
        // The region is kept for Brazil and the code is in lower case, whereas en-US above is cut
        // to "en". Comparisons against this code must use the lower-case form.
        QCOMPARE(QuenzorErrorText::languageCode(), QStringLiteral("pt-br"));
        // A device locale the catalogue does not know is Portuguese: messages pass through.
        DeviceLocale::setForTesting(QStringLiteral("fr-CA"));
        // A device set to fr-CA gives Portuguese, although a configured "fr" or "fr-FR" reads
        // French in the tables above. The device and the configured code do not accept the same
        // languages, so the two paths cannot be merged without changing this result.
        QCOMPARE(QuenzorErrorText::languageCode(), QStringLiteral("pt"));
        QCOMPARE(QuenzorErrorText::localize(ptMessage), ptMessage);
        QCOMPARE(QuenzorErrorText::entitySearchMinimumHint(), QStringLiteral("Escreva pelo menos 3 caracteres"));
    }

    // The number 3 is part of each expected hint and also appears in
    // deviceLocaleWhenNothingIsChosen, so a new minimum means changing all of them together.
    void titlesAndHints_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("hint");
        // The Brazilian hint says "Digite" where the Portuguese one says "Escreva", so pt-BR must
        // be looked up before falling back to pt.
        QTest::newRow("pt-BR") << "pt-BR" << "Sessão terminada" << "Digite pelo menos 3 caracteres";
        QTest::newRow("ga-IE") << "ga-IE" << "Seisiún críochnaithe" << "Cuir isteach 3 charachtar ar a laghad";
        QTest::newRow("nl-NL") << "nl-NL" << "Sessie beëindigd" << "Voer minstens 3 tekens in";
        QTest::newRow("az") << "az" << "Session ended" << "Enter at least 3 characters";
        QTest::newRow("es-ES") << "es-ES" << "Sesión terminada" << "Escriba al menos 3 caracteres";
    }

    void titlesAndHints()
    {
        QFETCH(QString, language);
        QFETCH(QString, title);
        QFETCH(QString, hint);
        PosLocaleController::useConfiguredCode(language);
        QCOMPARE(QuenzorErrorText::sessionTitle(), title);
        QCOMPARE(QuenzorErrorText::entitySearchMinimumHint(), hint);
    }

    // Through the one failure describer: a client's sentence reads as written, a reply no
    // reader could read says the server's answer failed.
    void forDisplay()
    {
        PosLocaleController::useConfiguredCode(QStringLiteral("en-GB"));
        QCOMPARE(QuenzorErrorText::forDisplay(std::make_exception_ptr(FormatError(QStringLiteral("anything")))),
                 QStringLiteral("anything"));
        // A real parse supplies the library's own exception type, which is what has to be told
        // apart from an ordinary exception whose text may be shown.
        try {
            const nlohmann::json parsed = nlohmann::json::parse("{oops");
            Q_UNUSED(parsed);
            // Without this line a parse that succeeded would let the test go on with the
            // comparison below skipped unnoticed.
            QFAIL("parse should throw");
        } catch (const std::exception &) {
            // std::current_exception keeps the thrown type. Building a pointer from the caught
            // std::exception reference would copy just the base part, and the failure would no
            // longer be known as a parse error.
            QCOMPARE(QuenzorErrorText::forDisplay(std::current_exception()), enServerError);
        }
        QCOMPARE(QuenzorErrorText::forDisplay(std::make_exception_ptr(std::runtime_error("Printer is out of paper"))),
                 QStringLiteral("Printer is out of paper"));
        // An exception with an empty text falls under the same rule as a blank message and gets
        // the general sentence.
        QCOMPARE(QuenzorErrorText::forDisplay(std::make_exception_ptr(std::runtime_error(""))), enServerError);
        // An int has no what() to read, so the describer needs a branch for things not derived
        // from std::exception.
        QCOMPARE(QuenzorErrorText::forDisplay(std::make_exception_ptr(42)), enServerError);
        // std::rethrow_exception must not be given a null pointer, so this case has to be settled
        // before the exception is rethrown to look at its type.
        QCOMPARE(QuenzorErrorText::forDisplay(std::exception_ptr()), enServerError);
        PosLocaleController::useConfiguredCode(QStringLiteral("pt-PT"));
        // The text contains "inválida", yet in Portuguese it stays as it is; the general
        // invalid-input sentence would lose which field was wrong.
        QCOMPARE(QuenzorErrorText::forDisplay(std::make_exception_ptr(FormatError(QStringLiteral("Mesa/comanda inválida.")))),
                 QStringLiteral("Mesa/comanda inválida."));
    }

    // The reason is told in the user's language and so is its head: no Portuguese prefix in
    // front of an English reason, and in Portuguese the office's own sentence.
    void printFailedHasItsHeadInTheReasonsLanguage_data()
    {
        // The reason is the same English sentence in all four rows and is not translated, in
        // German either. What changes with the language is the head.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::newRow("pt") << "pt-PT" << "Não foi possível abrir a impressão: Printer is out of paper";
        QTest::newRow("pt_BR") << "pt-BR" << "Não foi possível abrir a impressão: Printer is out of paper";
        QTest::newRow("en") << "en-GB" << "Printing failed: Printer is out of paper";
        QTest::newRow("de") << "de-DE" << "Drucken fehlgeschlagen: Printer is out of paper";
    }

    void printFailedHasItsHeadInTheReasonsLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, text);
        PosLocaleController::useConfiguredCode(language);
        const std::exception_ptr failure = std::make_exception_ptr(std::runtime_error("Printer is out of paper"));
        // The caller's head is joined to the reason as it stands, so it has to bring its own colon
        // and blank. Outside Portuguese it is dropped and a translated head takes its place.
        QCOMPARE(QuenzorErrorText::printFailed(QStringLiteral("Não foi possível abrir a impressão: "), failure), text);
    }

    // Repeats some decisions of localize_data through a QuenzorException, to show that neither the
    // code nor the origin is lost on the way to the screen.
    void forDisplayKeepsTheCodeAndOrigin_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("fromServer");
        QTest::addColumn<QString>("expected");
        const QString timeout = QStringLiteral("O servidor demorou a responder. Verifique a ligação e tente novamente.");
        QTest::newRow("time-out in English is a connection failure")
            << "en-GB" << timeout << "TIMEOUT" << false << enConnection;
        // Portuguese in, yet another Portuguese sentence out: a time-out is retold as a missing
        // connection even for a reader whose language lets other messages pass.
        QTest::newRow("time-out in Portuguese says the server cannot be reached")
            << "pt-PT" << timeout << "TIMEOUT" << false
            << QStringLiteral("Sem ligação ao servidor. Verifique a rede e tente novamente.");
        QTest::newRow("server's own Portuguese text passes in English")
            << "en-GB" << ptMessage << "" << true << ptMessage;
        // The same message as in the row above with the flag turned off. If the exception lost its
        // origin, the two rows would give the same text.
        QTest::newRow("client's Portuguese text in English is hidden") << "en-GB" << ptMessage << "" << false << enServerError;
        QTest::newRow("bad login code in English") << "en-GB" << "Acesso inválido." << "LOGIN_INVALID" << false
                                                   << "Incorrect ID or PIN";
    }

    void forDisplayKeepsTheCodeAndOrigin()
    {
        QFETCH(QString, language);
        QFETCH(QString, message);
        QFETCH(QString, code);
        QFETCH(bool, fromServer);
        QFETCH(QString, expected);
        PosLocaleController::useConfiguredCode(language);
        // The language is configured before the exception is built, so the row holds whether the
        // text is chosen at construction or when it is read.
        const QuenzorException error(message, code, fromServer);
        QCOMPARE(QuenzorErrorText::forDisplay(std::make_exception_ptr(error)), expected);
        // message() must give the same sentence as forDisplay, so code that shows one and code
        // that shows the other cannot tell the operator different things.
        QCOMPARE(QuenzorErrorText::forDisplay(std::make_exception_ptr(error)), error.message());
    }

    void normalizeRemovesPortugueseAccents()
    {
        // Capitals are lowered and accents removed while blanks and punctuation stay, so a phrase
        // to be matched must be written in this form: "ligacao a internet", not "ligação à
        // internet". The "ü" shows that the folding reaches beyond the letters of present
        // Portuguese spelling.
        QCOMPARE(QuenzorErrorText::normalize(QStringLiteral("NÃO FOI POSSÍVEL: Ligação à Internet, ação, über")),
                 QStringLiteral("nao foi possivel: ligacao a internet, acao, uber"));
    }
};

// The include below is needed because the Q_OBJECT class is declared in a .cpp; without it the
// program lacks the class's meta-object code and does not link.
QTEST_MAIN(TestQuenzorErrorText)
#include "tst_quenzor_error_text.moc"
