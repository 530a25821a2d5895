/*
 * Checks the shortcut that decodes long text runs apart from the XML reader. The threshold for a
 * long run is passed in, so one document can be read with the shortcut out of reach and again with
 * it at work, and the flattened views of both trees must agree, refusals included. Other tests
 * look at the decoding alone, at the reduced document with its marker, and at long texts around
 * likely cutting points.
 */
#include "platform/data/xml_document.h"
#include "platform/data/xml_limits.h"
#include "platform/data/xml_parse_error.h"
#include "platform/data/xml_text_runs.h"
#include "platform/data/xml_tree.h"

#include <QTest>

#include <optional>

namespace {

// A run would have to be longer than the longest text allowed, so this threshold turns the
// shortcut off and gives the reading that the others are measured against.
constexpr qsizetype neverApart = XmlLimits::maxChars + 1;

// Everything the readers see of a tree, or nothing when the text does not read.
std::optional<QStringList> treeView(const QString &text, qsizetype longRun)
{
    // XmlTree reports a bad text by throwing, XmlDocument by returning nothing; both views end as
    // an empty optional, which lets refusals be compared like results.
    try {
        const XmlTree tree = XmlTree::parse(text, longRun);
        QStringList out{tree.text()};
        for (const XmlTree::Node &element : tree.elements()) {
            // The child count pins the nesting down, which names and texts alone would not. The
            // dash marks an absent attribute, apart from an empty one.
            out << element.name() << element.text() << QString::number(element.children().size())
                << element.attribute(QStringLiteral("a")).value_or(QStringLiteral("-"));
        }
        return out;
    } catch (const XmlParseError &) {
        return std::nullopt;
    }
}

std::optional<QStringList> documentView(const QString &text, qsizetype longRun)
{
    const std::optional<XmlDocument> document = XmlDocument::parse(text, longRun);
    if (!document) {
        return std::nullopt;
    }
    QStringList out;
    for (int i = 0; i < document->elements().size(); ++i) {
        const XmlDocument::Element &element = document->elements().at(i);
        out << element.name << element.localName << QString::number(element.children.size())
            << QString::number(element.subtreeEnd) << document->innerText(i);
    }
    return out;
}

} // namespace

class TestXmlTextRuns : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // What the fast decoding takes on must be exactly what the XML reader makes of it;
    // anything it cannot be sure of is left to the reader.
    void decodesPlainTextAsTheReaderDoes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("decoded");
        QTest::newRow("entities") << "&lt;a x=\"1\"&gt;&amp;&quot;&apos;" << true;
        QTest::newRow("tab, line feed, > alone") << "a\tb\nc > d" << true;
        QTest::newRow("accents and a pair") << QStringLiteral("café 😀 \u00A0") << true;
        // XML 1.0 permits these characters, unlike the control U+0001 and U+FFFE in rows further
        // down.
        QTest::newRow("high controls and non-characters") << QStringLiteral("\u007F\u0085\uFDD0") << true;
        QTest::newRow("carriage return") << "a\r\nb" << false;
        QTest::newRow("character reference") << "&#60;" << false;
        QTest::newRow("unknown entity") << "&nbsp;" << false;
        QTest::newRow("unterminated entity") << "&lt" << false;
        QTest::newRow("markup") << "a<b/>" << false;
        // The entities in front could be decoded, but the markup comes later: decoding in place
        // must then leave even those first entities as written.
        QTest::newRow("entities, then markup") << "&lt;a&gt; &amp; <b/>" << false;
        QTest::newRow("cdata end") << "a]]>b" << false;
        QTest::newRow("control") << QStringLiteral("a\u0001") << false;
        QTest::newRow("FFFE") << QStringLiteral("a\uFFFE") << false;
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + QStringLiteral("a") << false;
    }
    void decodesPlainTextAsTheReaderDoes()
    {
        QFETCH(QString, text);
        QFETCH(bool, decoded);
        const std::optional<QString> plain = XmlTextRuns::decodePlain(text);
        QCOMPARE(plain.has_value(), decoded);
        // Decoded where it stands, or left exactly as it was.
        QString inPlace = text;
        QCOMPARE(XmlTextRuns::decodePlainInPlace(inPlace), decoded);
        // On a refusal plain is empty and value_or falls back to the input, so the string has to
        // be unchanged.
        QCOMPARE(inPlace, plain.value_or(text));
        if (plain) {
            const QString wrapped = QStringLiteral("<r>") + text + QStringLiteral("</r>");
            // The reference reading uses neverApart; otherwise the decoder might be compared with
            // itself.
            QCOMPARE(*plain, XmlTree::parse(wrapped, neverApart).root().text());
        }
    }

    // Long runs decoded apart read exactly as the XML reader reads them, also where a run
    // only looks like text: inside a comment, CDATA, an attribute or before the root.
    void readsAsTheReaderDoes_data()
    {
        QTest::addColumn<QString>("text");
        // 72 characters in all, well over both thresholds used below. The doubly escaped part must
        // be decoded once only: "&amp;amp;" reads as "&amp;", not as "&".
        const QString run = QStringLiteral("x &lt;y&gt; &amp;amp; z ").repeated(3);
        QTest::newRow("escaped payload") << QStringLiteral("<s:E xmlns:s=\"u\"><R a=\"1\">") + run + QStringLiteral("</R></s:E>");
        QTest::newRow("runs between elements") << QStringLiteral("<a>") + run + QStringLiteral("<b>") + run + QStringLiteral("</b>") + run + QStringLiteral("</a>");
        // The lone > before the run and the <b> after it make the inside of the comment look like
        // text between two tags. The next three rows do the same in CDATA, a processing
        // instruction and an attribute.
        QTest::newRow("in a comment") << QStringLiteral("<a><!-- c > ") + run + QStringLiteral("<b> --><b>") + run + QStringLiteral("</b></a>");
        QTest::newRow("in cdata") << QStringLiteral("<a><![CDATA[ c > ") + run + QStringLiteral("<b> ]]>") + run + QStringLiteral("</a>");
        QTest::newRow("in a processing instruction") << QStringLiteral("<a><?p c > ") + run + QStringLiteral("<b> ?>") + run + QStringLiteral("</a>");
        QTest::newRow("in an attribute") << QStringLiteral("<a x=\"c > ") + run + QStringLiteral("<b\">") + run + QStringLiteral("</a>");
        QTest::newRow("white space before the root") << QStringLiteral("<?xml version=\"1.0\"?>   \n<a>") + run + QStringLiteral("</a>");
        QTest::newRow("text before the root") << QStringLiteral("<?xml version=\"1.0\"?>") + run + QStringLiteral("<a/>");
        QTest::newRow("text after the root") << QStringLiteral("<a>") + run + QStringLiteral("</a>") + run + QStringLiteral("<b/>");
        // The text itself holds the character that stands in for a run taken out, so the two must
        // not be confused.
        QTest::newRow("holds the marker") << QStringLiteral("<a>") + run + QChar(XmlTextRuns::marker) + QStringLiteral("</a>");
        QTest::newRow("run next to a carriage return") << QStringLiteral("<a>") + run + QStringLiteral("\r\n<b>\r") + run + QStringLiteral("</b></a>");
        QTest::newRow("unclosed") << QStringLiteral("<a><b>") + run + QStringLiteral("</a>");
        QTest::newRow("document type") << QStringLiteral("<!DOCTYPE a [<!ENTITY e \"z\">]><a>") + run + QStringLiteral("&e;</a>");
    }
    void readsAsTheReaderDoes()
    {
        QFETCH(QString, text);
        const std::optional<QStringList> tree = treeView(text, neverApart);
        const std::optional<QStringList> document = documentView(text, neverApart);
        // At 1 even short runs qualify, such as the four white space characters before the root in
        // one row; at 8 those stay with the reader and only longer runs are taken out.
        QCOMPARE(treeView(text, 1), tree);
        QCOMPARE(treeView(text, 8), tree);
        QCOMPARE(documentView(text, 1), document);
        QCOMPARE(documentView(text, 8), document);
    }

    void escapedPayloadIsDecodedApart()
    {
        const QString run = QStringLiteral("&lt;T&gt;1&lt;/T&gt;").repeated(100);
        const QString text = QStringLiteral("<R>") + run + QStringLiteral("</R>");
        // The run is 20 characters repeated 100 times, so 2000 as written but only 800 decoded:
        // the threshold of 1000 is measured against the written length.
        const std::optional<XmlTextRuns::Reduced> reduced = XmlTextRuns::reduce(text, 1000);
        QVERIFY(reduced);
        QCOMPARE(reduced->document, QStringLiteral("<R>") + QChar(XmlTextRuns::marker) + QStringLiteral("</R>"));
        QCOMPARE(reduced->runs, QStringList{QStringLiteral("<T>1</T>").repeated(100)});
        // One more than the run's 2000 characters, so no run is long enough and there is nothing
        // to reduce.
        QVERIFY(!XmlTextRuns::reduce(text, run.size() + 1));
    }

    // The reader gets long texts in pieces; a character made of two halves is never cut.
    void longTextsReadWhole_data()
    {
        QTest::addColumn<QString>("text");
        // With the three characters of <a> in front, the pair starts at offset 65535 or 65536 in
        // the first two rows, so a cut at 65536 falls between its halves or just before it. The
        // third row has three times 65536 characters of text before the pair, for cuts counted
        // from where the text begins.
        for (const qsizetype before : {qsizetype(65535 - 3), qsizetype(65536 - 3), qsizetype(3 * 65536)}) {
            QTest::addRow("pair after %lld", qlonglong(before))
                << QStringLiteral("<a>") + QString(before, u'x') + QStringLiteral("😀<b>é</b></a>");
        }
    }
    void longTextsReadWhole()
    {
        QFETCH(QString, text);
        const XmlTree tree = XmlTree::parse(text);
        // The 14 characters left off the end are the pair (2), <b> (3), é (1), </b> (4) and </a>
        // (4), and the 3 at the front are <a>; what remains is the run of x.
        QCOMPARE(tree.root().text(), text.mid(3, text.size() - 3 - 14) + QStringLiteral("😀é"));
        QCOMPARE(tree.elements().size(), 2);
        const std::optional<XmlDocument> document = XmlDocument::parse(text);
        QVERIFY(document);
        QCOMPARE(document->innerText(0), tree.root().text());
    }
};

QTEST_MAIN(TestXmlTextRuns)
#include "tst_xml_text_runs.moc"
