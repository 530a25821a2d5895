// Today's two describers of a failure, side by side: the office's (QuenzorErrorText) and the
// point of sale's (ClassicWorkspaceFailureText). What each says for one failure is pinned here
// so that merging them changes no sentence unnoticed; where they differ, the row says so.
#include "core/errors/quenzor_error_text.h"
#include "core/errors/quenzor_exception.h"
#include "core/texts/pos_locale_controller.h"
#include "core/texts/pos_text.h"
#include "platform/async/deadline.h"
#include "platform/data/xml_parse_error.h"
#include "platform/errors/format_error.h"
#include "platform/errors/state_error.h"
#include "platform/seams.h"
#include "pos/protocol/classic_workspace_failure_text.h"
#include "pos/protocol/pos_refused_exception.h"

#include <QTest>

#include <functional>

namespace {

using DescribedThrow = std::function<void()>;

std::exception_ptr describedFailure(const DescribedThrow &thrower)
{
    try {
        thrower();
    } catch (...) {
        return std::current_exception();
    }
    return {};
}

// The expected texts by name: a table key of the chosen language, or the text itself.
QString describedText(const QString &expected, const PosText &texts)
{
    if (expected == u"serverError") {
        return texts.serverError();
    }
    if (expected == u"serverUnreachable" || expected == u"serverTimeoutRetry") {
        return texts.ui(expected);
    }
    return expected;
}

} // namespace

class TestFailureDescribers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { DeviceLocale::setForTesting(QStringLiteral("pt-PT")); }
    void cleanup()
    {
        PosLocaleController::followDevice();
        DeviceLocale::setForTesting(QString());
    }

    void bothDescribers_data()
    {
        QTest::addColumn<DescribedThrow>("thrower");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("office");
        QTest::addColumn<QString>("pos");
        const QString busy = QStringLiteral("Mesa ocupada.");
        const QString choose = QStringLiteral("Selecione a mesa ou comanda.");
        // The office reads a Portuguese sentence about what was chosen as invalid input.
        const QString invalidInEnglish = QStringLiteral("The entered information is invalid. Check it and try again.");
        for (const QString &language : {QStringLiteral("pt"), QStringLiteral("en")}) {
            const QByteArray in = " (" + language.toLatin1() + ')';
            // The server's own refusal reads as the server wrote it.
            QTest::newRow("refused by the server" + in)
                << DescribedThrow([=] { throw QuenzorException(busy, QStringLiteral("SERVICE_ERROR"), true); }) << language
                << busy << busy;
            // No answer reads the same in both.
            QTest::newRow("no connection" + in)
                << DescribedThrow([] {
                       throw QuenzorException(QStringLiteral("Sem ligação ao servidor. Verifique a rede e tente novamente."),
                                              QStringLiteral("CONNECTION"));
                   })
                << language << "serverUnreachable" << "serverUnreachable";
            QTest::newRow("a reply past its deadline" + in)
                << DescribedThrow([] { throw Async::DeadlineExceeded(); }) << language << "serverTimeoutRetry"
                << "serverTimeoutRetry";
            QTest::newRow("parser words" + in)
                << DescribedThrow([] { throw XmlParseError(QStringLiteral("XML: unexpected end")); }) << language
                << "serverError" << "serverError";
            QTest::newRow("a failure nobody knows" + in) << DescribedThrow([] { throw 7; }) << language
                                                          << "serverError" << "serverError";
            QTest::newRow("a point-of-sale refusal" + in)
                << DescribedThrow([=] { throw PosRefusedException(choose); }) << language
                << (language == u"pt" ? choose : invalidInEnglish) << choose;
        }
        // A Portuguese sentence of the client: the office gives it in Portuguese only to a
        // Portuguese reader, the point of sale to everyone (its texts are being made keys).
        QTest::newRow("client sentence (pt)") << DescribedThrow([=] { throw StateError(choose); }) << "pt" << choose
                                              << choose;
        QTest::newRow("client sentence (en)") << DescribedThrow([=] { throw StateError(choose); }) << "en"
                                              << invalidInEnglish << choose;
        QTest::newRow("a value that does not read (pt)")
            << DescribedThrow([] { throw FormatError(QStringLiteral("Data inválida.")); }) << "pt" << "Data inválida."
            << "Data inválida.";
        // Words of the wire: the point of sale never shows them; the office, whose requests
        // are written by its client alone, passes a client's sentence to a Portuguese reader.
        QTest::newRow("wire words (pt)")
            << DescribedThrow([] { throw StateError(QStringLiteral("Soap_Jq sem resposta.")); }) << "pt"
            << "Soap_Jq sem resposta." << "serverError";
    }

    void bothDescribers()
    {
        QFETCH(DescribedThrow, thrower);
        QFETCH(QString, language);
        QFETCH(QString, office);
        QFETCH(QString, pos);
        PosLocaleController::useConfiguredCode(language);
        const PosText texts = PosText::fromCode(language);
        const std::exception_ptr failure = describedFailure(thrower);
        QCOMPARE(QuenzorErrorText::forDisplay(failure), describedText(office, texts));
        QCOMPARE(ClassicWorkspaceFailureText::describe(failure, texts), describedText(pos, texts));
    }
};

QTEST_MAIN(TestFailureDescribers)
#include "tst_failure_describers.moc"
