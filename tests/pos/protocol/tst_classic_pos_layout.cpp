/*
 * Runs ClassicPosRepository against a fake SOAP back end and checks the lists it holds afterwards
 * or the text it sent. A load makes two Mob calls in order, POS.XML for the layout and then
 * POS.Catalog for fallback images; a failed layout stops the load, while a failed catalogue merely
 * leaves images out. Each test registers its replies before it awaits loadLayout() or read().
 * Helpers wrap one payload in the forms it can arrive in, and describe() flattens the results to
 * text for comparison.
 */
#include "platform/data/xml_parse_error.h"
#include "platform/errors/state_error.h"
#include "pos/protocol/classic_pos_repository.h"
#include "pos/protocol/shared_functions.h"

#include "await_task.h"
#include "fake_backend.h"
#include "fake_plugins.h"
#include "pos_payload_forms.h"
#include "pos_test_environment.h"

#include "deployment.h"

#include <QTest>


using namespace std::chrono_literals;

namespace {

// Brings together the cases the reader must tell apart: a relative image, a blank one, an absolute
// http one and none at all, with a Nota among the articles and an Outra among the families that
// must both be passed over.
const QString layoutPayload = QStringLiteral(
    "<Familias>"
    "<Codigo_Familia Codigo=\"10\" Descricao=\"Bebidas\">"
    "<Produto Codigo_Produto=\"CAFE\" Descricao_Produto=\"Café\" Imagem=\"img\\cafe.png\"/>"
    "<Produto Codigo_Produto=\"AGUA\" Descricao_Produto=\"Água &amp; gás\" Imagem=\"  \"/>"
    "<Nota>not an article</Nota>"
    "</Codigo_Familia>"
    "<Outra Codigo=\"99\"/>"
    "<Codigo_Familia Codigo=\"20\" Descricao=\"Pastelaria\">"
    "<Produto Codigo_Produto=\"NATA\" Descricao_Produto=\"Pastel de nata\" Imagem=\"http://cdn.example/nata.png\"/>"
    "<Produto Codigo_Produto=\"BOLO\"/>"
    "</Codigo_Familia>"
    "</Familias>");

// Content goes in as it stands, so the caller decides between markup and escaped text. Markup
// inherits the default namespace while escaped text does not, so families have to be found by
// local name.
QString layoutInResult(const QString &content)
{
    return QStringLiteral("<MobResponse xmlns=\"urn:kivo\"><MobResult>") + content
        + QStringLiteral("</MobResult></MobResponse>");
}

QString reply(const QString &bodyContent)
{
    return QString::fromUtf8(FakeBackend::envelope(bodyContent.toUtf8()));
}

// Cutting before escaping means that a cut may fall inside a tag but never inside an entity the
// escaping adds. The parts must be unescaped and joined in order before they parse. The last one
// takes the remainder, so a length not divisible by three loses nothing.
QString splitOverParts(const QString &payload)
{
    const qsizetype third = payload.size() / 3;
    return QStringLiteral("<MobResponse><MobResult><XML_1>%1</XML_1><XML_2>%2</XML_2><XML_3>%3</XML_3>"
                          "</MobResult></MobResponse>")
        .arg(PosPayloadForms::escaped(payload.left(third)), PosPayloadForms::escaped(payload.mid(third, third)), PosPayloadForms::escaped(payload.mid(2 * third)));
}

// Nested `levels` times as escaped text inside a result leaf.
QString nestedInLeaves(const QString &payload, int levels)
{
    QString text = payload;
    for (int i = 0; i < levels; ++i) {
        // Each round also escapes the markup added by the round before, so the reader has to
        // unescape and parse once per level to get back to the payload.
        text = QStringLiteral("<R>") + PosPayloadForms::escaped(text) + QStringLiteral("</R>");
    }
    return text;
}

// A missing image prints as a dash, so it differs from an empty address, and FullyEncoded keeps a
// space visible as %20.
QStringList describe(const QList<ClassicArticle> &articles)
{
    QStringList out;
    for (const ClassicArticle &a : articles) {
        out << QStringLiteral("%1|%2|%3|%4").arg(a.code, a.description, a.categoryCode,
                                                 a.imageUri ? a.imageUri->toString(QUrl::FullyEncoded)
                                                            : QStringLiteral("-"));
    }
    return out;
}

QStringList describe(const QList<ClassicCategory> &categories)
{
    QStringList out;
    for (const ClassicCategory &c : categories) {
        out << c.code + QLatin1Char('|') + c.description;
    }
    return out;
}

FakeBackend::Reply textReply(const QString &text)
{
    return FakeBackend::Reply{200, text.toUtf8()};
}

// AGUA has two rows, and the last must win. CAFE's image differs from the one in the layout, so
// the result shows which source was used.
const QString catalogueRows = QStringLiteral(
    "<MobResponse><MobResult>"
    "<Table><Referencia>AGUA</Referencia><Imagem>old/agua.png</Imagem></Table>"
    "<Table><Referencia>CAFE</Referencia><Imagem>catalogo/cafe.png</Imagem></Table>"
    "<Table><Referencia>AGUA</Referencia><Imagem>imagens\\agua 1.png</Imagem></Table>"
    "</MobResult></MobResponse>");

QString fixedComId(const GlobalData &)
{
    return QStringLiteral("ABC20240101120000000000001");
}

} // namespace

class TestClassicPosLayout : public QObject
{
    Q_OBJECT

private:
    FakePlugins m_fakes;

    // caminho is untidy on purpose: of its blanks, backslashes, path, query and fragment nothing
    // may reach an image address, just the host and port 8443. Requests go to apiUrl instead,
    // which points at the fake back end.
    GlobalData session(const FakeBackend &backend) const
    {
        GlobalData data;
        data.sessao = QStringLiteral("sess-1");
        data.caminho = QStringLiteral(" https://site.example:8443\\kivo\\app?x=1#top ");
        data.apiUrl = backend.url(QStringLiteral("/")).toString();
        return data;
    }

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }

    void init()
    {
        resetPosTestEnvironment(m_fakes);
    }

    // Seven wrappings of the same layout must end in identical lists. The character-data leaf
    // opens with two blanks, which must not stop the reader. Six levels still load;
    // failingLayoutKeepsThePreviousLists has the same payload refused at seven.
    void layoutLoadsInEveryPayloadForm_data()
    {
        QTest::addColumn<QString>("layoutBody");
        QTest::newRow("plain") << layoutInResult(layoutPayload);
        QTest::newRow("prefixed families") << layoutInResult(
            QString(layoutPayload).replace(QStringLiteral("<Familias>"), QStringLiteral("<q:Familias xmlns:q=\"urn:q\">"))
                .replace(QStringLiteral("</Familias>"), QStringLiteral("</q:Familias>")));
        QTest::newRow("escaped once") << layoutInResult(PosPayloadForms::escaped(layoutPayload));
        QTest::newRow("escaped twice") << layoutInResult(PosPayloadForms::escaped(PosPayloadForms::escaped(layoutPayload)));
        QTest::newRow("over XML_ leaves") << splitOverParts(layoutPayload);
        QTest::newRow("in a character-data leaf")
            << layoutInResult(QStringLiteral("<![CDATA[  ") + layoutPayload + QStringLiteral("]]>"));
        QTest::newRow("six levels deep") << nestedInLeaves(layoutPayload, 6);
    }

    void layoutLoadsInEveryPayloadForm()
    {
        QFETCH(QString, layoutBody);
        FakeBackend backend;
        backend.on(QStringLiteral("Mob"), QStringLiteral("POS.XML"),
                   [&](const FakeBackend::Request &) { return textReply(reply(layoutBody)); });
        backend.on(QStringLiteral("Mob"), QStringLiteral("POS.Catalog"),
                   [&](const FakeBackend::Request &) { return textReply(reply(catalogueRows)); });
        ClassicPosRepository repository(session(backend), fixedComId);

        const auto outcome = awaitTask(repository.loadLayout());
        QVERIFY2(outcome.ok(), outcome.what().c_str());

        QCOMPARE(describe(repository.categories()), (QStringList{"10|Bebidas", "20|Pastelaria"}));
        QCOMPARE(describe(repository.articles(QStringLiteral("10"))),
                 (QStringList{
                     // The layout's own image wins over the catalogue's.
                     "CAFE|Café|10|https://site.example:8443/img/cafe.png",
                     // Blank in the layout: the catalogue's, the later of two rows of one reference.
                     "AGUA|Água & gás|10|https://site.example:8443/imagens/agua%201.png",
                 }));
        // NATA's http image comes back as https. BOLO has no description, no image and no
        // catalogue row, and is still listed.
        QCOMPARE(describe(repository.articles(QStringLiteral("20"))),
                 (QStringList{"NATA|Pastel de nata|20|https://cdn.example/nata.png", "BOLO||20|-"}));
        // The code must match exactly: 1 is not taken as the start of 10, and blanks are not
        // trimmed. An unknown code gives an empty list, not an error.
        QVERIFY(repository.articles(QStringLiteral("1")).isEmpty());
        QVERIFY(repository.articles(QStringLiteral(" 10")).isEmpty());
    }

    // A family without a Codigo attribute takes its zero-based position as its code, so the second
    // becomes 1 and its article is found under that. An attribute that is present but empty is
    // kept: the third family does not become 2.
    void familiesWithoutCodeAreNumbered()
    {
        FakeBackend backend;
        backend.on(QStringLiteral("Mob"), QStringLiteral("POS.XML"), [](const FakeBackend::Request &) {
            return textReply(reply(layoutInResult(QStringLiteral(
                "<Familias><Codigo_Familia Descricao=\"A\"><Produto Codigo_Produto=\"X\"/></Codigo_Familia>"
                "<Codigo_Familia><Produto Codigo_Produto=\"Y\"/></Codigo_Familia>"
                "<Codigo_Familia Codigo=\"\" Descricao=\"C\"/></Familias>"))));
        });
        backend.on(QStringLiteral("Mob"), QStringLiteral("POS.Catalog"),
                   [](const FakeBackend::Request &) { return textReply(reply(catalogueRows)); });
        ClassicPosRepository repository(session(backend), fixedComId);

        const auto outcome = awaitTask(repository.loadLayout());
        QVERIFY2(outcome.ok(), outcome.what().c_str());
        QCOMPARE(describe(repository.categories()), (QStringList{"0|A", "1|", "|C"}));
        QCOMPARE(describe(repository.articles(QStringLiteral("1"))), (QStringList{"Y||1|-"}));
    }

    void failingCatalogueDoesNotFailTheLayout_data()
    {
        QTest::addColumn<FakeBackend::Reply>("catalogue");
        QTest::newRow("fault") << FakeBackend::fault(QStringLiteral("Erro_Catalogo"));
        QTest::newRow("error status, blank body") << FakeBackend::Reply{500, QByteArray()};
        QTest::newRow("blank reply") << FakeBackend::Reply{200, QByteArray("   ")};
        QTest::newRow("malformed") << FakeBackend::Reply{200, QByteArray("<MobResponse><Table>")};
        FakeBackend::Reply dropped;
        dropped.drop = true;
        QTest::newRow("connection dropped") << dropped;
    }

    void failingCatalogueDoesNotFailTheLayout()
    {
        QFETCH(FakeBackend::Reply, catalogue);
        FakeBackend backend;
        backend.on(QStringLiteral("Mob"), QStringLiteral("POS.XML"),
                   [](const FakeBackend::Request &) { return textReply(reply(layoutInResult(PosPayloadForms::escaped(layoutPayload)))); });
        backend.on(QStringLiteral("Mob"), QStringLiteral("POS.Catalog"),
                   [&](const FakeBackend::Request &) { return catalogue; });
        ClassicPosRepository repository(session(backend), fixedComId);

        const auto outcome = awaitTask(repository.loadLayout());
        QVERIFY2(outcome.ok(), outcome.what().c_str());
        // Without this check the test would also pass if the catalogue had never been asked for.
        // How many tries were made is left open.
        QVERIFY(!backend.requestsFor(QStringLiteral("POS.Catalog")).isEmpty());
        // CAFE has its image from the layout and keeps it. AGUA is blank there and depended on the
        // catalogue, so it ends with none.
        QCOMPARE(describe(repository.articles(QStringLiteral("10"))),
                 (QStringList{"CAFE|Café|10|https://site.example:8443/img/cafe.png", "AGUA|Água & gás|10|-"}));
    }

    // A fault is recognised even when it appears only after unescaping. Families one level beyond
    // the six that load count as missing, not as a parse error. A blank body gives the same
    // message with status 200 as with 503.
    void failingLayoutKeepsThePreviousLists_data()
    {
        QTest::addColumn<FakeBackend::Reply>("layout");
        QTest::addColumn<QString>("message"); // empty: the XML parser's error
        QTest::newRow("fault") << FakeBackend::fault(QStringLiteral("Erro_Layout"))
                               << QStringLiteral("Erro SOAP ao ler o XML do POS.");
        QTest::newRow("fault inside an escaped payload")
            << textReply(reply(layoutInResult(PosPayloadForms::escaped(QStringLiteral("<soap:Fault xmlns:soap=\"urn:s\"/>")))))
            << QStringLiteral("Erro SOAP ao ler o XML do POS.");
        QTest::newRow("no families") << textReply(reply(layoutInResult(QStringLiteral("<Tabela/>"))))
                                     << QStringLiteral("O servidor não devolveu as categorias de artigos.");
        QTest::newRow("families seven levels deep") << textReply(reply(nestedInLeaves(layoutPayload, 7)))
                                                    << QStringLiteral("O servidor não devolveu as categorias de artigos.");
        QTest::newRow("error status, blank body")
            << FakeBackend::Reply{503, QByteArray()} << QStringLiteral("Sem resposta do servidor SOAP.");
        QTest::newRow("blank reply") << FakeBackend::Reply{200, QByteArray(" \n ")}
                                     << QStringLiteral("Sem resposta do servidor SOAP.");
        QTest::newRow("malformed") << FakeBackend::Reply{200, QByteArray("<MobResponse>")} << QString();
    }

    void failingLayoutKeepsThePreviousLists()
    {
        QFETCH(FakeBackend::Reply, layout);
        QFETCH(QString, message);
        FakeBackend backend;
        // The handler captures this by reference and reads it at each request, so one repository
        // can load well first and then meet the failure.
        bool failing = false;
        backend.on(QStringLiteral("Mob"), QStringLiteral("POS.XML"), [&](const FakeBackend::Request &) {
            return failing ? layout : textReply(reply(layoutInResult(layoutPayload)));
        });
        backend.on(QStringLiteral("Mob"), QStringLiteral("POS.Catalog"),
                   [](const FakeBackend::Request &) { return textReply(reply(catalogueRows)); });
        ClassicPosRepository repository(session(backend), fixedComId);
        QVERIFY(awaitTask(repository.loadLayout()).ok());
        const QStringList categories = describe(repository.categories());
        const QStringList drinks = describe(repository.articles(QStringLiteral("10")));
        QCOMPARE(categories.size(), 2);
        // The first load did ask for the catalogue. Its request has to be gone before the check
        // that the second load sent none.
        backend.clearRequests();

        failing = true;
        const auto outcome = awaitTask(repository.loadLayout());
        QVERIFY(!outcome.ok());
        if (message.isEmpty()) {
            // A reply that is not well-formed surfaces as the parser's own error type, where the
            // other rows give a StateError with a fixed text.
            QVERIFY2(outcome.errorAs<XmlParseError>().has_value(), outcome.what().c_str());
        } else {
            const auto error = outcome.errorAs<StateError>();
            QVERIFY2(error.has_value(), outcome.what().c_str());
            QCOMPARE(error->message(), message);
        }
        // The catalogue is not asked for once the layout failed.
        QVERIFY(backend.requestsFor(QStringLiteral("POS.Catalog")).isEmpty());
        // New lists may be put in place only once the layout has been read. Emptying the old ones
        // at the start of a load would fail here.
        QCOMPARE(describe(repository.categories()), categories);
        QCOMPARE(describe(repository.articles(QStringLiteral("10"))), drinks);
    }

    void readsSendTheShortMobEnvelope()
    {
        FakeBackend backend;
        backend.on(QStringLiteral("Mob"), QStringLiteral("POS.XML"),
                   [](const FakeBackend::Request &) { return textReply(reply(layoutInResult(layoutPayload))); });
        backend.on(QStringLiteral("Mob"), QStringLiteral("POS.Catalog"),
                   [](const FakeBackend::Request &) { return textReply(reply(catalogueRows)); });
        GlobalData data = session(backend);
        // In element text the ampersand and the less-than sign are escaped, while the quote and a
        // lone greater-than sign stay. The one that ends ]]> is escaped because XML forbids that
        // sequence in text, and character 1, which XML 1.0 does not allow, is dropped.
        data.sessao = QStringLiteral("a&b<c>\"]]>\x01");
        int made = 0;
        // The generator is given the session record and runs once per request, so the ids are a"1
        // for the layout and a"2 for the catalogue. ComId is an attribute, so its quote must be
        // escaped, unlike the one in the session text.
        ClassicPosRepository repository(data, [&made](const GlobalData &record) {
            return record.sessao.left(1) + QStringLiteral("\"%1").arg(++made);
        });

        QVERIFY(awaitTask(repository.loadLayout()).ok());

        const QString ns = QString::fromUtf8(Deployment::serviceNamespace);
        const QString head = QStringLiteral("<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                                            "<soap:Body><Mob xmlns=\"")
            + ns + QStringLiteral("\"><Session>a&amp;b&lt;c>\"]]&gt;</Session><job>");
        const QString tail = QStringLiteral("</xml></job></Mob></soap:Body></soap:Envelope>");
        const auto requests = backend.requests();
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests.at(0).bodyText(),
                 head + QStringLiteral("<xml ComId=\"a&quot;1\"><Action>POS.XML</Action><Version>1.0</Version>") + tail);
        // The empty Category is sent as an opening and closing pair. Whole bodies are compared, so
        // leaving it out, shortening it or moving it would fail.
        QCOMPARE(requests.at(1).bodyText(),
                 head
                     + QStringLiteral("<xml ComId=\"a&quot;2\"><Action>POS.Catalog</Action><Version>1.0</Version>"
                                      "<Category></Category>")
                     + tail);
        // apiUrl ends at the root, so the repository adds the service path itself. SOAPAction is
        // the namespace directly followed by the method name, without quotes around it.
        for (const auto &request : requests) {
            QCOMPARE(request.path, QByteArray("/service.asmx"));
            QCOMPARE(request.header("SOAPAction"), (ns + QStringLiteral("Mob")).toUtf8());
        }
    }

    // read() returns the reply as received, neither parsed nor trimmed, so the outer blanks and
    // line feeds must survive. Its parameters become elements after Version, with their values
    // escaped.
    void readReturnsTheReplyUnchanged()
    {
        FakeBackend backend;
        const QString text = QStringLiteral("  <x>\n  <y> a </y></x>\n");
        backend.on(QStringLiteral("Mob"), QStringLiteral("POS.Tables"),
                   [&](const FakeBackend::Request &) { return textReply(text); });
        ClassicPosRepository repository(session(backend), fixedComId);
        const auto outcome =
            awaitTask(repository.read(QStringLiteral("POS.Tables"), {{QStringLiteral("Table"), QStringLiteral("<7>")}}));
        QVERIFY2(outcome.ok(), outcome.what().c_str());
        QCOMPARE(*outcome.value, text);
        QVERIFY(backend.requests().at(0).bodyText().contains(
            QStringLiteral("<Version>1.0</Version><Table>&lt;7></Table></xml>")));
    }
};

QTEST_MAIN(TestClassicPosLayout)
#include "tst_classic_pos_layout.moc"
