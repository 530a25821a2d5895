/*
 * Feeds XML text to XmlTree and checks the resulting nodes, names and text, and the input it must
 * refuse. Qt Test runs each slot once per row that the slot of the same name ending in _data
 * supplies, so a new case is usually a new row. The limit test runs XmlTree and XmlDocument on the
 * same input, so the two readers cannot drift apart in what they accept.
 */
#include "platform/data/xml_document.h"
#include "platform/data/xml_limits.h"
#include "platform/data/xml_parse_error.h"
#include "platform/data/xml_tree.h"

#include <QTest>

class TestXmlTree : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void namesTextAndDocumentOrder()
    {
        // Blanks come before the XML declaration, which strict XML forbids, and the prefix x is
        // never declared. The parser has to accept both and keep prefixes as plain parts of the
        // name.
        const XmlTree tree = XmlTree::parse(QStringLiteral(
            "\n  <?xml version=\"1.0\" encoding=\"utf-8\"?>"
            "<s:Envelope xmlns:s=\"urn:s\"><s:Body> <x:R>a &amp; b<![CDATA[<c>]]>&#233;<I>d</I> </x:R>"
            "<Leaf/></s:Body></s:Envelope>"));
        const QList<XmlTree::Node> elements = tree.elements();
        QStringList names;
        for (const XmlTree::Node &element : elements) {
            names.append(element.name() + QLatin1Char('|') + element.localName());
        }
        QCOMPARE(names, (QStringList{QStringLiteral("s:Envelope|Envelope"), QStringLiteral("s:Body|Body"),
                                     QStringLiteral("x:R|R"), QStringLiteral("I|I"), QStringLiteral("Leaf|Leaf")}));
        const XmlTree::Node r = elements[2];
        // Text is gathered from the whole subtree in document order: "a & b" with its entity
        // resolved, "<c>" from the CDATA section, "é" from the character reference 233, "d" from
        // the nested I, then the closing blank.
        QCOMPARE(r.text(), QStringLiteral("a & b<c>éd "));
        QCOMPARE(r.trimmedText(), QStringLiteral("a & b<c>éd"));
        QVERIFY(!r.isLeaf());
        QVERIFY(elements[4].isLeaf());
        QCOMPARE(elements[4].text(), QString());
        QCOMPARE(tree.root().children().size(), 1);
        // The blank in front of x:R belongs to s:Body and so counts here, while the line break and
        // blanks before the declaration do not.
        QCOMPARE(tree.text(), QStringLiteral(" a & b<c>éd "));
    }

    void localNameRule_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("local");
        QTest::newRow("prefixed") << "soap:Body" << "Body";
        QTest::newRow("plain") << "Body" << "Body";
        QTest::newRow("only the first colon") << "a:b:c" << "b:c";
        // A colon at position 0 has no prefix before it, so the name stays whole.
        QTest::newRow("leading colon kept") << ":x" << ":x";
    }
    void localNameRule()
    {
        QFETCH(QString, name);
        QFETCH(QString, local);
        QCOMPARE(XmlTree::localName(name), local);
    }

    void refusesMalformedTextAndDocumentTypes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("unclosed") << "<a><b></a>";
        QTest::newRow("empty") << "";
        QTest::newRow("text only") << "plain words";
        // XML predefines only amp, lt, gt, quot and apos; nbsp comes from HTML and needs a
        // declaration.
        QTest::newRow("undeclared entity") << "<a>&nbsp;</a>";
        // The entity is properly declared here, so it is the document type itself that causes the
        // refusal.
        QTest::newRow("document type") << "<!DOCTYPE a [<!ENTITY e \"zz\">]><a>&e;</a>";
        QTest::newRow("two roots") << "<a/><b/>";
    }
    void refusesMalformedTextAndDocumentTypes()
    {
        QFETCH(QString, text);
        QVERIFY_THROWS_EXCEPTION(XmlParseError, XmlTree::parse(text));
    }

    // Both reply readers refuse what goes beyond the limits as malformed text, and read
    // what stays at them whole.
    void depthAndSizeLimits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("elements"); // 0: refused
        QTest::addColumn<qsizetype>("textSize");
        const auto nested = [](int depth) {
            return QStringLiteral("<a>").repeated(depth) + QStringLiteral("x") + QStringLiteral("</a>").repeated(depth);
        };
        // One element whose whole text makes the document `size` characters long.
        const auto sized = [](qsizetype size) { return QStringLiteral("<a>") + QString(size - 7, u'x') + QStringLiteral("</a>"); };
        QTest::newRow("nested to the limit") << nested(XmlLimits::maxDepth) << qsizetype(XmlLimits::maxDepth) << qsizetype(1);
        QTest::newRow("nested one deeper") << nested(XmlLimits::maxDepth + 1) << qsizetype(0) << qsizetype(0);
        QTest::newRow("nested far deeper") << nested(100000) << qsizetype(0) << qsizetype(0);
        // The tags "<a>" and "</a>" take 7 characters, which leaves maxChars - 7 for the text.
        QTest::newRow("as large as the limit") << sized(XmlLimits::maxChars) << qsizetype(1) << XmlLimits::maxChars - 7;
        QTest::newRow("one character larger") << sized(XmlLimits::maxChars + 1) << qsizetype(0) << qsizetype(0);
    }
    void depthAndSizeLimits()
    {
        QFETCH(QString, text);
        QFETCH(qsizetype, elements);
        QFETCH(qsizetype, textSize);
        const std::optional<XmlDocument> document = XmlDocument::parse(text);
        // A refused row has no tree to measure. It checks that XmlTree throws while both
        // XmlDocument entry points return an empty result, then stops.
        if (elements == 0) {
            QVERIFY_THROWS_EXCEPTION(XmlParseError, XmlTree::parse(text));
            QVERIFY(!document);
            QVERIFY(!XmlDocument::parseUtf8(text.toUtf8()));
            return;
        }
        const XmlTree tree = XmlTree::parse(text);
        QCOMPARE(tree.elements().size(), elements);
        QCOMPARE(tree.root().text().size(), textSize);
        QVERIFY(document);
        QCOMPARE(document->elements().size(), elements);
        QCOMPARE(document->innerText(0).size(), textSize);
    }
};

QTEST_GUILESS_MAIN(TestXmlTree)
#include "tst_xml_tree.moc"
