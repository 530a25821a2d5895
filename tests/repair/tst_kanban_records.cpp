// The card board's readers: relaxed JSON with its failure offsets, display text and colours,
// and the record getters.
#include "platform/data/ordered_json.h"
#include "repair/records/kanban_board.h"
#include "repair/records/kanban_card.h"
#include "repair/records/kanban_field.h"
#include "repair/records/kanban_literal.h"
#include "repair/records/kanban_text.h"

#include <QTest>

namespace {
// Puts depth opening brackets before inner and as many closing ones after it, so nested(2, "1")
// gives [[1]]. An empty inner leaves the innermost list empty, which is what separates the
// accepted 40-level row from the failing one.
QString nested(int depth, const QString &inner)
{
    return QString(depth, QLatin1Char('[')) + inner + QString(depth, QLatin1Char(']'));
}

// The getter tests build their records through this plain parser, so a change in the relaxed
// reader cannot fail them. The board test is the exception and reads its first board with
// KanbanLiteral.
OrderedJson strict(const char *text)
{
    return OrderedJson::parse(text);
}
} // namespace

// Qt Test runs a slot once for each row that the slot of the same name ending in _data adds. The
// tests keep no members, so a row can run alone or in another order.
class TstKanbanRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parsesRelaxedJson_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("strictForm");
        // One text carries bare keys, both kinds of quote, blanks around the value and a trailing
        // comma in a list, in a nested list and in the outer object.
        QTest::newRow("relaxed board reads like its strict form")
            << QStringLiteral(" {id: 'B1', title:\"Entrada\", max: 5, dragTo: ['B2',], item: [{id: 7, label: 'A'},],} ")
            << QStringLiteral(R"({"id":"B1","title":"Entrada","max":5,"dragTo":["B2"],"item":[{"id":7,"label":"A"}]})");
        QTest::newRow("either quote holds the other") << QStringLiteral("['it\"s', \"l'eau\"]")
                                                       << QStringLiteral("[\"it\\\"s\",\"l\'eau\"]");
        // An escape with no meaning of its own loses its backslash and keeps its letter: \q reads
        // as q, while \n still becomes a line break.
        QTest::newRow("escapes: unicode, letters, quotes")
            << QStringLiteral("'\\u00e9\\q\\n\\'\\\\\\/'") << QStringLiteral("\"éq\\n\'\\\\/\"");
        // The last number is 2^63, one more than a signed 64-bit integer holds, so it has to turn
        // into a decimal instead of wrapping round. A bare trailing point also makes a decimal,
        // and leading zeros are dropped without an octal reading.
        QTest::newRow("numbers: integer, decimal, 1., 007, exponent")
            << QStringLiteral("[1, -2.5, 1., 007, 1e1, 9223372036854775808]")
            << QStringLiteral("[1, -2.5, 1.0, 7, 10.0, 9223372036854775808.0]");
        QTest::newRow("literals and empties") << QStringLiteral("{a: true, b: false, c: null, d: {}, e: []}")
                                               << QStringLiteral(R"({"a":true,"b":false,"c":null,"d":{},"e":[]})");
        // The second a replaces the value 1 by 3 but does not move behind b.
        QTest::newRow("repeated key keeps its first place") << QStringLiteral("{a: 1, b: 2, a: 3}")
                                                             << QStringLiteral(R"({"a":3,"b":2})");
        // Forty levels of lists are still read. The first failure row puts a number inside the
        // fortieth list and expects a refusal, so the two rows together fix the depth limit from
        // both sides.
        QTest::newRow("40 nested empty lists") << nested(40, QString()) << nested(40, QString());
        QTest::newRow("control characters are blanks") << QStringLiteral("\x01[\t1\x1f]\n") << QStringLiteral("[1]");
        // The low surrogate goes in through arg because a C++ literal cannot name half of a pair.
        // The escaped D83D and the raw DE00 must end up as the one character U+1F600.
        QTest::newRow("written accents, an escaped high surrogate joins a written low one")
            << QStringLiteral("{'chave ç': \"Reparação\", s: '\\uD83D%1'}").arg(QChar(0xDE00))
            << QStringLiteral(R"({"chave ç":"Reparação","s":"😀"})");
        // UTF-8 has no form for half a pair, so the conversion to a standard string replaces it on
        // the expected side. The reader's string must come out the same, and the values after it
        // must be unharmed.
        QTest::newRow("a lone surrogate in a string leaves keys and numbers readable")
            << QStringLiteral("['%1', 2.5, {k: 1}]").arg(QChar(0xD800))
            << QStringLiteral(R"(["%1",2.5,{"k":1}])").arg(QChar(0xD800));
    }

    void parsesRelaxedJson()
    {
        QFETCH(QString, text);
        QFETCH(QString, strictForm);
        const OrderedJson read = KanbanLiteral::parse(text);
        const OrderedJson expected = OrderedJson::parse(strictForm.toStdString());
        // Both sides are dumped again, so blanks in the expected text do not count, but values,
        // member order and the form of numbers do.
        QCOMPARE(QString::fromStdString(read.dump()), QString::fromStdString(expected.dump()));
        // Integers stay integers, decimals stay decimals.
        if (strictForm.startsWith(QLatin1String("[1, -2.5"))) {
            // The positions follow the numbers row: 1 at 0, "1." at 2, 007 at 3 and 2^63 at 5. The
            // other rows do not start with this text and skip the checks.
            QVERIFY(read.at(0).is_number_integer());
            QVERIFY(read.at(2).is_number_float());
            QVERIFY(read.at(3).is_number_integer());
            QVERIFY(read.at(5).is_number_float());
        }
    }

    void failsAtTheOffset_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("offset");
        // The brackets fill offsets 0 to 39, so the number that goes one level too deep stands at
        // 40.
        QTest::newRow("40 lists around a number fail at the number") << nested(40, QStringLiteral("1")) << 40;
        QTest::newRow("two lists joined by a comma") << QStringLiteral("[1] , [2]") << 4;
        QTest::newRow("text after the value") << QStringLiteral("{a: 1}  x") << 8;
        QTest::newRow("empty text ends too early") << QStringLiteral("   ") << 3;
        // Text that ends too early is reported at its length, not where the open part began: the
        // quote is at 1, the end at 5.
        QTest::newRow("unclosed string") << QStringLiteral("['abc") << 5;
        QTest::newRow("backslash at the end") << QStringLiteral("'ab\\") << 4;
        // The offset is that of the first hex digit, 3, although the character that spoils the
        // escape is the x at 5.
        QTest::newRow("short unicode escape, after the u") << QStringLiteral("'\\u12x4'") << 3;
        // A trailing comma is accepted only behind a value, so here the comma itself is the
        // failure.
        QTest::newRow("list holding only a comma") << QStringLiteral("[,]") << 1;
        QTest::newRow("object holding only a comma") << QStringLiteral("{ ,}") << 2;
        QTest::newRow("key without colon") << QStringLiteral("{a 1}") << 3;
        QTest::newRow("bare key starting with a digit") << QStringLiteral("{1a: 2}") << 1;
        QTest::newRow("plus sign") << QStringLiteral("[+1]") << 1;
        QTest::newRow("leading point") << QStringLiteral("[.5]") << 1;
        QTest::newRow("bare word") << QStringLiteral("[yes]") << 1;
        QTest::newRow("missing comma") << QStringLiteral("[1 2]") << 3;
        QTest::newRow("unclosed object") << QStringLiteral("{a: 1") << 5;
        // The face takes two units, 2 and 3, which puts the closing quote at 4 and the x at 6.
        // Counting whole characters would give 5.
        QTest::newRow("offsets count UTF-16 units") << QStringLiteral("['😀' x]") << 6;
    }

    void failsAtTheOffset()
    {
        QFETCH(QString, text);
        QFETCH(int, offset);
        try {
            KanbanLiteral::parse(text);
            // QFAIL leaves the test function, so a text that is read without an exception cannot
            // pass. An exception of another type is not caught here and fails the row as well.
            QFAIL("read without failing");
        } catch (const KanbanFormatError &error) {
            QCOMPARE(error.offset(), qsizetype(offset));
            QCOMPARE(error.source(), text);
            QCOMPARE(error.message(), QStringLiteral("Dados Kanban inválidos"));
        }
    }

    void displayText_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("expected");
        // Takes two rounds of decoding: &amp;lt; becomes &lt; and that becomes the sign. The
        // result must not then be mistaken for the start of a tag.
        QTest::newRow("escaped lt whose ampersand is escaped") << R"("a &amp;lt; b")" << "a < b";
        QTest::newRow("nbsp at the end trims away") << R"("Pronto&nbsp;")" << "Pronto";
        QTest::newRow("bold tag") << R"("<b>Urgente</b>")" << "Urgente";
        QTest::newRow("lone less-than stays") << R"("a < b")" << "a < b";
        QTest::newRow("integer") << "5" << "5";
        // The decimal keeps its .0, so 10.0 and the integer 10 show differently.
        QTest::newRow("whole decimal") << "10.0" << "10.0";
        QTest::newRow("decimal") << "2.5" << "2.5";
        QTest::newRow("true") << "true" << "true";
        // QCOMPARE treats a null and an empty QString as equal, so this row accepts either.
        QTest::newRow("null is absent") << "null" << "";
    }

    void displayText()
    {
        QFETCH(QString, json);
        QFETCH(QString, expected);
        QCOMPARE(kanbanText(OrderedJson::parse(json.toStdString())), expected);
    }

    void colours_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<uint>("argb");
        // Values are alpha, red, green, blue, with FF for opaque. 1B7485 is also the colour that
        // comes back for text that names none, as the last rows show.
        QTest::newRow("hash and six digits") << "#1B7485" << 0xFF1B7485u;
        QTest::newRow("six digits, small letters") << "1b7485" << 0xFF1B7485u;
        QTest::newRow("hash in the middle") << "1B7#485" << 0xFF1B7485u;
        QTest::newRow("navy") << "Navy" << 0xFF000080u;
        // Teal, gray and red have shades of their own here, not the web colours of those names;
        // web red would be FF0000. Navy and khaki do match the web.
        QTest::newRow("teal from the palette") << "Teal" << 0xFF009688u;
        QTest::newRow("gray and grey alike") << "GRAY" << 0xFF9E9E9Eu;
        QTest::newRow("red from the palette") << "red" << 0xFFF44336u;
        QTest::newRow("khaki") << "khaki" << 0xFFF0E68Cu;
        // A hash rules out a name: the same word without it gives 009688, with it the fallback.
        QTest::newRow("name after a hash") << "#teal" << 0xFF1B7485u;
        QTest::newRow("empty") << "" << 0xFF1B7485u;
        QTest::newRow("palette colour not in the board's table") << "indigo" << 0xFF1B7485u;
        QTest::newRow("five digits") << "#12345" << 0xFF1B7485u;
    }

    void colours()
    {
        QFETCH(QString, text);
        QFETCH(uint, argb);
        QCOMPARE(kanbanColor(text).rgba(), QRgb(argb));
    }

    void boardGetters()
    {
        // The board has no colour and no capacity, its ids are numbers and one entry of its item
        // list is no object, so the getters' defaults and conversions all come into play.
        const KanbanBoard board(KanbanLiteral::parse(QStringLiteral(
            "{id: 12, title: '<i>Entrada</i>', item: [{id: 'a'}, 3, {id: 'b'}], dragTo: [13, 'X']}")));
        QCOMPARE(board.id(), QStringLiteral("12"));
        QCOMPARE(board.title(), QStringLiteral("Entrada"));
        QCOMPARE(board.color(), QStringLiteral("Navy"));
        QCOMPARE(kanbanColor(board.color()).rgba(), QRgb(0xFF000080));
        QCOMPARE(board.capacity(), QString());
        const QList<KanbanCard> cards = board.cards();
        QCOMPARE(cards.size(), 2);
        // The 3 between the two objects is skipped without leaving a gap, which moves b to
        // position 1.
        QCOMPARE(cards.at(1).id(), QStringLiteral("b"));
        QCOMPARE(cards.at(1).boardId(), QStringLiteral("12"));
        QCOMPARE(board.destinations(), (QStringList{QStringLiteral("13"), QStringLiteral("X")}));

        // A list key holding something else reads as empty.
        const KanbanBoard odd(strict(R"({"id":"1","item":{"id":"a"},"dragTo":"2","max":4})"));
        QVERIFY(odd.cards().isEmpty());
        QVERIFY(odd.destinations().isEmpty());
        QCOMPARE(odd.capacity(), QStringLiteral("4"));
    }

    void cardGetters_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("label");
        QTest::addColumn<double>("progress");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("canceled");
        // Progress is held between 0 and 100. Text that is not a number with a decimal point
        // counts as 0, so "49,5" does not become 49.
        QTest::newRow("progress above 100") << R"({"label":"A","progress":150})" << "A" << 100.0 << false << false;
        QTest::newRow("negative progress") << R"({"label":"A","progress":-3})" << "A" << 0.0 << false << false;
        QTest::newRow("decimal comma") << R"({"label":"A","progress":"49,5"})" << "A" << 0.0 << false << false;
        QTest::newRow("letters") << R"({"label":"A","progress":"abc"})" << "A" << 0.0 << false << false;
        QTest::newRow("text decimal") << R"({"label":"A","progress":"49.5"})" << "A" << 49.5 << false << false;
        // A cancelled card is locked too, while a waiting card is locked without being cancelled.
        // The yes is matched in either case.
        QTest::newRow("cancelled in capitals") << R"({"label":"A","Canceled":"YES"})" << "A" << 0.0 << true << true;
        QTest::newRow("on hold") << R"({"label":"A","Wait":"yes"})" << "A" << 0.0 << true << false;
        QTest::newRow("blank label shows the title") << R"({"label":" ","title":"T"})" << "T" << 0.0 << false << false;
    }

    void cardGetters()
    {
        QFETCH(QString, json);
        // The UTF-8 bytes are a temporary that lives to the end of this statement, long enough
        // because strict parses them within it.
        const KanbanCard card(strict(json.toUtf8().constData()), QStringLiteral("B"));
        QTEST(card.label(), "label");
        QTEST(card.progress(), "progress");
        QTEST(card.locked(), "locked");
        QTEST(card.canceled(), "canceled");
    }

    void fieldGetters()
    {
        // With both spellings present, ReadOnly wins over readonly. The text "1" does not make a
        // field required, though the number 1 does make one read-only further down.
        const KanbanField mixed(strict(R"({"bind":"F1","ReadOnly":false,"readonly":true,"required":"1"})"), "s1");
        QVERIFY(!mixed.readOnly());
        QVERIFY(!mixed.required());
        QCOMPARE(mixed.type(), QStringLiteral("text"));
        QCOMPARE(mixed.stamp(), QStringLiteral("s1"));
        QVERIFY(!KanbanField(strict(R"({"bind":"F2"})"), {}).readOnly());
        QVERIFY(KanbanField(strict(R"({"ReadOnly":1,"type":"DATE","required":"TRUE"})"), {}).readOnly());
        QCOMPARE(KanbanField(strict(R"({"type":"DATE"})"), {}).type(), QStringLiteral("date"));
        QVERIFY(KanbanField(strict(R"({"required":"True","object":"true"})"), {}).required());

        // The 7 is dropped and three options remain. A missing label gets the placeholder text,
        // and Name goes before label, so the third shows N and has no Code.
        const KanbanField list(strict(R"({"options":[{"value":3},{"value":"a","label":"L"},{"Name":"N","label":"L"},7]})"),
                               {});
        const Rows options = list.options();
        QCOMPARE(options.size(), 3);
        QCOMPARE(options.at(0).value(QStringLiteral("Code")), QStringLiteral("3"));
        QCOMPARE(options.at(0).value(QStringLiteral("Label")), QStringLiteral("Sem descrição"));
        QCOMPARE(options.at(1).value(QStringLiteral("Label")), QStringLiteral("L"));
        QCOMPARE(options.at(2).value(QStringLiteral("Label")), QStringLiteral("N"));
        QCOMPARE(options.at(2).value(QStringLiteral("Code")), QString());
        QVERIFY(KanbanField(strict(R"({"options":"x"})"), {}).options().isEmpty());
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated meta-object code has to
// be included after it for the slots to be found and linked.
QTEST_MAIN(TstKanbanRecords)
#include "tst_kanban_records.moc"
