// The office's and the service desk's screens are Portuguese whatever language the till or the
// session chose: their failure lines are worded in those screens' language, not the session's.
#include "core/errors/failure_text.h"
#include "core/errors/office_failure_text.h"
#include "core/errors/quenzor_exception.h"
#include "core/texts/pos_locale_controller.h"
#include "core/texts/pos_text.h"
#include "platform/async/deadline.h"
#include "platform/errors/state_error.h"
#include "thrown_by.h"

#include <QTest>

#include <functional>

namespace {

using OfficeThrow = std::function<void()>;


} // namespace

class TestOfficeFailureText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { PosLocaleController::followDevice(); }

    void describedInTheScreensLanguage_data()
    {
        QTest::addColumn<OfficeThrow>("thrower");
        QTest::addColumn<QString>("session");
        QTest::addColumn<QString>("expected");
        const OfficeThrow noServer = [] {
            throw QuenzorException(QStringLiteral("Sem ligação ao servidor."), QStringLiteral("CONNECTION"));
        };
        const OfficeThrow late = [] { throw Async::DeadlineExceeded(); };
        const OfficeThrow refused = [] {
            throw QuenzorException(QStringLiteral("Indique a referência."), QStringLiteral("INVALID_REQUEST"), true);
        };
        for (const QString &session : {QStringLiteral("de"), QStringLiteral("ga"), QStringLiteral("eu")}) {
            const QByteArray in = " (" + session.toLatin1() + " session)";
            QTest::newRow("no server" + in) << noServer << session << PosText::fromCode(QStringLiteral("pt")).ui(QStringLiteral("serverUnreachable"));
            QTest::newRow("too late" + in) << late << session << PosText::fromCode(QStringLiteral("pt")).ui(QStringLiteral("serverTimeoutRetry"));
            // The server's own sentence stays as it wrote it.
            QTest::newRow("refused by the server" + in) << refused << session << QStringLiteral("Indique a referência.");
        }
    }

    void describedInTheScreensLanguage()
    {
        QFETCH(OfficeThrow, thrower);
        QFETCH(QString, session);
        QFETCH(QString, expected);
        PosLocaleController::useConfiguredCode(session);
        const std::exception_ptr failure = thrownBy(thrower);
        QVERIFY(failure);
        QCOMPARE(OfficeFailureText::describe(failure), expected);
        QCOMPARE(OfficeFailureText::printFailed(QStringLiteral("Não foi possível imprimir: "), failure),
                 QStringLiteral("Não foi possível imprimir: ") + expected);
    }

    // A refusal read from its code is worded from the Portuguese table, never the session's.
    void localizedInTheScreensLanguage()
    {
        const QString wire = QStringLiteral("A sessão terminou. Volte a entrar.");
        const QString code = QStringLiteral("SESSION_INVALID");
        PosLocaleController::useConfiguredCode(QStringLiteral("de"));
        const QString inGerman = OfficeFailureText::localize(wire, code);
        PosLocaleController::useConfiguredCode(QStringLiteral("pt"));
        QCOMPARE(inGerman, OfficeFailureText::localize(wire, code));
        QCOMPARE(inGerman, QStringLiteral("A sessão terminou. Volte a entrar."));
        // What a German screen would have said: the language decided, not the wire.
        QCOMPARE(FailureText::describe(std::make_exception_ptr(QuenzorException(wire, code)),
                                       PosText::fromCode(QStringLiteral("de"))),
                 QStringLiteral("Die Sitzung ist abgelaufen. Bitte melden Sie sich erneut an."));
    }
};

QTEST_MAIN(TestOfficeFailureText)
#include "tst_office_failure_text.moc"
