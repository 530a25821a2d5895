// The card-board client: both board reply forms, field payloads, the change document, card
// ids and the confirmation every write needs, checked on what crosses the wire.
#include "repair/records/kanban_service.h"

#include "core/client/quenzor_service.h"
#include "core/errors/quenzor_exception.h"
#include "platform/data/ordered_json.h"
#include "platform/errors/format_error.h"
#include "repair/records/kanban_literal.h"

#include "await_task.h"
#include "fake_backend.h"
#include "office_backend_fixture.h"

#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QTest>


namespace {
// Wraps each text in a row of its own under "Payload". A null QString still makes a row that has
// the column, which is a different case from the Row{} without any column that readsBoards_data
// adds by hand.
Rows payloads(const QStringList &texts)
{
    Rows rows;
    for (const QString &text : texts) {
        rows.append(Row{{QStringLiteral("Payload"), text}});
    }
    return rows;
}

// Boils each board down to "id:number of cards", so one list comparison covers the ids, their
// order and the card counts. boardA with its two items becomes "A:2", the empty boardB "B:0".
QStringList ids(const QList<KanbanBoard> &boards)
{
    QStringList out;
    for (const KanbanBoard &board : boards) {
        out.append(board.id() + QLatin1Char(':') + QString::number(board.cards().size()));
    }
    return out;
}

// The two boards are written differently on purpose: this one has unquoted keys, single quotes and
// trailing commas, the next is strict JSON. Joining them in one reply shows that the reader takes
// both notations side by side.
const QString boardA = QStringLiteral("{id: 'A', item: [{id: 1}, {id: 2},],}");
const QString boardB = QStringLiteral("{\"id\": \"B\", \"item\": []}");

QuenzorSession kanbanSession()
{
    QuenzorSession s;
    s.sessionId = QStringLiteral("5f2b8c1e-0d3a-4b7e-9a61-2c4d8e9f0a1b");
    s.company = QStringLiteral("x");
    s.user = QStringLiteral("ana");
    return s;
}
} // namespace

class TstKanbanService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest calls this once, before the first test function, so it is in place when
    // writeNeedsConfirmation starts its FakeBackend.
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }

    void readsBoards_data()
    {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("no rows") << Rows{} << QStringList{};
        // Three kinds of nothing: spaces, a null text and a row without the column. They must give
        // an empty list and not a format error.
        QTest::newRow("only blank payloads") << (payloads({QStringLiteral("  "), QString()}) << Row{})
                                             << QStringList{};
        // The blank row in the middle must drop out before the payloads are joined, or it would
        // leave an empty place between two commas.
        QTest::newRow("one board per row") << payloads({boardA, QStringLiteral(" "), boardB})
                                           << QStringList{QStringLiteral("A:2"), QStringLiteral("B:0")};
        // The space before the bracket matters: the list form has to be recognised even when "["
        // is not the very first character.
        QTest::newRow("one row holding the list")
            << payloads({QStringLiteral(" [") + boardA + QLatin1Char(',') + boardB + QStringLiteral("]")})
            << QStringList{QStringLiteral("A:2"), QStringLiteral("B:0")};
        QTest::newRow("one object without brackets") << payloads({boardB}) << QStringList{QStringLiteral("B:0")};
        // The number 1 is valid text but no board, so it is passed over and the board after it is
        // still read.
        QTest::newRow("entries that are not objects are skipped")
            << payloads({QStringLiteral("[1, ") + boardB + QStringLiteral("]")}) << QStringList{QStringLiteral("B:0")};
    }

    void readsBoards()
    {
        QFETCH(Rows, rows);
        // QTEST compares the result with the "expected" column of the current data row, so that
        // column needs no QFETCH.
        QTEST(ids(KanbanService::readBoards(rows)), "expected");
    }

    void refusesUnreadableBoards()
    {
        // Two rows that each hold a list fail at the joining comma.
        try {
            // Each payload starts with a bracket, so the joined text gets no outer list around it.
            // "[{id:1}]" fills positions 0 to 7, the list is complete there, and the comma at
            // position 8 is the first character that does not belong. The error carries the joined
            // text, not the single payload.
            KanbanService::readBoards(payloads({QStringLiteral("[{id:1}]"), QStringLiteral("[{id:2}]")}));
            QFAIL("two lists were read");
        } catch (const KanbanFormatError &error) {
            QCOMPARE(error.source(), QStringLiteral("[{id:1}],[{id:2}]"));
            QCOMPARE(error.offset(), qsizetype(8));
        }
        try {
            // The list itself is readable here; what has to be refused is the "x" left over once
            // it has closed.
            KanbanService::readBoards(payloads({QStringLiteral("[1] x")}));
            QFAIL("trailing text was read");
        } catch (const KanbanFormatError &) {
        }
        // A lone string is wrapped into a list of no boards; a bare number too.
        QVERIFY(KanbanService::readBoards(payloads({QStringLiteral("'text'")})).isEmpty());
    }

    void readsFields()
    {
        // The first row has a description that replaces the label, the second a null payload that
        // is skipped, the third a blank description that leaves the payload's own label alone.
        const Rows rows = {
            Row{{QStringLiteral("Payload"), QStringLiteral(R"({"bind":"F1","label":"Old","value":"a"})")},
                {QStringLiteral("Descricao"), QStringLiteral(" Novo nome ")},
                {QStringLiteral("Stamp"), QStringLiteral("s1")}},
            Row{{QStringLiteral("Payload"), QString()}},
            Row{{QStringLiteral("Payload"), QStringLiteral(R"({"bind":"F2","label":"Keep"})")},
                {QStringLiteral("Descricao"), QStringLiteral("  ")}},
        };
        const QList<KanbanField> fields = KanbanService::readFields(rows);
        QCOMPARE(fields.size(), 2);
        // The replacing text keeps its outer spaces: blankness only decides whether it is used, it
        // is not trimmed on the way in.
        QCOMPARE(fields.at(0).label(), QStringLiteral(" Novo nome "));
        QCOMPARE(fields.at(0).stamp(), QStringLiteral("s1"));
        QCOMPARE(fields.at(1).label(), QStringLiteral("Keep"));
        // The third row has no "Stamp" column, which reads as an empty stamp and not as an error.
        // QString's comparison treats null and empty as equal, so either would pass.
        QCOMPARE(fields.at(1).stamp(), QString());

        // Fields are read more strictly than boards. Spaces are refused here although a null
        // payload is skipped, a list is not an object, and the unquoted key with single quotes
        // that the board reader accepts is an error.
        for (const QString &bad : {QStringLiteral(" "), QStringLiteral("[1]"), QStringLiteral("{bind: 'x'}")}) {
            // A flag instead of QFAIL inside the try lets the check after it name the text that
            // was wrongly accepted.
            bool failed = false;
            try {
                KanbanService::readFields({Row{{QStringLiteral("Payload"), bad}}});
            } catch (const FormatError &) {
                failed = true;
            }
            QVERIFY2(failed, qPrintable(bad));
        }
    }

    void changedFields()
    {
        const auto field = [](const char *json, const char *stamp) {
            return KanbanField(OrderedJson::parse(json), QString::fromUtf8(stamp));
        };
        // Each field stands for one reason to be left out or written: read-only, an object, an
        // unchanged value, no entry in the values, characters that need escaping, and a stored
        // number instead of a text.
        const QList<KanbanField> fields = {
            field(R"({"bind":"ro","value":"a","ReadOnly":"1"})", "1"),
            field(R"({"bind":"obj","value":"a","object":"true"})", "2"),
            field(R"({"bind":"same","value":"a"})", "3"),
            field(R"({"bind":"missing","value":"a"})", "4"),
            field("{\"bind\":\"q\\\"<&>\'\",\"value\":\"a\"}", "s&\""),
            field(R"({"bind":"num","value":5})", "6"),
        };
        // "ro" and "obj" differ from their stored "a" and must still be left out. "num" holds the
        // number 5 and gets the text "5", which has to count as unchanged. "missing" has no entry,
        // which means untouched and not emptied.
        QHash<QString, QString> values{{QStringLiteral("ro"), QStringLiteral("b")},
                                       {QStringLiteral("obj"), QStringLiteral("b")},
                                       {QStringLiteral("same"), QStringLiteral("a")},
                                       {QStringLiteral("num"), QStringLiteral("5")}};
        // With nothing changed the root element is still written, so the caller gets a well-formed
        // document and not an empty text.
        QCOMPARE(KanbanService::changedFields(fields, values), QStringLiteral("<fields></fields>"));
        values.insert(QStringLiteral("q\"<&>'"), QStringLiteral("1 < 2 & \"3\" 'x'"));
        // insert() replaces the earlier "a". Only the case differs now, and that is enough to
        // count as a change.
        values.insert(QStringLiteral("same"), QStringLiteral("A"));
        // The elements follow the order of the field list, not that of the hash, which has none to
        // rely on. All five XML special characters are escaped in the id and in the text; the
        // stamp is escaped too.
        QCOMPARE(KanbanService::changedFields(fields, values),
                 QStringLiteral("<fields><field id=\"same\" stamp=\"3\">A</field>"
                                "<field id=\"q&quot;&lt;&amp;&gt;&apos;\" stamp=\"s&amp;&quot;\">"
                                "1 &lt; 2 &amp; &quot;3&quot; &apos;x&apos;</field></fields>"));
    }

    void newIdIsVersionFour()
    {
        // The third group must start with 4, the version, and the fourth with 8, 9, a or b, the
        // variant bits. Upper-case digits and surrounding braces do not match.
        static const QRegularExpression layout(
            QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
        QSet<QString> seen;
        for (int i = 0; i < 200; ++i) {
            const QString id = KanbanService::newId();
            QVERIFY2(layout.match(id).hasMatch(), qPrintable(id));
            seen.insert(id);
        }
        // The set drops duplicates, so a repeated id would leave it smaller than the number of
        // rounds.
        QCOMPARE(seen.size(), 200);
    }

    void writeNeedsConfirmation_data()
    {
        QTest::addColumn<QString>("confirmed");
        QTest::addColumn<bool>("accepted");
        // QTest turns a plain character literal into a QString when it is streamed into a row,
        // which is why the column is declared as QString.
        QTest::newRow("1") << "1" << true;
        QTest::newRow("true") << "true" << true;
        QTest::newRow("True is no confirmation") << "True" << false;
        QTest::newRow("0") << "0" << false;
        // A null text stands for a reply without rows. The test asks isNull() and not isEmpty(),
        // so an empty "Confirmado" could be added as a case of its own.
        QTest::newRow("no row at all") << QString() << false;
    }

    void writeNeedsConfirmation()
    {
        QFETCH(QString, confirmed);
        QFETCH(bool, accepted);
        FakeBackend backend;
        backend.on(QStringLiteral("JQ"), QStringLiteral("Kanban.Move"), [confirmed](const FakeBackend::Request &) {
            QList<Row> rows;
            if (!confirmed.isNull()) {
                rows.append(Row{{QStringLiteral("Confirmado"), confirmed}});
            }
            return OfficeBackendFixture::rowsReply(rows);
        });
        // The order of these locals matters on the way out: api, service and client are destroyed
        // in that order, each before the object it was built on, and the backend goes last.
        QNetworkAccessManager client;
        QuenzorService service(&client, backend.url());
        KanbanService api(&service, kanbanSession());
        const auto outcome = awaitTask(api.write(QStringLiteral("Move"), QStringLiteral("card-1"),
                                                 Row{{QStringLiteral("State"), QStringLiteral("B2")},
                                                     {QStringLiteral("Note"), QStringLiteral("  ")}}));
        QCOMPARE(outcome.ok(), accepted);
        if (!accepted) {
            const auto error = outcome.errorAs<QuenzorException>();
            QVERIFY(error.has_value());
            // The reply holds no error row, so this sentence and code come from the client itself;
            // fromServer has to be false for that reason.
            QCOMPARE(error->rawMessage, QStringLiteral("O servidor não confirmou a operação. Atualize antes de repetir."));
            QCOMPARE(error->code, QStringLiteral("SERVICE_ERROR"));
            QVERIFY(!error->fromServer);
        }
        // The id is the query and a blank field still goes as an empty element.
        const QList<FakeBackend::Request> sent = backend.requestsFor(QStringLiteral("Kanban.Move"));
        // One request in the refused cases as well: a missing confirmation must not make the
        // client send the write again, since it may already have taken effect.
        QCOMPARE(sent.size(), 1);
        const Row fields = OfficeBackendFixture::requestFields(sent.first());
        QCOMPARE(fields.value(QStringLiteral("Query")), QStringLiteral("card-1"));
        QCOMPARE(fields.value(QStringLiteral("State")), QStringLiteral("B2"));
        // Presence is checked on its own, because the empty value compared next would not by
        // itself show that the element was sent.
        QVERIFY(fields.contains(QStringLiteral("Note")));
        QCOMPARE(fields.value(QStringLiteral("Note")), QString());
    }
};

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// below it or the program will not link.
QTEST_MAIN(TstKanbanService)
#include "tst_kanban_service.moc"
