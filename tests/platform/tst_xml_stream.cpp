#include "platform/data/xml_chunked_reader.h"
#include "platform/data/xml_parse_error.h"
#include "platform/data/xml_stream_handler.h"
#include "platform/data/xml_tree.h"

#include <QTest>

#include <vector>

namespace {

// Every element in start-tag order as "name|attributes|text", the text being all text below
// the element: what a tree of the same document holds.
class XmlStreamTranscript final : public XmlStreamHandler
{
public:
    QStringList elements;
    int restarts = 0;

    void restart() override
    {
        elements.clear();
        m_open.clear();
        m_text.clear();
        ++restarts;
    }

    void startElement(int name, const QXmlStreamReader &reader) override
    {
        QStringList attributes;
        for (const QXmlStreamAttribute &attribute : reader.attributes()) {
            attributes.append(attribute.qualifiedName().toString() + QLatin1Char('=') + attribute.value().toString());
        }
        m_open.push_back({elements.size(), m_text.size()});
        elements.append(names().name(name) + QLatin1Char('|') + attributes.join(QLatin1Char(',')) + QLatin1Char('|'));
    }

    void characters(QStringView text) override { m_text.append(text); }

    void endElement() override
    {
        const auto [index, textBegin] = m_open.back();
        m_open.pop_back();
        elements[index].append(QStringView(m_text).sliced(textBegin));
    }

private:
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
        QTest::addColumn<int>("restarts");
        const QString run = QString(3000, QLatin1Char('x')) + QStringLiteral(" &amp; &lt;b&gt; ") + QString(3000, u'\u00e9');
        QTest::newRow("names, prefixes, entities and CDATA")
            << QStringLiteral("\n <?xml version=\"1.0\"?><s:E xmlns:s=\"urn:s\"><s:B a=\"1\" s:b=\"&amp;\"> <x:R>a &amp; b"
                              "<![CDATA[<c>]]>&#233;<I>d</I> </x:R><Leaf/></s:B></s:E>")
            << 0;
        QTest::newRow("a long run decoded apart") << QStringLiteral("<R><MobResult>%1</MobResult><T>t</T></R>").arg(run) << 0;
        // Decoded apart, the run after the root no longer reads: read again as it is.
        QTest::newRow("a long run after the root")
            << QStringLiteral("<R><A>a</A></R>") + QString(2000, QLatin1Char(' ')) + QStringLiteral("<!-- end -->") << 1;
        // The run stands inside CDATA, where no marker may stand.
        QTest::newRow("a long run inside CDATA")
            << QStringLiteral("<R><A><![CDATA[a>%1<b]]></A><B>b</B></R>").arg(QString(2000, QLatin1Char('y'))) << 1;
    }

    void readsWhatTheTreeHolds()
    {
        QFETCH(QString, text);
        QFETCH(int, restarts);
        XmlStreamTranscript streamed;
        XmlChunkedReader::stream(text, streamed);
        QCOMPARE(streamed.restarts, restarts);

        const QList<XmlTree::Node> elements = XmlTree::parse(text).elements();
        QCOMPARE(streamed.elements.size(), elements.size());
        for (int i = 0; i < elements.size(); ++i) {
            const QString &transcript = streamed.elements.at(i);
            QVERIFY2(transcript.startsWith(elements[i].name() + QLatin1Char('|')), qPrintable(transcript.left(80)));
            QVERIFY2(transcript.endsWith(QLatin1Char('|') + elements[i].text()), qPrintable(transcript.left(80)));
        }
    }

    void attributesAsWritten()
    {
        XmlStreamTranscript streamed;
        // Prefixes are not resolved: an undeclared one reads like any other name.
        XmlChunkedReader::stream(QStringLiteral("<s:B a=\"1\" s:b=\"&lt;&amp;\"><C/></s:B>"), streamed);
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
};

QTEST_MAIN(TestXmlStream)
#include "tst_xml_stream.moc"
