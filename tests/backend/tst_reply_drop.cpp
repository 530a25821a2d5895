// Which replies the local back end loses on purpose: an action alone, or an action and its
// operation, for the first COUNT requests that match; a text it cannot read is refused.
#include "reply_drop.h"

#include "soap_reply.h"
#include "soap_test_rows.h"

#include <QTest>

namespace {
// Builds a request as a client would send it and runs it through the real envelope and parser. An
// empty operation leaves the element out instead of sending it empty. Names go in unescaped, so
// they must hold no markup characters.
SoapRequest dropRequest(const QString &action, const QString &operation)
{
    QString xml = QStringLiteral("<JQ><Session>s</Session><job><xml xmlns=\"\" ComId=\"c\"><Action>") + action
        + QStringLiteral("</Action><Version>1.0</Version>");
    if (!operation.isEmpty()) {
        xml += QStringLiteral("<Operation>") + operation + QStringLiteral("</Operation>");
    }
    xml += QStringLiteral("</xml></job></JQ>");
    return parsedRequest(SoapReply::envelope(xml.toUtf8()));
}
} // namespace

class TstReplyDrop : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theFirstMatchingRepliesAreLost_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QStringList>("requests"); // "Action" or "Action/Operation"
        QTest::addColumn<QList<bool>>("dropped");
        // Without a count the drop applies once: the first POS.PartialClose is lost and the second
        // is answered.
        QTest::newRow("an action, once") << QStringLiteral("POS.PartialClose")
                                         << QStringList{"POS.Get", "POS.PartialClose", "POS.PartialClose"}
                                         << QList<bool>{false, true, false};
        QTest::newRow("an action and its operation")
            << QStringLiteral("KIVO.Create") << QStringList{"KIVO/Dashboard", "KIVO/Lookup", "KIVO/Create", "KIVO/Create"}
            << QList<bool>{false, false, true, false};
        // The dot is ambiguous. "KIVO.Create" above means action KIVO with operation Create, while
        // here the whole text is the action and the request has no operation.
        QTest::newRow("a dotted action is still one name")
            << QStringLiteral("Agenda.Create") << QStringList{"Agenda.Query", "Agenda.Create"} << QList<bool>{false, true};
        // Only matching requests use up the count: the KIVO/Read in between leaves it at 1, the
        // next Line.Create takes the last, and the fourth request passes.
        QTest::newRow("a count") << QStringLiteral("KIVO.Line.Create:2")
                                 << QStringList{"KIVO/Line.Create", "KIVO/Read", "KIVO/Line.Create", "KIVO/Line.Create"}
                                 << QList<bool>{true, false, true, false};
        QTest::newRow("an action alone takes all its operations")
            << QStringLiteral("KIVO") << QStringList{"KIVO/Dashboard", "KIVO/Create"} << QList<bool>{true, false};
        // An empty option is valid and drops nothing, unlike the ":3" refused further down, which
        // gives a count without a name.
        QTest::newRow("nothing asked") << QString() << QStringList{"KIVO/Create"} << QList<bool>{false};
    }

    void theFirstMatchingRepliesAreLost()
    {
        QFETCH(QString, option);
        QFETCH(QStringList, requests);
        QFETCH(QList<bool>, dropped);
        // One object serves all the requests of a row, because take() counts down as it matches.
        std::optional<ReplyDrop> drop = ReplyDrop::parse(option);
        QVERIFY(drop);
        QList<bool> seen;
        for (const QString &request : std::as_const(requests)) {
            // "KIVO/Line.Create" splits into "KIVO" and "Line.Create"; "POS.Get" has no slash, so
            // its second part is empty and no operation is sent.
            seen.append(drop->take(dropRequest(request.section(QLatin1Char('/'), 0, 0), request.section(QLatin1Char('/'), 1))));
        }
        QCOMPARE(seen, dropped);
    }

    // Each row breaks one rule: a count must be a number above zero, and a name must be present
    // and free of spaces.
    void unreadableOptionsAreRefused_data()
    {
        QTest::addColumn<QString>("option");
        QTest::newRow("count zero") << QStringLiteral("KIVO.Create:0");
        QTest::newRow("count not a number") << QStringLiteral("KIVO.Create:dois");
        QTest::newRow("space inside") << QStringLiteral("KIVO Create");
        QTest::newRow("empty name") << QStringLiteral(":3");
    }

    void unreadableOptionsAreRefused()
    {
        QFETCH(QString, option);
        QVERIFY(!ReplyDrop::parse(option));
    }
};

QTEST_MAIN(TstReplyDrop)
#include "tst_reply_drop.moc"
