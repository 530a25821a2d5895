/*
 * Feeds reply texts to the POS row readers and compares the rows they give. Replies are built from
 * small helpers that wrap, escape or cut a payload, since the same data may arrive as elements, as
 * escaped text or in pieces. readPosSoapRows and classicPosRows are often run on the same reply,
 * to pin both where they agree and where they differ: which elements count as rows, how deep they
 * read and which error they throw. entitySearchRows and parseProdutosFromXml have their own tests
 * at the end.
 */
#include "platform/data/xml_parse_error.h"
#include "platform/errors/format_error.h"
#include "platform/errors/state_error.h"
#include "pos/protocol/readers/classic_pos_rows.h"
#include "pos/protocol/readers/entity_search_rows.h"
#include "pos/protocol/readers/pos_soap_rows.h"

#include "../pos_reply_fixtures.h"
#include "pos_payload_forms.h"

#include <QFile>
#include <QTest>

namespace {


// Zero times gives the text back unchanged. Each further pass escapes the ampersands of the one
// before: < becomes &lt; and then &amp;lt;.
QString readerEscapedTimes(const QString &text, int times)
{
    QString out = text;
    for (int i = 0; i < times; ++i) {
        out = escaped(out);
    }
    return out;
}

// The body goes in unescaped, so it must be well-formed elements or text that is already escaped.
QString mobReply(const QString &body)
{
    return QStringLiteral("<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                          "<MobResponse xmlns=\"urn:quenzor\">%1</MobResponse></soap:Body></soap:Envelope>")
        .arg(body);
}

QString readerInResult(const QString &content)
{
    return mobReply(QStringLiteral("<MobResult>") + content + QStringLiteral("</MobResult>"));
}

// The payload cut in three over "XML_" leaves, each piece escaped on its own.
QString inXmlParts(const QString &payload)
{
    // Integer division, so the last piece takes the remainder: 17 characters are cut into 5, 5 and
    // 7. A cut can fall inside a tag, so a piece need not be XML by itself.
    const qsizetype third = payload.size() / 3;
    const QStringList pieces{payload.left(third), payload.mid(third, third), payload.mid(2 * third)};
    QString body;
    for (int i = 0; i < pieces.size(); ++i) {
        // The escaped piece is filled in by the last arg call, so a percent sign with a digit in
        // the payload is not taken for a placeholder.
        body += QStringLiteral("<XML_%1>%2</XML_%1>").arg(i + 1).arg(escaped(pieces[i]));
    }
    return mobReply(body);
}

// The rows of the ticket fixture, with values as plain text: 1.234,50 and 0.90 keep the spelling
// of the payload, and the entities in the descriptions are decoded.
Rows expectedTicketRows()
{
    return {
        Row{{QStringLiteral("Talao"), QStringLiteral("17")},
            {QStringLiteral("Numero_Linha"), QStringLiteral("1")},
            {QStringLiteral("Referencia"), QStringLiteral("ABC_1")},
            {QStringLiteral("Descricao"), QStringLiteral("Café & nata")},
            {QStringLiteral("Quantidade"), QStringLiteral("2")},
            {QStringLiteral("Valor_Linha_Total"), QStringLiteral("1.234,50")}},
        Row{{QStringLiteral("Talao"), QStringLiteral("17")},
            {QStringLiteral("Numero_Linha"), QStringLiteral("2")},
            {QStringLiteral("Referencia"), QStringLiteral("AGUA")},
            {QStringLiteral("Descricao"), QStringLiteral("Água <0,5L>")},
            {QStringLiteral("Quantidade"), QStringLiteral("1")},
            {QStringLiteral("Valor_Linha_Total"), QStringLiteral("0.90")}},
    };
}

const QString kTableRow = QStringLiteral("<Table><Talao>5</Talao><Mesa>3</Mesa></Table>");

} // namespace

class TestPosReaders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void payloadFormsGiveTheSameRows_data()
    {
        const QString payload = fixture(QStringLiteral("ticket_payload.xml"));
        QTest::addColumn<QString>("reply");
        QTest::newRow("plain elements") << readerInResult(payload);
        QTest::newRow("escaped once") << readerInResult(escaped(payload));
        QTest::newRow("escaped twice") << readerInResult(readerEscapedTimes(payload, 2));
        QTest::newRow("split over XML_ leaves") << inXmlParts(payload);
        QTest::newRow("escaped reply as sent") << fixture(QStringLiteral("ticket_reply_escaped.xml"));
        // No envelope at all, just an escaped document after two spaces, so the readers must
        // recognise it with leading blanks.
        QTest::newRow("bare escaped payload") << QStringLiteral("  ") + escaped(payload);
    }
    // However the payload was packed, both readers must give the same rows with the same texts.
    void payloadFormsGiveTheSameRows()
    {
        QFETCH(QString, reply);
        QCOMPARE(readPosSoapRows(reply), expectedTicketRows());
        QCOMPARE(classicPosRows(reply), expectedTicketRows());
    }

    // Long payloads come cut into thousands of short pieces; every piece counts, in order.
    void manyXmlPartsJoinInOrder()
    {
        QString payload = QStringLiteral("<NewDataSet>");
        for (int i = 1; i <= 300; ++i) {
            // The one arg call fills both places, so the row number stands in the ticket and at
            // the end of the description. That lets the first and last rows show that no piece was
            // lost or moved.
            payload += QStringLiteral("<Table><Talao>%1</Talao><Descricao>Caf\u00e9 &amp; nata %1</Descricao></Table>").arg(i);
        }
        payload += QStringLiteral("</NewDataSet>");
        const QString reply = readerInResult(PosPayloadForms::splitParts(payload, 7));
        // Makes sure that the payload really was cut into many parts; with a handful the test
        // would prove little.
        QVERIFY(reply.count(QStringLiteral("<XML_")) > 1000);
        for (const Rows &rows : {readPosSoapRows(reply), classicPosRows(reply)}) {
            QCOMPARE(rows.size(), 300);
            QCOMPARE(rows.first().value(QStringLiteral("Talao")), QStringLiteral("1"));
            QCOMPARE(rows.last().value(QStringLiteral("Descricao")), QStringLiteral("Caf\u00e9 & nata 300"));
        }
    }

    void xmlPartsAreReadBeforeTheRowsAroundThem()
    {
        // The cut falls inside the end tag of Talao, so neither part can be parsed alone and only
        // the joined text gives a row. Ticket 1 stands first in the reply but comes second in the
        // result.
        const QString reply = QStringLiteral("<R><Table><Talao>1</Talao></Table><XML_A>%1</XML_A><XML_B>%2</XML_B></R>")
                                  .arg(escaped(QStringLiteral("<Table><Talao>2</Ta")), escaped(QStringLiteral("lao></Table>")));
        const Rows rows = readPosSoapRows(reply);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].value(QStringLiteral("Talao")), QStringLiteral("2"));
        QCOMPARE(rows[1].value(QStringLiteral("Talao")), QStringLiteral("1"));
        QCOMPARE(classicPosRows(reply), rows);
    }

    // Rows are taken in document order: a payload read again lands where its result leaf
    // stood, between the records around it, and a record named by no key field is none.
    void resultPayloadsKeepTheirPlaceAmongRecords()
    {
        const QString reply = QStringLiteral("<R><Table><Talao>1</Talao></Table><Table><Mesa>4</Mesa></Table>"
                                             "<MobResult>%1</MobResult><Table><Talao>3</Talao></Table>"
                                             "<MobResult>%2</MobResult></R>")
                                  .arg(escaped(QStringLiteral("<Table><Talao>2</Talao></Table>")),
                                       escaped(QStringLiteral("<Table><Talao>4</Talao></Table>")));
        const Rows rows = readPosSoapRows(reply);
        QStringList talaos;
        for (const Row &row : rows) {
            talaos.append(row.value(QStringLiteral("Talao")));
        }
        QCOMPARE(talaos, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}));
        // The classic reader keeps any record with a leaf field, the one without a key too.
        const Rows classic = classicPosRows(reply);
        // The record with only Mesa is the extra one. It sits at index 1 and shifts the later rows
        // by one, so classic[2] matches rows[1] and classic[4] matches rows[3].
        QCOMPARE(classic.size(), 5);
        QCOMPARE(classic[1].value(QStringLiteral("Mesa")), QStringLiteral("4"));
        QCOMPARE(classic[2], rows[1]);
        QCOMPARE(classic[4], rows[3]);
    }

    // Pins the two limits from both sides: readPosSoapRows reads eight levels and throws at nine,
    // while classicPosRows reads five and drops the sixth without an error.
    void nestingDepthLimits()
    {
        // Each wrap puts the document, escaped, in the result leaf of another: one re-reading.
        const auto wrapped = [](int times) {
            // With zero wraps the bare row is returned, so the argument is exactly the number of
            // re-readings needed to reach it.
            QString document = kTableRow;
            for (int i = 0; i < times; ++i) {
                document = QStringLiteral("<R><MobResult>%1</MobResult></R>").arg(escaped(document));
            }
            return document;
        };
        QCOMPARE(readPosSoapRows(wrapped(8)).size(), 1);
        try {
            readPosSoapRows(wrapped(9));
            QFAIL("nine re-readings must fail");
        } catch (const FormatError &error) {
            QCOMPARE(error.message(), QStringLiteral("Resposta SOAP demasiado aninhada."));
        }
        // An escaped document costs a re-reading of its own: twice escaped is depth 2.
        QCOMPARE(readPosSoapRows(QStringLiteral("<R><MobResult>%1</MobResult></R>").arg(escaped(escaped(wrapped(6))))).size(), 1);
        // Reading the leaf and undoing the second escaping cost one level each. With seven wraps
        // inside that makes 2 + 7 = 9, one too many; the six wraps above make 8 and pass.
        QVERIFY_THROWS_EXCEPTION(FormatError, readPosSoapRows(QStringLiteral("<R><MobResult>%1</MobResult></R>").arg(escaped(escaped(wrapped(7))))));

        // The classic reader reads down to depth 5 and quietly leaves deeper payloads out.
        QCOMPARE(classicPosRows(wrapped(5)).size(), 1);
        QVERIFY(classicPosRows(wrapped(6)).isEmpty());
        // Five wraps inside one more result leaf make depth six. The deep row is left out, but the
        // row beside the leaf is still returned.
        const QString deepWithShallowRow = mobReply(QStringLiteral("<Table><Talao>1</Talao></Table><MobResult>")
                                                    + escaped(wrapped(5)) + QStringLiteral("</MobResult>"));
        const Rows rows = classicPosRows(deepWithShallowRow);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value(QStringLiteral("Talao")), QStringLiteral("1"));
    }

    // readPosSoapRows has a message of its own for an expired session and a general one for other
    // faults. classicPosRows throws another type, StateError, with the same message even when the
    // session has expired.
    void soapFaults()
    {
        const QString expired = fixture(QStringLiteral("session_expired_fault.xml"));
        try {
            readPosSoapRows(expired);
            QFAIL("a fault must fail");
        } catch (const FormatError &error) {
            QCOMPARE(error.message(), QStringLiteral("Sessão terminada. Volte a entrar no POS."));
        }
        try {
            // Works on a copy because replace changes the string in place, and the original fault
            // is needed again for the classic reader.
            readPosSoapRows(QString(expired).replace(QStringLiteral("POS_SESSION_EXPIRED"), QStringLiteral("Erro")));
            QFAIL("a fault must fail");
        } catch (const FormatError &error) {
            QCOMPARE(error.message(), QStringLiteral("O servidor devolveu um erro SOAP."));
        }
        try {
            classicPosRows(expired);
            QFAIL("a fault must fail");
        } catch (const StateError &error) {
            QCOMPARE(error.message(), QStringLiteral("O servidor SOAP devolveu um erro."));
        }
        // A fault inside an escaped payload counts too.
        QVERIFY_THROWS_EXCEPTION(StateError, classicPosRows(readerInResult(escaped(expired))));
    }

    void whichElementsGiveRows()
    {
        // One case per element: a Table with an XML_ field, a Table whose only child has children,
        // a Linha, and a prefixed Empresa that has a leaf and a nested field.
        const QString reply = QStringLiteral(
            "<R>"
            "<Table><Talao>1</Talao><XML_Extra>&lt;Info/&gt;</XML_Extra></Table>"
            "<Table><Grupo><Talao>2</Talao></Grupo></Table>"
            "<Linha><Talao>3</Talao><Nota>x</Nota></Linha>"
            "<d:Empresa xmlns:d=\"urn:d\"><d:Codigo>9</d:Codigo><Extra><A>1</A></Extra></d:Empresa>"
            "</R>");
        const Rows general = readPosSoapRows(reply);
        // The rows are the first Table without its XML_ field, the Grupo inside the second Table,
        // and the Linha. Empresa has none of the key fields, so it gives no row here.
        QCOMPARE(general.size(), 3);
        QCOMPARE(general[0], (Row{{QStringLiteral("Talao"), QStringLiteral("1")}}));
        QCOMPARE(general[1], (Row{{QStringLiteral("Talao"), QStringLiteral("2")}})); // the Grupo element
        QCOMPARE(general[2].value(QStringLiteral("Nota")), QStringLiteral("x"));

        // Only Table/Empresa with a leaf child, all children as fields, none with an XML_ field.
        const Rows classic = classicPosRows(reply);
        QCOMPARE(classic.size(), 1);
        // The prefix is dropped from Codigo, and Extra takes the text of the element below it.
        QCOMPARE(classic[0], (Row{{QStringLiteral("Codigo"), QStringLiteral("9")}, {QStringLiteral("Extra"), QStringLiteral("1")}}));
    }

    // A record is complete only at its end tag, yet it comes before the records and payloads
    // that stand inside it, in the order of the start tags.
    void recordsComeInStartTagOrder()
    {
        const QString inner = escaped(QStringLiteral("<Table><Talao>3</Talao></Table>"));
        const QString reply = QStringLiteral(
                                  "<R><Linha><Talao>1</Talao><Sub><Talao>2</Talao><MobResult>%1</MobResult></Sub>"
                                  "<Mesa>7</Mesa></Linha><Talao>4</Talao></R>")
                                  .arg(inner);
        QStringList talaos;
        for (const Row &row : readPosSoapRows(reply)) {
            // Ticket and table are joined to tell the records apart. The outer Linha gives 1 and
            // 7, so 17, although its Mesa comes after the nested Sub.
            talaos.append(row.value(QStringLiteral("Talao")) + row.value(QStringLiteral("Mesa")));
        }
        // The root is a record too ("Talao" 4), and the first to start.
        QCOMPARE(talaos, (QStringList{QStringLiteral("4"), QStringLiteral("17"), QStringLiteral("2"), QStringLiteral("3")}));

        // The classic reader: a field is the whole text below a child, and a record inside a
        // field is a record of its own, after the one around it.
        const QString classic = QStringLiteral(
                                    "<R><Table><Talao>1</Talao><Grupo> <Table><Talao>2</Talao></Table>x </Grupo></Table>"
                                    "<Table><MobResult>%1</MobResult><Mesa>9</Mesa></Table></R>")
                                    .arg(inner);
        const Rows rows = classicPosRows(classic);
        QCOMPARE(rows.size(), 4);
        // Grupo gathers the blank, the 2 of the nested Table and the x, and is then trimmed to 2x.
        // The nested Table is also a row of its own, next in the list.
        QCOMPARE(rows[0], (Row{{QStringLiteral("Talao"), QStringLiteral("1")}, {QStringLiteral("Grupo"), QStringLiteral("2x")}}));
        QCOMPARE(rows[1], (Row{{QStringLiteral("Talao"), QStringLiteral("2")}}));
        // The result leaf counts twice: as a field holding the decoded payload text, and as a
        // document whose record follows as the last row.
        QCOMPARE(rows[2].value(QStringLiteral("MobResult")), QStringLiteral("<Table><Talao>3</Talao></Table>"));
        QCOMPARE(rows[3], (Row{{QStringLiteral("Talao"), QStringLiteral("3")}}));
    }

    void repeatedFieldKeepsFirstPositionAndLastText()
    {
        // The second Talao replaces the text of the first, trimmed to 2, but the field stays ahead
        // of Mesa.
        const Rows rows = readPosSoapRows(
            QStringLiteral("<Table><Talao>1</Talao><Mesa>4</Mesa><Talao> 2 </Talao></Table>"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0], (Row{{QStringLiteral("Talao"), QStringLiteral("2")}, {QStringLiteral("Mesa"), QStringLiteral("4")}}));
    }

    // A broken payload must not yield part of a ticket: the good row beside it is given up too,
    // and both readers throw.
    void malformedTextFailsTheWholeRead()
    {
        const QString reply = mobReply(QStringLiteral("<Table><Talao>1</Talao></Table><MobResult>&lt;Table&gt;&lt;Talao&gt;</MobResult>"));
        QVERIFY_THROWS_EXCEPTION(XmlParseError, readPosSoapRows(reply));
        QVERIFY_THROWS_EXCEPTION(XmlParseError, classicPosRows(reply));
        QVERIFY_THROWS_EXCEPTION(XmlParseError, readPosSoapRows(QStringLiteral("<Table><Talao>1")));
    }

    void fieldTextsThatOnlyLookLikeXmlStayTexts_data()
    {
        QTest::addColumn<QString>("reply");
        // Once decoded, the description starts with < and the note reads like an open tag. Taken
        // for a nested document, either would fail to parse. The rows below repeat this at several
        // depths of escaping, and once outside any result leaf.
        const QString payload = QStringLiteral(
            "<Table><Talao>5</Talao><Descricao>&lt;1L Agua</Descricao><Notas>&lt;b&gt;</Notas></Table>");
        QTest::newRow("plain payload") << readerInResult(payload);
        QTest::newRow("escaped once") << readerInResult(escaped(payload));
        QTest::newRow("escaped twice") << readerInResult(readerEscapedTimes(payload, 2));
        QTest::newRow("outside any result") << mobReply(payload);
    }

    // A description such as "<1L Agua" once made the whole ticket unreadable.
    void fieldTextsThatOnlyLookLikeXmlStayTexts()
    {
        QFETCH(QString, reply);
        const Row expected{{QStringLiteral("Talao"), QStringLiteral("5")},
                           {QStringLiteral("Descricao"), QStringLiteral("<1L Agua")},
                           {QStringLiteral("Notas"), QStringLiteral("<b>")}};
        QCOMPARE(classicPosRows(reply), Rows{expected});
        QCOMPARE(readPosSoapRows(reply), Rows{expected});
    }

    void entitySearchPrefersTables()
    {
        // The Empresa would qualify as an entity by itself, but a plain Table anywhere in the
        // reply takes precedence. The prefixed x:Table does not count as one.
        const QList<XmlTree::Node> rows = entitySearchRows(QStringLiteral(
            "<R><Empresa><Entidade>1</Entidade><Nome>Ana</Nome></Empresa><Table><Nome>Rui</Nome></Table>"
            "<x:Table xmlns:x=\"urn:x\"><Nome>Prefixed</Nome></x:Table></R>"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].children().at(0).trimmedText(), QStringLiteral("Rui"));
    }

    void entitySearchRecognisesEntityCompanies()
    {
        // The first Empresa has an entity field, found although it is in capitals. The second has
        // only a name and a description, so it is left out, and alone it gives an empty list.
        const QList<XmlTree::Node> rows = entitySearchRows(QStringLiteral(
            "<R><Empresa><ENTIDADE>7</ENTIDADE><d:nif xmlns:d=\"urn:d\">501</d:nif></Empresa>"
            "<Empresa><Empresa>x</Empresa><Descricao>Loja</Descricao></Empresa></R>"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].children().at(0).trimmedText(), QStringLiteral("7"));

        QVERIFY(entitySearchRows(QStringLiteral("<R><Empresa><Empresa>x</Empresa><Descricao>Loja</Descricao></Empresa></R>"))
                    .isEmpty());
    }

    void entitySearchLooksThreeDocumentsDeep_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("found");
        QTest::newRow("reply") << 0 << true;
        QTest::newRow("one level") << 1 << true;
        QTest::newRow("two levels") << 2 << true;
        QTest::newRow("three levels") << 3 << true;
        QTest::newRow("four levels") << 4 << false;
    }
    // The document is wrapped once per level, so depth 3 needs three nested parses and is still
    // found, while depth 4 gives an empty list and no error.
    void entitySearchLooksThreeDocumentsDeep()
    {
        QFETCH(int, depth);
        QFETCH(bool, found);
        QString document = QStringLiteral("<NewDataSet><Table><Nome>Ana</Nome></Table></NewDataSet>");
        for (int i = 0; i < depth; ++i) {
            // Each level names <Empresa (not an entity) so that its text qualifies as a payload.
            document = QStringLiteral("<R><Empresa/><V>%1</V></R>").arg(escaped(document));
        }
        const QList<XmlTree::Node> rows = entitySearchRows(document);
        QCOMPARE(rows.size(), found ? 1 : 0);
    }

    void entitySearchSkipsNestedTextThatIsNotXml()
    {
        // The text in V starts like a table but is cut off. It is skipped and the search goes on
        // to W, unlike the ticket readers, which fail on a broken payload. Only a reply that is
        // itself no XML throws.
        const QString reply = QStringLiteral("<R><V>%1</V><W>%2</W></R>")
                                  .arg(escaped(QStringLiteral("<Table><oops")),
                                       escaped(QStringLiteral("<Table><Nome>Rui</Nome></Table>")));
        QCOMPARE(entitySearchRows(reply).size(), 1);
        QVERIFY_THROWS_EXCEPTION(XmlParseError, entitySearchRows(QStringLiteral("not xml")));
    }

    void productsOfAnArticleSearch()
    {
        // The second Table has neither a reference nor a description and gives no product, even
        // though it has a price.
        const QString reply = readerInResult(escaped(QStringLiteral(
            "<NewDataSet>"
            "<Table><Referencia>ABC_1</Referencia><Descricao> Bolo_de_arroz </Descricao><Preco_Venda> 1,20 </Preco_Venda></Table>"
            "<Table><Talao>1</Talao><Preco_Venda>9,99</Preco_Venda></Table>"
            "<Table><Referencia>_</Referencia><Descricao>Sem preco</Descricao></Table>"
            "</NewDataSet>")));
        const QList<ProdutoPos> products = parseProdutosFromXml(reply);
        QCOMPARE(products.size(), 2);
        // Underscores become spaces and the ends are trimmed, while the price keeps its comma as
        // text.
        QCOMPARE(products[0], (ProdutoPos{QStringLiteral("ABC 1"), QStringLiteral("Bolo de arroz"), QStringLiteral("1,20")}));
        // A reference of a single underscore turns into a space and is trimmed to nothing; the
        // description alone keeps the product, and a missing price is an empty string.
        QCOMPARE(products[1], (ProdutoPos{QString(), QStringLiteral("Sem preco"), QString()}));
    }
};

// No GUI is needed, as the readers work on strings alone.
QTEST_GUILESS_MAIN(TestPosReaders)
#include "tst_pos_readers.moc"
