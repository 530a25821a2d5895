#include "platform/data/xml_parse_error.h"
#include "platform/data/xml_tree.h"

#include <QTest>

class TestXmlTree : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void namesTextAndDocumentOrder()
    {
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
        QCOMPARE(r.text(), QStringLiteral("a & b<c>éd "));
        QCOMPARE(r.trimmedText(), QStringLiteral("a & b<c>éd"));
        QVERIFY(!r.isLeaf());
        QVERIFY(elements[4].isLeaf());
        QCOMPARE(elements[4].text(), QString());
        QCOMPARE(tree.root().children().size(), 1);
        QCOMPARE(tree.text(), QStringLiteral(" a & b<c>éd "));
    }

    void localNameRule_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("local");
        QTest::newRow("prefixed") << "soap:Body" << "Body";
        QTest::newRow("plain") << "Body" << "Body";
        QTest::newRow("only the first colon") << "a:b:c" << "b:c";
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
        QTest::newRow("undeclared entity") << "<a>&nbsp;</a>";
        QTest::newRow("document type") << "<!DOCTYPE a [<!ENTITY e \"zz\">]><a>&e;</a>";
        QTest::newRow("two roots") << "<a/><b/>";
    }
    void refusesMalformedTextAndDocumentTypes()
    {
        QFETCH(QString, text);
        QVERIFY_THROWS_EXCEPTION(XmlParseError, XmlTree::parse(text));
    }
};

QTEST_GUILESS_MAIN(TestXmlTree)
#include "tst_xml_tree.moc"
