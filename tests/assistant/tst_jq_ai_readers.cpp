// The assistant client's pure readers: whole replies, answer maps, the line splitter, the
// frequent-questions list, plain text and the session readings.
#include "assistant/client/jq_ai_exception.h"
#include "assistant/client/jq_ai_line_reader.h"
#include "assistant/client/jq_ai_response.h"
#include "assistant/client/jq_ai_service.h"

#include "platform/data/ordered_json.h"
#include "platform/errors/format_error.h"

#include <QTest>

#include <optional>


namespace {
// The reply's answer, or "error: <message>" when it fails.
QString outcomeOf(const QString &body)
{
    // Both results fold into one string, so a single table column can hold either an answer or a
    // failure. Exceptions other than JqAiException are not caught here and fail the test.
    try {
        return JqAiResponse::fromBody(body).answer;
    } catch (const JqAiException &e) {
        return QStringLiteral("error: ") + e.message();
    }
}

OrderedJson object(const char *json)
{
    return OrderedJson::parse(json);
}

// Lines of `bytes` fed in pieces of `size` bytes (0: all at once).
QStringList linesOf(const QByteArray &bytes, qsizetype size)
{
    // The reader carries unfinished bytes from one feed() to the next, so each run starts with a
    // new one.
    JqAiLineReader reader;
    QStringList lines;
    // For size 0 the step is the whole length. The floor of 1 keeps the step positive; with empty
    // bytes the loop does not run and only finish() is asked.
    const qsizetype step = size > 0 ? size : qMax<qsizetype>(1, bytes.size());
    for (qsizetype at = 0; at < bytes.size(); at += step) {
        // mid() stops at the end of the bytes, so 5 bytes in pieces of 2 arrive as 2, 2 and 1.
        lines += reader.feed(bytes.mid(at, step));
    }
    // A last line without a line end can only come from here: in "a\rb" the reader cannot know
    // that "b" is complete until the input ends.
    lines += reader.finish();
    return lines;
}

// The ids are filled with non-blank constants; a test chooses just the two parts that the language
// and access level readings depend on.
QuenzorSession sessionWith(const QString &language, Row row)
{
    QuenzorSession session;
    session.sessionId = QStringLiteral("s-1");
    session.company = QStringLiteral("EMP1");
    session.user = QStringLiteral("ana");
    session.language = language;
    session.row = std::move(row);
    return session;
}

// These carry the prefix that outcomeOf puts before a message, so they compare directly with its
// result.
const QString emptyReply = QStringLiteral("error: O serviço de IA devolveu uma resposta vazia.");
const QString invalidReply = QStringLiteral("error: O serviço de IA devolveu uma resposta inválida.");
} // namespace

// Qt Test calls each slot once for every row of the slot with the same name plus _data, and QFETCH
// finds a column by its name and exact type. The tests share no state, so rows can be added or
// moved freely.
class TestJqAiReaders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fromBody_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("one object") << QStringLiteral(" {\"resposta\":\"Olá\"} \n") << QStringLiteral("Olá");
        QTest::newRow("bare string") << QStringLiteral("\"Só texto\"") << QStringLiteral("Só texto");
        QTest::newRow("bare number") << QStringLiteral("7") << QStringLiteral("7");
        // The answer is looked up under several keys in a fixed order: resposta, then texto, with
        // message used when neither is there.
        QTest::newRow("texto when no resposta") << QStringLiteral("{\"texto\":\"t\",\"message\":\"m\"}")
                                                << QStringLiteral("t");
        // A null value counts as a missing key, so the search goes on to message.
        QTest::newRow("null resposta is absent") << QStringLiteral("{\"resposta\":null,\"message\":\"m\"}")
                                                 << QStringLiteral("m");
        // Presence decides, not content: an empty string ends the search, and the texto beside it
        // is not read.
        QTest::newRow("empty resposta decides") << QStringLiteral("{\"resposta\":\"\",\"texto\":\"t\"}") << QString();
        QTest::newRow("number and flag as text") << QStringLiteral("{\"resposta\":12.5}") << QStringLiteral("12.5");
        QTest::newRow("flag as text") << QStringLiteral("{\"resposta\":true}") << QStringLiteral("true");
        // A "fim" of "0" marks progress. The second line therefore cannot replace "a", although it
        // comes later and has a resposta.
        QTest::newRow("final line before a progress line")
            << QStringLiteral("data: {\"resposta\":\"a\"}\ndata: {\"fim\":\"0\",\"resposta\":\"p\"}")
            << QStringLiteral("a");
        QTest::newRow("last final line wins")
            << QStringLiteral("{\"resposta\":\"a\"}\r\n{\"resposta\":\"b\"}\r\n") << QStringLiteral("b");
        // The body is not one JSON value, so it is read line by line. The spaces before "data:"
        // keep the second line from being read and the third is progress, which leaves "first". A
        // streamed reply does accept such an indented prefix.
        QTest::newRow("indented prefix is not read in a whole reply")
            << QStringLiteral("{\"resposta\":\"first\"}\n  data: {\"resposta\":\"second\"}\n{\"fim\":0}")
            << QStringLiteral("first");
        // Whitespace alone counts as empty and has its own message, apart from a reply that has
        // content but no final line.
        QTest::newRow("empty") << QStringLiteral(" \r\n\t") << emptyReply;
        QTest::newRow("only progress lines")
            << QStringLiteral("data: {\"fim\":0,\"resposta\":\"a\"}\ndata: {\"fim\":\"0\"}") << invalidReply;
        QTest::newRow("no JSON at all") << QStringLiteral("<html>erro</html>") << invalidReply;
        QTest::newRow("erro with its text") << QStringLiteral("{\"erro\":\"1\",\"erro_texto\":\"Falhou\"}")
                                            << QStringLiteral("error: Falhou");
        // A present but empty erro_texto is still used as the message, so the code "1" does not
        // take its place.
        QTest::newRow("erro with an empty text") << QStringLiteral("{\"erro\":\"1\",\"erro_texto\":\"\"}")
                                                 << QStringLiteral("error: ");
        QTest::newRow("erro alone") << QStringLiteral("{\"erro\":\"E9\"}") << QStringLiteral("error: E9");
        // The null text is skipped like a missing one, and the code itself becomes the message,
        // with the number written as text.
        QTest::newRow("erro as a number") << QStringLiteral("{\"erro\":2,\"erro_texto\":null}")
                                          << QStringLiteral("error: 2");
        // An erro field does not make a failure by being there: "0", an empty string and null all
        // let the answer through.
        QTest::newRow("erro 0 is no error") << QStringLiteral("{\"erro\":\"0\",\"resposta\":\"ok\"}")
                                            << QStringLiteral("ok");
        QTest::newRow("empty erro is no error") << QStringLiteral("{\"erro\":\"\",\"resposta\":\"ok\"}")
                                                << QStringLiteral("ok");
        QTest::newRow("null erro is no error") << QStringLiteral("{\"erro\":null,\"resposta\":\"ok\"}")
                                               << QStringLiteral("ok");
    }
    void fromBody()
    {
        QFETCH(QString, body);
        QFETCH(QString, outcome);
        QCOMPARE(outcomeOf(body), outcome);
    }

    void elapsedMs_data()
    {
        QTest::addColumn<QString>("json");
        // The type streamed into a row must be exactly the column's type, so the rows spell out
        // std::optional<qint64> even for plain numbers.
        QTest::addColumn<std::optional<qint64>>("elapsed");
        QTest::newRow("whole number as text") << QStringLiteral("{\"took_ms\":\"1234\"}") << std::optional<qint64>(1234);
        QTest::newRow("whole number") << QStringLiteral("{\"took_ms\":87}") << std::optional<qint64>(87);
        // A fraction is neither rounded nor cut off; the whole value is dropped.
        QTest::newRow("decimal part") << QStringLiteral("{\"took_ms\":\"12.5\"}") << std::optional<qint64>();
        // Written with a decimal point, even a number equal to 12 is not taken as whole.
        QTest::newRow("decimal number") << QStringLiteral("{\"took_ms\":12.0}") << std::optional<qint64>();
        QTest::newRow("letters") << QStringLiteral("{\"took_ms\":\"12ms\"}") << std::optional<qint64>();
        // About 10^20 lies past the largest qint64, about 9.2 * 10^18. The result is no value, not
        // a clamped or wrapped one.
        QTest::newRow("too large") << QStringLiteral("{\"took_ms\":\"99999999999999999999\"}") << std::optional<qint64>();
        QTest::newRow("null") << QStringLiteral("{\"took_ms\":null}") << std::optional<qint64>();
        QTest::newRow("absent") << QStringLiteral("{}") << std::optional<qint64>();
    }
    void elapsedMs()
    {
        QFETCH(QString, json);
        QFETCH(std::optional<qint64>, elapsed);
        // None of these bodies has an answer key, yet reading them must not throw: an unusable
        // time or a missing answer does not make the reply a failure.
        QCOMPARE(JqAiResponse::fromBody(json).elapsedMs, elapsed);
    }

    void answerFields()
    {
        const JqAiResponse full = JqAiResponse::fromJson(object(
            R"({"resposta":"r","sql":"SELECT 1","request_id":17,"chart_spec":{"type":"bar","data":[]},)"
            R"("file_name":"a.csv","file_bytes":"YQ==","mime_type":"text/csv"})"));
        QCOMPARE(full.sqlUsed, QStringLiteral("SELECT 1"));
        // The request_id was sent as a number and is kept as its text.
        QCOMPARE(full.traceId, QStringLiteral("17"));
        // QVERIFY leaves the test when it fails, so the next line does not read through an empty
        // optional.
        QVERIFY(full.chartDescription);
        QCOMPARE(QString::fromStdString(full.chartDescription->at("type").get<std::string>()), QStringLiteral("bar"));
        QCOMPARE(full.attachmentName, std::optional<QString>(QStringLiteral("a.csv")));
        QCOMPARE(full.attachmentBase64, std::optional<QString>(QStringLiteral("YQ==")));

        // A chart_spec that is a string holding JSON is not unpacked into a chart, and a null
        // file_name is the same as none. Missing optional fields stay without a value, while
        // missing text fields become empty strings.
        const JqAiResponse bare =
            JqAiResponse::fromJson(object("{\"resposta\":\"r\",\"chart_spec\":\"{\\\"type\\\":1}\",\"file_name\":null}"));
        QVERIFY(!bare.chartDescription);
        QVERIFY(!bare.attachmentName);
        QVERIFY(!bare.attachmentBase64);
        QVERIFY(bare.sqlUsed.isEmpty());
        QVERIFY(bare.traceId.isEmpty());
    }

    void decodeLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("decoded"); // compact JSON, or "-" for nothing
        // "z" stays before "a", which a map sorted by key would turn round.
        QTest::newRow("object keeps its order") << QStringLiteral("{\"z\":1,\"a\":\"b\"}")
                                                << QStringLiteral("{\"z\":1,\"a\":\"b\"}");
        // A value that is not an object is wrapped under resposta, so callers handle one shape
        // whatever the line held.
        QTest::newRow("string") << QStringLiteral("\"olá\"") << QStringLiteral("{\"resposta\":\"olá\"}");
        QTest::newRow("number") << QStringLiteral("3.5") << QStringLiteral("{\"resposta\":\"3.5\"}");
        // A list becomes its compact JSON text inside a string, hence the escaped quotes around a.
        QTest::newRow("list") << QStringLiteral("[1,\"a\"]") << QStringLiteral("{\"resposta\":\"[1,\\\"a\\\"]\"}");
        // Taking off the "data:" prefix is left to the caller; here it makes the line unreadable.
        QTest::newRow("not JSON") << QStringLiteral("data: {}") << QStringLiteral("-");
        // The line must be exactly one value. Anything after the first one makes the whole line
        // count as nothing.
        QTest::newRow("two values") << QStringLiteral("{} {}") << QStringLiteral("-");
        QTest::newRow("empty") << QString() << QStringLiteral("-");
    }
    void decodeLine()
    {
        QFETCH(QString, line);
        QFETCH(QString, decoded);
        const std::optional<OrderedJson> out = JqAiResponse::decodeLine(line);
        // "-" cannot be mistaken for a decoded line, because a decoded line is an object and
        // starts with a brace.
        QCOMPARE(out ? Json::dump(*out) : QStringLiteral("-"), decoded);
    }

    void lineReader_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("LF") << QByteArray("a\nb\n") << QStringList{"a", "b"};
        QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
        QTest::newRow("lone CR") << QByteArray("a\rb") << QStringList{"a", "b"};
        QTest::newRow("CR CR is an empty line") << QByteArray("a\r\rb\n") << QStringList{"a", "", "b"};
        QTest::newRow("LF LF is an empty line") << QByteArray("a\n\nb") << QStringList{"a", "", "b"};
        // CR and LF form one line end in that order only, so here each ends a line and an empty
        // one lies between them.
        QTest::newRow("LF CR is two ends") << QByteArray("a\n\rb") << QStringList{"a", "", "b"};
        QTest::newRow("no line end") << QByteArray("só") << QStringList{QStringLiteral("só")};
        // No bytes give no lines, not one empty line.
        QTest::newRow("nothing") << QByteArray() << QStringList{};
        // The accented letters take two bytes and the euro sign three, so small chunks cut through
        // characters and the reader has to join them again.
        QTest::newRow("multibyte characters") << QByteArray("ação\r\n€ 5\n") << QStringList{"ação", "€ 5"};
    }
    // Every way of cutting the bytes into chunks gives the same lines.
    void lineReader()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        // Size 1 parts every CR from its LF. Size 2 cuts "a\r\nb\r\n" into "a\r", "\nb" and
        // "\r\n", where the LF that opens the second piece must not yield an empty line.
        for (qsizetype size : {qsizetype(0), qsizetype(1), qsizetype(2), qsizetype(3)}) {
            QCOMPARE(linesOf(bytes, size), lines);
        }
        // Tries each place for a single cut; the 6 bytes of "a\r\nb\r\n" give cuts 1 to 5, and cut
        // 2 falls between CR and LF. Uncut input is covered by size 0 above.
        for (qsizetype cut = 1; cut < bytes.size(); ++cut) {
            JqAiLineReader reader;
            QStringList out = reader.feed(bytes.left(cut));
            out += reader.feed(bytes.mid(cut));
            out += reader.finish();
            QCOMPARE(out, lines);
        }
    }

    void lineReaderRefusesMalformedUtf8_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("stray continuation byte") << QByteArray("a\x80\n");
        QTest::newRow("invalid byte") << QByteArray("a\xff\n");
        // The bytes C0 AF spell "/" in two bytes. UTF-8 allows only the shortest form, so a
        // lenient decoder would accept what must be refused here.
        QTest::newRow("overlong slash") << QByteArray("\xc0\xaf\n");
        // ED A0 80 would be U+D800, half of a surrogate pair, which is not a character of its own
        // in UTF-8.
        QTest::newRow("encoded surrogate") << QByteArray("\xed\xa0\x80\n");
        // C3 opens a two-byte character, so it becomes an error only when the input ends. This row
        // needs finish() to check the leftover bytes.
        QTest::newRow("cut at the end") << QByteArray("ok\n\xc3");
    }
    void lineReaderRefusesMalformedUtf8()
    {
        QFETCH(QByteArray, bytes);
        for (qsizetype size : {qsizetype(0), qsizetype(1)}) {
            // The exception may come from feed() or finish(); linesOf calls both, so either place
            // satisfies the check.
            QVERIFY_THROWS_EXCEPTION(FormatError, linesOf(bytes, size));
        }
    }

    void parseTopQuestions_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QStringList>("questions");
        // The value attribute wins over the shown text. Tag and attribute names match in any case,
        // with spaces around "=" and with either kind of quote.
        QTest::newRow("value before inner text")
            << QStringLiteral("<select><option value=\"Vendas de hoje?\">Hoje</option>"
                              "<OPTION VALUE = 'Stock baixo' >x</OPTION></select>")
            << QStringList{"Vendas de hoje?", "Stock baixo"};
        QTest::newRow("empty value falls back to the inner text")
            << QStringLiteral("<option value=\"\">Clientes <b>novos</b></option>")
            << QStringList{"Clientes novos"};
        QTest::newRow("inner text over lines") << QStringLiteral("<option>Primeira\nlinha</option>")
                                               << QStringList{"Primeira\nlinha"};
        // Duplicates are compared after conversion to plain text: "A &amp; B" and "A & B" become
        // the same question.
        QTest::newRow("same text after plain text kept once")
            << QStringLiteral("<option>A &amp; B</option><option value=\"A & B\"></option>")
            << QStringList{"A & B"};
        // Once its tags are gone the first option has no text left, and blank questions are not
        // listed.
        QTest::newRow("only tags dropped") << QStringLiteral("<option><br/></option><option>ok</option>")
                                           << QStringList{"ok"};
        // A match that ran on to the last closing tag would swallow both options and the "b"
        // between them.
        QTest::newRow("shortest inner text") << QStringLiteral("<option>a</option>b<option>c</option>")
                                             << QStringList{"a", "c"};
        // A reply without options is an empty list, not a failure.
        QTest::newRow("no options") << QStringLiteral("OK") << QStringList{};
    }
    void parseTopQuestions()
    {
        QFETCH(QString, html);
        QFETCH(QStringList, questions);
        QCOMPARE(JqAiService::parseTopQuestions(html), questions);
    }

    void plainText_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("text");
        QTest::newRow("line breaks") << QStringLiteral("a<br>b<BR/>c<br />d") << QStringLiteral("a\nb\nc\nd");
        // Each closing block tag ends a line, and the breaks left over at the end are trimmed
        // away.
        QTest::newRow("block ends") << QStringLiteral("<p>a</p><div>b</DIV><ul><li>c</li></ul>")
                                    << QStringLiteral("a\nb\nc");
        QTest::newRow("other tags removed") << QStringLiteral("<b class=\"x\">negrito</b> e <i>itálico</i>")
                                            << QStringLiteral("negrito e itálico");
        // The decoded <d> survives, so tags have to be removed before entities are decoded; the
        // other way round it would be dropped as a tag.
        QTest::newRow("entities") << QStringLiteral("a&nbsp;&quot;b&quot; &#39;c&apos; &lt;d&gt;")
                                  << QStringLiteral("a \"b\" 'c' <d>");
        // "&amp;lt;" turns into "&lt;" and then "<", which works only when the ampersand is
        // decoded before the less-than sign.
        QTest::newRow("escaped ampersand then lt") << QStringLiteral("x &amp;lt; y") << QStringLiteral("x < y");
        QTest::newRow("trimmed") << QStringLiteral("  <p> texto </p>\n") << QStringLiteral("texto");
        // Removing everything from "<" to the next ">" would eat " 2 e 3 " here, so a tag has to
        // look like one.
        QTest::newRow("a less-than that opens no tag stays") << QStringLiteral("1 < 2 e 3 > 2")
                                                             << QStringLiteral("1 < 2 e 3 > 2");
    }
    void plainText()
    {
        QFETCH(QString, html);
        QFETCH(QString, text);
        QCOMPARE(JqAiService::plainText(html), text);
    }

    void accessLevel_data()
    {
        QTest::addColumn<Row>("row");
        QTest::addColumn<QString>("level");
        QTest::newRow("any case, trimmed") << Row{{QStringLiteral("Empresa"), QStringLiteral("x")},
                                                  {QStringLiteral("NIVEL"), QStringLiteral(" 1 ")}}
                                           << QStringLiteral("1");
        // Row keeps both spellings in the order given, and the first match decides even though a
        // later one differs.
        QTest::newRow("first field wins") << Row{{QStringLiteral("nivel"), QStringLiteral("0")},
                                                 {QStringLiteral("Nivel"), QStringLiteral("2")}}
                                          << QStringLiteral("0");
        // The whole field name must match; a longer name that starts with it does not count.
        QTest::newRow("none") << Row{{QStringLiteral("Nivel_Extra"), QStringLiteral("0")}} << QString();
    }
    void accessLevel()
    {
        QFETCH(Row, row);
        QFETCH(QString, level);
        QCOMPARE(JqAiService::accessLevel(sessionWith(QStringLiteral("PT"), row)), level);
    }

    void language_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("lingua");
        QTest::newRow("PT") << QStringLiteral("PT") << QStringLiteral("PT") << QStringLiteral("pt-pt");
        // The country changes the result for a Portuguese code: the same "PT" gives pt-br once the
        // row says BR.
        QTest::newRow("PT in Brazil") << QStringLiteral("PT") << QStringLiteral("BR") << QStringLiteral("pt-br");
        QTest::newRow("pt-PT in Brazil") << QStringLiteral(" pt-PT ") << QStringLiteral("br") << QStringLiteral("pt-br");
        // The language code is trimmed but the country is not, so " BR" does not count as Brazil.
        QTest::newRow("PT, country with spaces") << QStringLiteral("PT") << QStringLiteral(" BR")
                                                 << QStringLiteral("pt-pt");
        QTest::newRow("BR") << QStringLiteral("BR") << QString() << QStringLiteral("pt-br");
        QTest::newRow("pt-br") << QStringLiteral("pt-br") << QString() << QStringLiteral("pt-br");
        QTest::newRow("ES") << QStringLiteral("ES") << QString() << QStringLiteral("es-es");
        QTest::newRow("es-ES") << QStringLiteral("es-ES") << QString() << QStringLiteral("es-es");
        // A blank code falls back to European Portuguese.
        QTest::newRow("empty") << QStringLiteral("  ") << QString() << QStringLiteral("pt-pt");
        // A code without a rule of its own is passed on trimmed and in lower case.
        QTest::newRow("other code") << QStringLiteral(" FR ") << QString() << QStringLiteral("fr");
    }
    void language()
    {
        QFETCH(QString, code);
        QFETCH(QString, country);
        QFETCH(QString, lingua);
        QCOMPARE(JqAiService::language(sessionWith(code, Row{{QStringLiteral("PAIS"), country}})), lingua);
    }
};

// The class is declared with Q_OBJECT in a .cpp file, so its moc output has to be included after
// it or the program does not link.
QTEST_MAIN(TestJqAiReaders)
#include "tst_jq_ai_readers.moc"
