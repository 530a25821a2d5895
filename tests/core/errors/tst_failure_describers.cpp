// One describer of a failure for every screen: the office's entry (QuenzorErrorText), the point
// of sale's (ClassicWorkspaceFailureText) and the describer itself give one answer per failure.
#include "core/client/quenzor_service.h"
#include "core/errors/failure_text.h"
#include "core/errors/keyed_error.h"
#include "core/errors/quenzor_error_text.h"
#include "core/errors/quenzor_exception.h"
#include "core/texts/pos_locale_controller.h"
#include "core/texts/pos_text.h"
#include "office/print/print_address.h"
#include "platform/async/deadline.h"
#include "platform/data/xml_parse_error.h"
#include "platform/errors/format_error.h"
#include "platform/errors/general_error.h"
#include "platform/errors/state_error.h"
#include "platform/plugins/pdf_pages.h"
#include "platform/plugins/plugin.h"
#include "platform/seams.h"
#include "pos/protocol/classic_workspace_failure_text.h"
#include "pos/protocol/close/pos_close_record_unavailable_exception.h"
#include "pos/protocol/close/pos_close_uncertain_exception.h"
#include "pos/protocol/pos_refused_exception.h"
#include "thrown_by.h"

#include <nlohmann/json.hpp>

#include <QTest>

#include <functional>

namespace {

using DescribedThrow = std::function<void()>;


// The expected texts by name: a table key of the chosen language, or the text itself.
QString describedText(const QString &expected, const PosText &texts)
{
    // Compared as a whole string, so only the bare word counts. This sentence has its own method
    // on PosText instead of going through ui().
    if (expected == u"serverError") {
        return texts.serverError();
    }
    // These three bare names are table keys that rows may write without a prefix. Any other key
    // needs "ui:" in front or an entry here, otherwise it falls through to the last return and is
    // expected on screen letter by letter.
    if (expected == u"serverUnreachable" || expected == u"serverTimeoutRetry" || expected == u"closeRecordUnavailable") {
        return texts.ui(expected);
    }
    // mid(3) drops the three characters of the prefix: "ui:closeUncertain" looks up
    // "closeUncertain" in the given texts.
    if (expected.startsWith(u"ui:")) {
        return texts.ui(expected.mid(3));
    }
    // A full sentence such as "Mesa ocupada." is the expected text as it stands, the same for
    // every language.
    return expected;
}

} // namespace

// Each _data slot fills a table, and Qt Test then calls the slot of the same name once per row,
// with init() and cleanup() around each call. The chosen language outlives a row, so those two
// keep one row from deciding the next.
class TestFailureDescribers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Pins the device's language, so the outcome does not depend on the machine that runs the
    // tests.
    void init() { DeviceLocale::setForTesting(QStringLiteral("pt-PT")); }
    void cleanup()
    {
        // Undoes the useConfiguredCode() of the row. Qt Test runs cleanup() after a failed row
        // too, so an early return from a failed check does not leave its language behind.
        PosLocaleController::followDevice();
        DeviceLocale::setForTesting(QString());
    }

    void oneAnswer_data()
    {
        // The type streamed into a column must match it exactly, which is why each lambda is
        // wrapped in DescribedThrow: a bare lambda has a type of its own and Qt Test would stop on
        // the mismatch.
        QTest::addColumn<DescribedThrow>("thrower");
        QTest::addColumn<QString>("language");
        // Plain literals may be streamed into this column: Qt Test turns them into QString as
        // UTF-8, so the accents in "Data inválida." survive.
        QTest::addColumn<QString>("expected");
        const QString busy = QStringLiteral("Mesa ocupada.");
        const QString choose = QStringLiteral("Selecione a mesa ou comanda.");
        for (const QString &language : {QStringLiteral("pt"), QStringLiteral("en"), QStringLiteral("de")}) {
            // Keeps row names apart between languages, as in "no connection (de)", so a failing
            // row tells its language and can be run alone.
            const QByteArray in = " (" + language.toLatin1() + ')';
            // The server's own refusal reads as the server wrote it.
            QTest::newRow("refused by the server" + in)
                << DescribedThrow([=] { throw QuenzorException(busy, QStringLiteral("SERVICE_ERROR"), true); })
                << language << busy;
            // Unlike the row above, the exception is not marked with the third argument, and its
            // Portuguese sentence gives way to the table's text, even in Portuguese.
            QTest::newRow("no connection" + in)
                << DescribedThrow([] {
                       throw QuenzorException(QStringLiteral("Sem ligação ao servidor. Verifique a rede e tente novamente."),
                                              QStringLiteral("CONNECTION"));
                   })
                << language << "serverUnreachable";
            // A write that got no answer may be recorded: it says so, not that the network is down.
            for (const char *code : {"CONNECTION", "TIMEOUT"}) {
                // The explicit QByteArray is needed because two C strings cannot be joined with +.
                // The names come out as "a write without an answer, TIMEOUT (en)".
                QTest::newRow(QByteArray("a write without an answer, ") + code + in)
                    << DescribedThrow([code] {
                           // With CONNECTION the code is the same as in the "no connection" row,
                           // so only the message tells the two apart. The text is fetched when the
                           // thrower runs, after oneAnswer() has chosen the session's language.
                           throw QuenzorException(QuenzorService::unansweredWriteText(), QString::fromLatin1(code));
                       })
                    << language << "ui:writeUnconfirmed";
            }
            QTest::newRow("a reply past its deadline" + in)
                << DescribedThrow([] { throw Async::DeadlineExceeded(); }) << language << "serverTimeoutRetry";
            QTest::newRow("parser words" + in)
                << DescribedThrow([] { throw XmlParseError(QStringLiteral("XML: unexpected end")); }) << language
                << "serverError";
            // The input breaks off inside an object, so the JSON library throws its own parse
            // error. The size() and the cast only use up the result.
            QTest::newRow("a reply the reader could not read" + in)
                << DescribedThrow([] { static_cast<void>(nlohmann::json::parse("{oops").size()); }) << language << "serverError";
            // An int has no what() and no base class, so a describer that caught only
            // std::exception would let it through.
            QTest::newRow("a failure nobody knows" + in) << DescribedThrow([] { throw 7; }) << language << "serverError";
            // Passing what() on would leave the user with a blank line, so an empty message counts
            // as no message.
            QTest::newRow("an empty message" + in) << DescribedThrow([] { throw std::runtime_error(""); }) << language
                                                   << "serverError";
            // The point of sale's own kinds answer for themselves, in the reader's language.
            QTest::newRow("a refusal with its reason" + in)
                << DescribedThrow([=] { throw PosRefusedException(choose); }) << language << choose;
            QTest::newRow("the close's record store is missing" + in)
                << DescribedThrow([] { throw PosCloseRecordUnavailableException(); }) << language
                << "closeRecordUnavailable";
            // A refusal raised by its key reads in the reader's language, whatever its kind.
            QTest::newRow("a keyed refusal" + in)
                << DescribedThrow([] { throw KeyedError<FormatError>(QStringLiteral("chooseTableOrCommand")); })
                << language << "ui:chooseTableOrCommand";
            // The key is raised on GeneralError here and on FormatError above, and both are looked
            // up alike. The kind matters once the server is known to be out of reach, as
            // noAnswer_data() shows.
            QTest::newRow("a keyed outcome" + in)
                << DescribedThrow([] { throw KeyedError<GeneralError>(QStringLiteral("closePendingConfirmation")); })
                << language << "ui:closePendingConfirmation";
            QTest::newRow("the close's outcome is unknown" + in)
                << DescribedThrow([] { throw PosCloseUncertainException(); }) << language << "ui:closeUncertain";
            // A client's sentence is shown as written: the client writes it in the reader's language.
            QTest::newRow("client sentence" + in) << DescribedThrow([=] { throw StateError(choose); }) << language
                                                  << choose;
            // The German and English rows expect these Portuguese words too: the describer passes
            // the sentence on and does not translate it.
            QTest::newRow("a value that does not read" + in)
                << DescribedThrow([] { throw FormatError(QStringLiteral("Data inválida.")); }) << language
                << "Data inválida.";
            QTest::newRow("a close's outcome" + in)
                << DescribedThrow([] { throw GeneralError(QStringLiteral("Fecho confirmado.")); }) << language
                << "Fecho confirmado.";
            // Words of the wire are never shown, whoever wrote them.
            QTest::newRow("a transport's name" + in)
                << DescribedThrow([] { throw StateError(QStringLiteral("Soap_Jq sem resposta.")); }) << language
                << "serverError";
            // One such name inside an otherwise ordinary sentence discards the whole sentence; the
            // name is not merely cut out.
            QTest::newRow("a component's name" + in)
                << DescribedThrow([] { throw StateError(QStringLiteral("O Zeze_Duz devolveu um erro.")); }) << language
                << "serverError";
            // The same kind as in "a close's outcome", whose sentence is shown: here the text
            // decides, not the type.
            QTest::newRow("an action's name" + in)
                << DescribedThrow([] { throw GeneralError(QStringLiteral("POS.Close falhou.")); }) << language
                << "serverError";
            QTest::newRow("a bare code" + in)
                << DescribedThrow([] { throw QuenzorException(QStringLiteral("DOCUMENT_LOCKED"), QString()); })
                << language << "serverError";
            // Marked with true like "refused by the server", yet not shown: markup outranks the
            // rule that the server's own words are kept.
            QTest::newRow("markup from the server" + in)
                << DescribedThrow([] {
                       throw QuenzorException(QStringLiteral("<faultstring>x</faultstring>"), QString(), true);
                   })
                << language << "serverError";
        }
    }

    void oneAnswer()
    {
        QFETCH(DescribedThrow, thrower);
        QFETCH(QString, language);
        QFETCH(QString, expected);
        // Must come before the failure is thrown and described, because some texts are worded in
        // the session's language at that moment.
        PosLocaleController::useConfiguredCode(language);
        const PosText texts = PosText::fromCode(language);
        const std::exception_ptr failure = thrownBy(thrower);
        // Stops the row when nothing was thrown, before an empty pointer reaches the describers.
        QVERIFY(failure);
        const QString text = describedText(expected, texts);
        QCOMPARE(FailureText::describe(failure, texts), text);
        // This entry takes no texts and so has only the session's language to go by. It can agree
        // with the other two because session and texts use the same code here.
        QCOMPARE(QuenzorErrorText::forDisplay(failure), text);
        QCOMPARE(ClassicWorkspaceFailureText::describe(failure, texts), text);
    }

    // A screen may speak another language than the one chosen for the session (the office
    // editors are Portuguese in an English company): the describer words a failure in the
    // language of the texts it is given, never the session's.
    void theTextsLanguageIsTheOneWritten_data()
    {
        QTest::addColumn<DescribedThrow>("thrower");
        QTest::addColumn<QString>("session");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("expected");
        const DescribedThrow noServer = [] {
            throw QuenzorException(QStringLiteral("Sem ligação ao servidor."), QStringLiteral("CONNECTION"));
        };
        // Not marked as the server's own words, so the sentence holds only on a Portuguese screen.
        // A German one gets the general text for the code INVALID_REQUEST, as the two "refused"
        // rows below show.
        const DescribedThrow refused = [] {
            throw QuenzorException(QStringLiteral("Indique a referência."), QStringLiteral("INVALID_REQUEST"));
        };
        const DescribedThrow ended = [] {
            throw QuenzorException(QStringLiteral("A sessão terminou. Volte a entrar."),
                                   QStringLiteral("SESSION_INVALID"));
        };
        // The English detail must not reach the screen; both rows expect the table's
        // deviceServiceFailed instead.
        const DescribedThrow system = [] { throw PluginError(QStringLiteral("secure storage failed: no D-Bus")); };
        QTest::newRow("no server, English session, Portuguese screen")
            << noServer << "en" << "pt" << "serverUnreachable";
        QTest::newRow("no server, Portuguese session, German screen")
            << noServer << "pt" << "de" << "serverUnreachable";
        QTest::newRow("refused, English session, Portuguese screen")
            << refused << "en" << "pt" << "Indique a referência.";
        QTest::newRow("refused, Portuguese session, German screen")
            << refused << "pt" << "de" << "Die eingegebenen Daten sind ungültig. Bitte prüfen Sie sie und versuchen Sie es erneut.";
        QTest::newRow("session ended, Portuguese session, German screen")
            << ended << "pt" << "de" << "Die Sitzung ist abgelaufen. Bitte melden Sie sich erneut an.";
        // A system service's own words are technical in every language.
        QTest::newRow("a system service, Portuguese") << system << "en" << "pt" << "ui:deviceServiceFailed";
        QTest::newRow("a system service, German") << system << "pt" << "de" << "ui:deviceServiceFailed";
        // A PDF the engine could not read in time says so, not that the system failed.
        const DescribedThrow tooSlow = [] { throw PdfTooSlowError(); };
        QTest::newRow("a PDF too slow to print, Portuguese") << tooSlow << "en" << "pt" << "ui:printPdfTooSlow";
        QTest::newRow("a PDF too slow to print, German") << tooSlow << "pt" << "de" << "ui:printPdfTooSlow";
        // The printer's own refusals, each in the screen's words (never a Portuguese sentence).
        const DescribedThrow unreadable = [] { throw PdfUnreadableError(); };
        const DescribedThrow refusedPages = [] { throw PrinterRefusedError(); };
        QTest::newRow("an unreadable PDF, German")
            << unreadable << "pt" << "de" << "Das PDF konnte nicht gelesen werden und wurde nicht gedruckt.";
        QTest::newRow("an unreadable PDF, Irish")
            << unreadable << "pt" << "ga" << "Níorbh fhéidir an PDF a léamh agus níor priontáladh é.";
        QTest::newRow("a printer that refused, German")
            << refusedPages << "pt" << "de" << "Der Drucker hat das Dokument nicht angenommen.";
        QTest::newRow("a printer that refused, Portuguese")
            << refusedPages << "en" << "pt" << "A impressora não aceitou o documento.";
        // A refusal raised by the print addresses reads in the screen's language.
        const DescribedThrow incomplete = [] { throw PrintAddress::IncompleteReplyError(QStringLiteral("Sessao")); };
        // Without the back end's field name.
        QTest::newRow("an incomplete print reply, Irish")
            << incomplete << "pt" << "ga" << "Níor sheol an freastalaí na sonraí priontála go léir ar ais. Bain triail eile as.";
    }

    // Each row needs a session and a screen language whose wordings differ. A failure worded alike
    // in both would fail the last check, even if described correctly.
    void theTextsLanguageIsTheOneWritten()
    {
        QFETCH(DescribedThrow, thrower);
        QFETCH(QString, session);
        QFETCH(QString, language);
        QFETCH(QString, expected);
        PosLocaleController::useConfiguredCode(session);
        const PosText texts = PosText::fromCode(language);
        const std::exception_ptr failure = thrownBy(thrower);
        QCOMPARE(FailureText::describe(failure, texts), describedText(expected, texts));
        // The same failure reads otherwise in the session's language: the language is what decided.
        QVERIFY(FailureText::describe(failure, PosText::fromCode(session)) != FailureText::describe(failure, texts));
    }

    // When the transport saw no server, that is what a client's failure says; a failure that
    // tells its own outcome is still read.
    void noAnswer_data()
    {
        QTest::addColumn<DescribedThrow>("thrower");
        QTest::addColumn<QString>("expected");
        // Without the flag a StateError's sentence is shown as written, as oneAnswer_data()
        // expects. Here the missing server replaces it.
        QTest::newRow("client sentence") << DescribedThrow([] { throw StateError(QStringLiteral("Sem resposta.")); })
                                         << "serverUnreachable";
        QTest::newRow("parser words") << DescribedThrow([] { throw XmlParseError(QStringLiteral("XML")); })
                                      << "serverUnreachable";
        QTest::newRow("a failure nobody knows") << DescribedThrow([] { throw 7; }) << "serverUnreachable";
        QTest::newRow("a close's outcome")
            << DescribedThrow([] { throw GeneralError(QStringLiteral("Fecho confirmado.")); }) << "Fecho confirmado.";
        // The base class decides between this row and the next: a keyed StateError gives way to
        // serverUnreachable, while a keyed GeneralError keeps its own text.
        QTest::newRow("a keyed refusal")
            << DescribedThrow([] { throw KeyedError<StateError>(QStringLiteral("operationNotConfirmed")); })
            << "serverUnreachable";
        QTest::newRow("a keyed outcome")
            << DescribedThrow([] { throw KeyedError<GeneralError>(QStringLiteral("closeFiscalDataPending")); })
            << "ui:closeFiscalDataPending";
        // A refusal with its reason is an answer in itself, so the flag does not replace it.
        QTest::newRow("a refusal") << DescribedThrow([] { throw PosRefusedException(QStringLiteral("Mesa ocupada.")); })
                                   << "Mesa ocupada.";
    }

    void noAnswer()
    {
        QFETCH(DescribedThrow, thrower);
        QFETCH(QString, expected);
        const PosText texts = PosText::fromCode(QStringLiteral("de"));
        // The third argument says that the transport saw no server; the other tests leave it out.
        // The texts are German while the device is pinned to Portuguese, so a describer that
        // ignored them would fail on the table's texts.
        QCOMPARE(FailureText::describe(thrownBy(thrower), texts, true), describedText(expected, texts));
    }
};

// The class is declared in a .cpp file, so the moc output included below is what supplies the code
// behind Q_OBJECT.
QTEST_MAIN(TestFailureDescribers)
#include "tst_failure_describers.moc"
