/*
 * Checks that reading XML as a stream of calls gives what a tree of the same document gives. A
 * transcript handler turns the start, text and end calls into one line per element, and the tests
 * compare those lines with XmlTree, with expected strings, or between a reading with the plain
 * scan and one without it. Documents that the tree refuses must be refused by the stream too. A
 * last test checks that shared strings keep their own text and their null state.
 */
#include "platform/data/xml_chunked_reader.h"
#include "platform/data/xml_parse_error.h"
#include "platform/data/xml_plain_scanner.h"
#include "platform/data/xml_stream_handler.h"
#include "platform/data/xml_text_share.h"
#include "platform/data/xml_tree.h"

#include <QTest>

#include <optional>
#include <vector>

namespace {

// Every element in start-tag order as "name|attributes|text", the text being all text below
// the element: what a tree of the same document holds.
class XmlStreamTranscript final : public XmlStreamHandler
{
public:
    QStringList elements;
    // Not reset by restart(), so it counts the fresh starts over the whole reading.
    int restarts = 0;

    // Called when a reading begins again from the top. What the abandoned attempt gathered must
    // go, or its elements would stand twice and m_open would keep places for elements that never
    // end.
    void restart() override
    {
        elements.clear();
        m_open.clear();
        m_text.clear();
        ++restarts;
    }

    // The name comes as a number, turned into text through names(). The line is left open after
    // the second bar; its text is added at the end tag.
    void startElement(int name, const XmlAttributes &given) override
    {
        QStringList attributes;
        for (const auto &[attributeName, value] : given.all()) {
            attributes.append(attributeName + QLatin1Char('=') + value);
        }
        // Taken before the append, so elements.size() is the index the new line is about to get.
        // In <R>a<A>b</A></R>, R stores {0, 0} and A stores {1, 1}.
        m_open.push_back({elements.size(), m_text.size()});
        elements.append(names().name(name) + QLatin1Char('|') + attributes.join(QLatin1Char(',')) + QLatin1Char('|'));
    }

    // Text goes into one common buffer that is not cut back at an end tag, so a parent's text
    // includes that of its children.
    void characters(QStringView text) override { m_text.append(text); }

    void endElement() override
    {
        // The pair is copied out, so it outlives the pop. For <R>a<A>b</A></R> the buffer ends as
        // "ab": A takes it from 1, giving "b", and R from 0, giving "ab". Each call needs a
        // matching start before it.
        const auto [index, textBegin] = m_open.back();
        m_open.pop_back();
        elements[index].append(QStringView(m_text).sliced(textBegin));
    }

private:
    // One entry per element still open, innermost last: its index in elements and where its text
    // begins in m_text.
    std::vector<std::pair<qsizetype, qsizetype>> m_open;
    QString m_text;
};

} // namespace

class TestXmlStream : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsWhatTheTreeHolds_data()
    {
        QTest::addColumn<QString>("text");
        // How often the reading has to begin again: 0 when the first attempt goes through, 2 when
        // two attempts are dropped before one reads to the end.
        QTest::addColumn<int>("restarts");
        // 6017 characters as written, 6007 once the three entities are decoded, with characters
        // inside and beyond ASCII on either side of them.
        const QString run = QString(3000, QLatin1Char('x')) + QStringLiteral(" &amp; &lt;b&gt; ") + QString(3000, u'\u00e9');
        QTest::newRow("names, prefixes, entities and CDATA")
            << QStringLiteral("\n <?xml version=\"1.0\"?><s:E xmlns:s=\"urn:s\"><s:B a=\"1\" s:b=\"&amp;\"> <x:R>a &amp; b"
                              "<![CDATA[<c>]]>&#233;<I>d</I> </x:R><Leaf/></s:B></s:E>")
            << 1;
        QTest::newRow("a long run decoded apart") << QStringLiteral("<R><MobResult>%1</MobResult><T>t</T></R>").arg(run) << 0;
        // Decoded apart, the run after the root no longer reads: read again as it is.
        QTest::newRow("a long run after the root")
            << QStringLiteral("<R><A>a</A></R>") + QString(2000, QLatin1Char(' ')) + QStringLiteral("<!-- end -->") << 2;
        // The run stands inside CDATA, where no marker may stand.
        QTest::newRow("a long run inside CDATA")
            << QStringLiteral("<R><A><![CDATA[a>%1<b]]></A><B>b</B></R>").arg(QString(2000, QLatin1Char('y'))) << 2;
    }

    void readsWhatTheTreeHolds()
    {
        QFETCH(QString, text);
        QFETCH(int, restarts);
        XmlStreamTranscript streamed;
        XmlChunkedReader::stream(text, streamed);
        QCOMPARE(streamed.restarts, restarts);

        const QList<XmlTree::Node> elements = XmlTree::parse(text).elements();
        // Checked before the loop, so at(i) stays in range. Only name and text are compared below;
        // attributes have their own test.
        QCOMPARE(streamed.elements.size(), elements.size());
        for (int i = 0; i < elements.size(); ++i) {
            const QString &transcript = streamed.elements.at(i);
            QVERIFY2(transcript.startsWith(elements[i].name() + QLatin1Char('|')), qPrintable(transcript.left(80)));
            // The bar in front of the text makes an empty text count as well: the line must then
            // end right after the bar.
            QVERIFY2(transcript.endsWith(QLatin1Char('|') + elements[i].text()), qPrintable(transcript.left(80)));
        }
    }

    // The fast reading takes plain documents and hands every other one to the XML reader,
    // which reads it as it would have: the same elements, attributes and texts, or the same
    // refusal.
    void plainScanReadsAsTheXmlReader_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("namespaces");
        // True when the plain scanner reads the whole document itself, false when it gives up and
        // leaves it to the XML reader. False does not mean that the document is malformed.
        QTest::addColumn<bool>("taken");
        // Built from UTF-16 so that a row can hold a lone surrogate or a non-character.
        const auto row = [](const char *name, const char16_t *text, bool namespaces, bool taken) {
            QTest::newRow(name) << QString::fromUtf16(text) << namespaces << taken;
        };
        row("an envelope", u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<soap:Envelope xmlns:soap=\"urn:s\">"
            u"<soap:Body><R><T><A>1 &amp; 2</A><B/><C>caf\u00e9 \U0001F600</C></T></R></soap:Body></soap:Envelope>\n ",
            false, true);
        row("declared prefixes", u"<s:E xmlns:s=\"urn:s\" xmlns=\"urn:d\"><s:B s:a='&lt;&quot;&apos;&gt;' b=\"x>y\"/></s:E>", true,
            true);
        row("declaration forms", u"<?xml version='1.0' standalone='yes' ?><R>a</R>", false, true);
        row("markup in a text", u"<R>a ]] b > c</R>", false, true);
        // Element names that merely begin with xml, in either case, are taken; xml as a prefix,
        // xmlns in any case as an element and XMLa as an attribute are not, as the rows below
        // show.
        row("a cut payload", u"<R><XML_F52E-11d1.B105>&lt;a&gt;</XML_F52E-11d1.B105><xmlish/></R>", true, true);
        row("a reserved prefix", u"<R xmlns:s=\"u\"><xml:s/></R>", false, false);
        row("an element named xmlns", u"<xmlns/>", true, false);
        row("an undeclared prefix", u"<s:E><A/></s:E>", true, false);
        row("an undeclared attribute prefix", u"<E xmlns:s=\"u\"><A t:x=\"1\"/></E>", true, false);
        // The declaration on A ends with A, so the prefix is unknown again at its sibling s:B.
        row("a prefix out of scope", u"<E><A xmlns:s=\"u\"/><s:B/></E>", true, false);
        row("an emptied prefix", u"<E xmlns:s=\"\"/>", true, false);
        row("one attribute twice", u"<E a=\"1\" a=\"2\"/>", false, false);
        row("one local name twice", u"<E p:a=\"1\" q:a=\"2\"/>", false, false);
        row("attributes not apart", u"<E a=\"1\"b=\"2\"/>", false, false);
        row("a character reference", u"<R>&#233;</R>", false, false);
        row("an unknown entity", u"<R>&nbsp;</R>", false, false);
        // An XML reader turns a carriage return and line feed into one line feed, so this text
        // cannot be passed on as it stands. A tab in an attribute value, in the next row, likewise
        // becomes a space.
        row("a carriage return", u"<R>a\r\nb</R>", false, false);
        row("a tab in a value", u"<R a=\"x\ty\"/>", false, false);
        row("the end of CDATA", u"<R>a]]>b</R>", false, false);
        row("a comment", u"<R><!-- c --><A/></R>", false, false);
        row("CDATA", u"<R><![CDATA[<x>]]></R>", false, false);
        row("another encoding", u"<?xml version=\"1.0\" encoding=\"latin1\"?><R/>", false, false);
        row("a name beyond ASCII", u"<R><N\u00famero>1</N\u00famero></R>", false, false);
        row("two colons", u"<a:b:c/>", false, false);
        row("a mismatched end", u"<R><A></B></R>", false, false);
        // This row and the next two have end tags that share their first characters with the open
        // element, so comparing only the shorter length would accept them.
        row("an end tag longer than its element", u"<R><A></AB></R>", false, false);
        row("an end tag shorter than its element", u"<R><AB></A></R>", false, false);
        row("an end tag going on past a colon", u"<R><A></A:b></R>", false, false);
        row("an end tag with space before its close", u"<R><p:A>1</p:A \n></R>", false, true);
        row("an end tag cut at the document's end", u"<R><A>1</A", false, false);
        row("entities side by side", u"<R a=\"&apos;&quot;&amp;\">&amp;&amp;&lt;&gt;&quot;&apos;</R>", false, true);
        row("an entity then a surrogate pair", u"<R>&amp; \U0001F600 &gt;\U0001F600</R>", false, true);
        row("an entity cut short", u"<R>&am</R>", false, false);
        row("an entity misspelt", u"<R>&ap;</R>", false, false);
        row("an entity at the document's end", u"<R>&lt", false, false);
        row("an element named xmlns in capitals", u"<XmLnS/>", false, false);
        row("an attribute named as reserved", u"<R XMLa=\"1\"/>", false, false);
        row("unclosed", u"<R><A>1</A>", false, false);
        row("text after the root", u"<R/>x", false, false);
        row("a second root", u"<R/><S/>", false, false);
        row("a control character", u"<R>a\u0001</R>", false, false);
        // The literal is split because b is a hexadecimal digit and would otherwise become part of
        // the escape before it.
        row("a lone surrogate", u"<R>a\xD800" u"b</R>", false, false);
        row("a non-character", u"<R>\xFFFE</R>", false, false);
        // Texts longer than the scanner looks ahead for their end, with an entity early or late,
        // then more of the document; and one that runs to the end with a refusal in it.
        const QString longRun(70000, QLatin1Char('x'));
        QTest::newRow("a long text, an entity first")
            << QStringLiteral("<R><P>&lt;") + longRun + QStringLiteral("</P><Q>a &amp; b</Q></R>") << false << true;
        QTest::newRow("a long text, an entity last")
            << QStringLiteral("<R><P>") + longRun + QStringLiteral("&gt;</P>") + longRun + QStringLiteral("<Q/></R>")
            << false << true;
        QTest::newRow("a long text, no entity") << QStringLiteral("<R>") + longRun + QStringLiteral("</R>") << false << true;
        // Well formed, yet left to the reader for the length of the name. An attribute name this
        // long is refused too, while a value of the same length is taken.
        QTest::newRow("a long name") << QStringLiteral("<R><P") + longRun + QStringLiteral("/></R>") << false << false;
        QTest::newRow("a long attribute name")
            << QStringLiteral("<R><P a") + longRun + QStringLiteral("=\"1\"/></R>") << false << false;
        QTest::newRow("a long attribute value")
            << QStringLiteral("<R><P a=\"&amp;") + longRun + QStringLiteral("\"/></R>") << false << true;
        QTest::newRow("a long text, cut short")
            << QStringLiteral("<R>&amp;") + longRun + QStringLiteral("&nbsp;") << false << false;
        QTest::newRow("too deep") << QString(QStringLiteral("<a>")).repeated(257) + QString(QStringLiteral("</a>")).repeated(257)
                                  << false << false;
    }

    void plainScanReadsAsTheXmlReader()
    {
        QFETCH(QString, text);
        QFETCH(bool, namespaces);
        QFETCH(bool, taken);
        XmlStreamTranscript scanned;
        QCOMPARE(XmlPlainScanner::stream(text, scanned, namespaces), taken);

        // Reads through the full reader with the plain scan on or off. A refusal becomes an empty
        // optional, so two refusals compare equal and a refusal never equals a reading.
        const auto read = [&text, namespaces](bool plainScan) -> std::optional<QStringList> {
            XmlStreamTranscript transcript;
            try {
                XmlChunkedReader::stream(text, transcript, XmlChunkedReader::Strictness{namespaces, !namespaces, plainScan});
            } catch (const XmlParseError &) {
                return std::nullopt;
            }
            return transcript.elements;
        };
        const std::optional<QStringList> fast = read(true);
        QCOMPARE(fast, read(false));
        // The scanner's own transcript counts only when it took the document; in the other rows
        // just the full reader's result is checked.
        if (taken) {
            QCOMPARE(scanned.elements, *fast);
        }
    }

    void attributesAsWritten()
    {
        XmlStreamTranscript streamed;
        // Prefixes are not resolved: an undeclared one reads like any other name.
        XmlChunkedReader::stream(QStringLiteral("<s:B a=\"1\" s:b=\"&lt;&amp;\"><C/></s:B>"), streamed);
        // Attributes keep their written order and have their entities decoded; C has neither
        // attributes nor text, hence the two bars alone.
        QCOMPARE(streamed.elements, (QStringList{QStringLiteral("s:B|a=1,s:b=<&|"), QStringLiteral("C||")}));
    }

    void refusesWhatTheTreeRefuses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("blank") << QStringLiteral("   ");
        QTest::newRow("unclosed") << QStringLiteral("<R><A>1</R>");
        QTest::newRow("document type") << QStringLiteral("<!DOCTYPE R [<!ENTITY e \"x\">]><R>&e;</R>");
        QTest::newRow("unknown entity") << QStringLiteral("<R>&nbsp;</R>");
        QTest::newRow("too deep") << QString(QStringLiteral("<a>")).repeated(300) + QString(QStringLiteral("</a>")).repeated(300);
        // The run is long enough to be decoded apart, so the missing end tags must still be
        // reported after that detour.
        QTest::newRow("a long run, then no end")
            << QStringLiteral("<R>") + QString(2000, QLatin1Char('z')) + QStringLiteral("<A>");
    }

    void refusesWhatTheTreeRefuses()
    {
        QFETCH(QString, text);
        QVERIFY_THROWS_EXCEPTION(XmlParseError, XmlTree::parse(text));
        XmlStreamTranscript streamed;
        QVERIFY_THROWS_EXCEPTION(XmlParseError, XmlChunkedReader::stream(text, streamed));
    }

    // Record values are shared between records: each must still read as its own text, also
    // when hundreds of distinct texts compete for the same places, and null stays null.
    void sharedValuesReadAsTheirOwnText()
    {
        XmlTextShare share;
        QStringList texts{QString(), QStringLiteral(""), QString(40, QLatin1Char('x'))};
        // 900 is even, so i % 900 is odd exactly when i is: the loop makes 900 distinct texts,
        // "0", "1,50", "2" and so on, and comes round to them again, as with i = 901 giving
        // "1,50".
        for (int i = 0; i < 3000; ++i) {
            texts.append(QString::number(i % 900) + (i % 2 ? QStringLiteral(",50") : QString()));
        }
        for (const QString &text : texts) {
            const QString fromView = share.share(QStringView(text));
            const QString fromString = share.share(text);
            QCOMPARE(fromView, text);
            QCOMPARE(fromString, text);
            // A null and an empty QString compare equal, so the comparisons above cannot tell them
            // apart.
            QCOMPARE(fromView.isNull(), text.isNull());
            QCOMPARE(fromString.isNull(), text.isNull());
        }
        // A value seen again is the string handed out before, not a new one.
        const QString first = share.share(QStringView(u"23"));
        // Comparing addresses proves sharing, and first keeps its buffer alive so that the address
        // cannot be reused. The loop made "23,50" but not "23", so this text is new to the share.
        QCOMPARE(share.share(QStringView(u"23")).constData(), first.constData());
    }
};

QTEST_MAIN(TestXmlStream)
#include "tst_xml_stream.moc"
