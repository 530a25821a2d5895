/*
 * Feeds XML replies to PosFiscalParser and PosIvaParser and compares what comes back with the text
 * the replies carried. Most replies are short strings written in the test, and two larger ones
 * come from fixture files. The data-driven tests take their rows from the function of the same
 * name ending in _data, which Qt Test runs first. A missing optional value is turned into kAbsent,
 * so that it can be told from an empty string in a table column or a comparison. Replies with XML
 * inside XML are built from the inside out, one escape for each level.
 */
#include "platform/data/xml_parse_error.h"
#include "pos/protocol/readers/pos_fiscal_parser.h"
#include "pos/protocol/readers/pos_iva_parser.h"

#include "../pos_reply_fixtures.h"

#include <QFile>
#include <QTest>

#include <functional>

namespace {

// Stands for std::nullopt where a plain QString is needed. It must stay different from the values
// the replies contain, or a missing field would pass for a present one.
const QString kAbsent = QStringLiteral("<absent>");


// The content goes into MobResult exactly as given, so a caller who wants it to arrive as text,
// not as child elements, has to escape it first.
QString fiscalInResult(const QString &content)
{
    return QStringLiteral("<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                          "<MobResponse xmlns=\"urn:quenzor\"><MobResult>%1</MobResult></MobResponse>"
                          "</soap:Body></soap:Envelope>")
        .arg(content);
}

QString shown(const std::optional<QString> &value)
{
    return value.value_or(kAbsent);
}

// Maps a name from the test table to a member of the parsed data. A name that is not in the hash
// yields an empty std::function, and calling that throws std::bad_function_call, so a new field in
// lookups_data needs an entry here too. The two customer fields are plain strings: when missing
// they read as "", not as kAbsent.
QString fieldOf(const PosFiscalData &data, const QString &field)
{
    static const QHash<QString, std::function<QString(const PosFiscalData &)>> fields{
        {QStringLiteral("documentNumber"), [](const PosFiscalData &d) { return shown(d.documentNumber); }},
        {QStringLiteral("atcud"), [](const PosFiscalData &d) { return shown(d.atcud); }},
        {QStringLiteral("qrCode"), [](const PosFiscalData &d) { return shown(d.qrCode); }},
        {QStringLiteral("hash"), [](const PosFiscalData &d) { return shown(d.hash); }},
        {QStringLiteral("total"), [](const PosFiscalData &d) { return shown(d.total); }},
        {QStringLiteral("taxAmount"), [](const PosFiscalData &d) { return shown(d.taxAmount); }},
        {QStringLiteral("companyHeader"), [](const PosFiscalData &d) { return shown(d.companyHeader); }},
        {QStringLiteral("companyVat"), [](const PosFiscalData &d) { return shown(d.companyVat); }},
        {QStringLiteral("customerVat"), [](const PosFiscalData &d) { return d.customerVat; }},
        {QStringLiteral("customerName"), [](const PosFiscalData &d) { return d.customerName; }},
    };
    return fields.value(field)(data);
}

} // namespace

class TestPosFiscal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsAnEscapedReplyAsSent()
    {
        // The values below must match the fixture file, so the two have to be changed together.
        const PosFiscalData data = PosFiscalParser::parse(fixture(QStringLiteral("fiscal_reply_escaped.xml")));
        QCOMPARE(shown(data.documentNumber), QStringLiteral("FS A/123"));
        QCOMPARE(shown(data.documentType), QStringLiteral("FS"));
        QCOMPARE(shown(data.series), QStringLiteral("A"));
        QCOMPARE(data.date, std::optional<QDateTime>(QDateTime(QDate(2025, 3, 1), QTime(14, 5, 9))));
        QCOMPARE(shown(data.atcud), QStringLiteral("JJ3K7PLM-123"));
        QCOMPARE(shown(data.qrCode), QStringLiteral("A:501234567*B:999999990*C:PT"));
        QCOMPARE(shown(data.hash), QStringLiteral("aB3x"));
        QCOMPARE(shown(data.companyName), QStringLiteral("Casa Lima, Lda"));
        QCOMPARE(shown(data.companyHeader), QStringLiteral("<p>Casa Lima<br/>Rua 1</p>"));
        // A plain "NIF" serves both the issuer and the customer.
        QCOMPARE(shown(data.companyVat), QStringLiteral("501234567"));
        QCOMPARE(data.customerVat, QStringLiteral("501234567"));
        QCOMPARE(data.customerName, QString());
        // Amounts stay as the text that was sent, decimal comma included; nothing is converted to
        // a number.
        QCOMPARE(shown(data.total), QStringLiteral("12,50"));
        QCOMPARE(shown(data.taxAmount), QStringLiteral("2,34"));
        QCOMPARE(shown(data.notes), kAbsent);
        QCOMPARE(data.fields.value(QStringLiteral("Talao")), QStringLiteral("17"));
        QVERIFY(data.hasFiscalIdentity());
    }

    // Each row holds a reply, the field to read through fieldOf, and the expected text. The order
    // of elements inside a reply matters, because several rows differ only in which candidate
    // comes first.
    void lookups_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        QTest::newRow("number only as InvoiceNo") << "<R><InvoiceNo>77</InvoiceNo></R>" << "documentNumber" << "77";
        QTest::newRow("normalised spelling") << "<R><numero-documento>78</numero-documento></R>"
                                             << "documentNumber" << "78";
        // Both names are equal once case and separators are ignored, so the earlier element
        // decides and "first" wins.
        QTest::newRow("normalised pass follows the reply")
            << "<R><NUM_DOCUMENTO>first</NUM_DOCUMENTO><numero_documento>second</numero_documento></R>"
            << "documentNumber" << "first";
        // An exact spelling is tried before any normalised one, so "exact" wins although it stands
        // second in the reply.
        QTest::newRow("exact name beats reply order")
            << "<R><NUM_DOCUMENTO>first</NUM_DOCUMENTO><Numero_Documento>exact</Numero_Documento></R>"
            << "documentNumber" << "exact";
        // The namespace prefix is dropped from the name and the value is trimmed, so d:No with " 9
        // " answers as No with "9".
        QTest::newRow("prefixed leaf") << "<d:R xmlns:d=\"urn:d\"><d:No> 9 </d:No></d:R>" << "documentNumber" << "9";
        QTest::newRow("blank value passed over") << "<R><Numero_Documento> </Numero_Documento><InvoiceNo>5</InvoiceNo></R>"
                                                 << "documentNumber" << "5";
        // A zero amount is only a fallback. Valor_Total gives 0,00, the search goes on, and Total
        // gives 12,50; in the next row nothing better turns up and 0,00 is returned.
        QTest::newRow("total prefers a positive amount")
            << "<R><Valor_Total>0,00</Valor_Total><Total>12,50</Total></R>" << "total" << "12,50";
        QTest::newRow("zero total alone stays") << "<R><Valor_Total>0,00</Valor_Total></R>" << "total" << "0,00";
        QTest::newRow("tax through a normalised name") << "<R><Valor_Impostos>0</Valor_Impostos><iva>2,30</iva></R>"
                                                       << "taxAmount" << "2,30";
        QTest::newRow("QR data over a zero") << "<R><QRCode>0</QRCode><QR_Code>A:1*B:2</QR_Code></R>"
                                             << "qrCode" << "A:1*B:2";
        // Unlike a total, a zero QR code or hash is never a fallback: with no better value the
        // field has no value at all.
        QTest::newRow("zero QR is absent") << "<R><QRCode>0</QRCode></R>" << "qrCode" << kAbsent;
        QTest::newRow("zero hash is absent") << "<R><Hash>0,00</Hash></R>" << "hash" << kAbsent;
        // ATCUD follows the rule of the totals: a real code wins whether the zero comes before or
        // after it, also across nesting levels, and a zero standing alone is kept.
        // hasFiscalIdentity therefore has to recognise a zero ATCUD itself.
        QTest::newRow("zero ATCUD replaced by a real one")
            << "<R><ATCUD>0</ATCUD><X><ATCUD>JJ3K-9</ATCUD></X></R>" << "atcud" << "JJ3K-9";
        QTest::newRow("real ATCUD kept over a later zero")
            << "<R><ATCUD>JJ3K-9</ATCUD><X><ATCUD>ATCUD:0</ATCUD></X></R>" << "atcud" << "JJ3K-9";
        QTest::newRow("zero ATCUD alone is kept") << "<R><ATCUD>ATCUD:0</ATCUD></R>" << "atcud" << "ATCUD:0";
        QTest::newRow("header with cedilla") << "<R><Cabeçalho>Loja</Cabeçalho></R>" << "companyHeader" << "Loja";
        // The more specific name wins over the plain NIF even though NIF comes first, which keeps
        // a customer's number from being taken for the issuer's.
        QTest::newRow("issuer tax id before plain NIF")
            << "<R><NIF>999999990</NIF><NIF_Empresa>501234567</NIF_Empresa></R>" << "companyVat" << "501234567";
        QTest::newRow("customer name") << "<R><Nome_Cliente> Ana Lima </Nome_Cliente></R>" << "customerName"
                                       << "Ana Lima";
        QTest::newRow("no customer name") << "<R><Talao>1</Talao></R>" << "customerName" << "";
    }
    void lookups()
    {
        QFETCH(QString, reply);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        QCOMPARE(fieldOf(PosFiscalParser::parse(reply), field), expected);
    }

    // A repeated name keeps its first usable value: A stays 1 although 2 follows, while the 0 in B
    // gives way to 3. The blank Empty element leaves no key. A blank reply gives an empty Row and
    // does not throw, unlike a truncated one.
    void fieldMapKeepsUsableValuesInFirstOrder()
    {
        const Row fields = PosFiscalParser::parseFields(
            QStringLiteral("<R><A>1</A><B>0</B><Empty> </Empty><A>2</A><B>3</B></R>"));
        QCOMPARE(fields, (Row{{QStringLiteral("A"), QStringLiteral("1")}, {QStringLiteral("B"), QStringLiteral("3")}}));
        QCOMPARE(PosFiscalParser::parseFields(QStringLiteral("  ")), Row());
    }

    void firstWorksOnAnyRow()
    {
        // The blank value under "ok" must not stop the search for "OK", and "talao-destino" must
        // answer to "Talao_Destino" with its value trimmed to "12".
        const Row row{{QStringLiteral("ok"), QStringLiteral(" ")},
                      {QStringLiteral("talao-destino"), QStringLiteral(" 12 ")},
                      {QStringLiteral("OK"), QStringLiteral("Ok")}};
        QCOMPARE(PosFiscalParser::first(row, {QStringLiteral("OK")}), std::optional<QString>(QStringLiteral("Ok")));
        QCOMPARE(PosFiscalParser::first(row, {QStringLiteral("Talao_Destino")}),
                 std::optional<QString>(QStringLiteral("12")));
        QVERIFY(!PosFiscalParser::first(row, {QStringLiteral("Missing")}).has_value());
    }

    // One element with 60,000 distinct child names (about 1 MB) once took half a minute on
    // the user-interface thread. Its field map is built with a few key comparisons per field.
    void wideReplyIsReadInWorkBoundedByItsSize()
    {
        const int names = 60000;
        QString reply = QStringLiteral("<R>");
        for (int i = 0; i < names; ++i) {
            // One arg() call fills both %1 markers, so the opening and closing tags get the same
            // number.
            reply += QStringLiteral("<Campo_%1>valor</Campo_%1>").arg(i);
        }
        // The document number comes last, so it is found only if the whole wide element has been
        // read.
        reply += QStringLiteral("<Numero_Documento>FT A/9</Numero_Documento></R>");
        // The counter belongs to Row as a whole and may already hold counts from earlier work, so
        // only the difference across the parse is used.
        const quint64 before = Row::keyComparisons();
        const PosFiscalData data = PosFiscalParser::parse(reply);
        const quint64 comparisons = Row::keyComparisons() - before;
        QCOMPARE(shown(data.documentNumber), QStringLiteral("FT A/9"));
        // 60,000 numbered names plus Numero_Documento make 60,001 entries, which shows that no
        // field was dropped to save work.
        QCOMPARE(data.fields.size(), names + 1);
        // A scan per stored field would make about names * names / 2 (1.8e9).
        QVERIFY2(comparisons < quint64(20) * names, qPrintable(QString::number(comparisons)));
    }

    // Fixes how deep the parser follows escaped text. The text of MobResult is the first level and
    // gives A1, the text of its V is the second and gives Q2. The third level, with the hash H3,
    // is left unread.
    void nestedTextsTwoLevelsDeep()
    {
        const QString third = QStringLiteral("<T><Hash>H3</Hash></T>");
        const QString second = QStringLiteral("<T><QRCode>Q2</QRCode><V>%1</V></T>").arg(escaped(third));
        const QString first = QStringLiteral("<T><ATCUD>A1</ATCUD><V>%1</V></T>").arg(escaped(second));
        const PosFiscalData data = PosFiscalParser::parse(fiscalInResult(escaped(first)));
        QCOMPARE(shown(data.atcud), QStringLiteral("A1"));
        QCOMPARE(shown(data.qrCode), QStringLiteral("Q2"));
        QCOMPARE(shown(data.hash), kAbsent);
    }

    // The text of V decodes to "<a><b>", which looks like XML but never closes its elements. Such
    // inner text is passed over and No is still read, whereas an unclosed outer reply makes either
    // parser throw XmlParseError.
    void nestedTextThatIsNotXmlIsSkipped()
    {
        const PosFiscalData data = PosFiscalParser::parse(QStringLiteral("<R><V>&lt;a&gt;&lt;b&gt;</V><No>1</No></R>"));
        QCOMPARE(shown(data.documentNumber), QStringLiteral("1"));
        QVERIFY_THROWS_EXCEPTION(XmlParseError, PosFiscalParser::parse(QStringLiteral("<R><No>1</No>")));
        QVERIFY_THROWS_EXCEPTION(XmlParseError, PosIvaParser::parse(QStringLiteral("<R>")));
    }

    // An invalid QDateTime in the expected column means that no date should come back. A date
    // without a time is read as midnight, and a day-first date is refused.
    void dates_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QDateTime>("expected");
        QTest::newRow("date and time") << "2025-03-01 14:05:09" << QDateTime(QDate(2025, 3, 1), QTime(14, 5, 9));
        QTest::newRow("ISO with T") << "2025-03-01T14:05:09" << QDateTime(QDate(2025, 3, 1), QTime(14, 5, 9));
        QTest::newRow("date only") << "2025-03-01" << QDateTime(QDate(2025, 3, 1), QTime(0, 0));
        QTest::newRow("day first") << "01/03/2025" << QDateTime();
        QTest::newRow("blank") << "  " << QDateTime();
    }
    void dates()
    {
        QFETCH(QString, value);
        QFETCH(QDateTime, expected);
        const auto date = PosFiscalParser::parseDate(value);
        QCOMPARE(date.value_or(QDateTime()), expected);
        // Needed besides the comparison above, because an optional holding an invalid QDateTime
        // would pass that one just as an empty optional does.
        QCOMPARE(date.has_value(), expected.isValid());
    }

    // One usable value among number, ATCUD and QR code is enough. A blank number and a zero ATCUD
    // do not count, the latter also in lower case and with spaces around the colon. For the QR
    // code "0" does not count but "0,00" does.
    void hasFiscalIdentity_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("atcud");
        QTest::addColumn<QString>("qrCode");
        QTest::addColumn<bool>("expected");
        QTest::newRow("nothing") << kAbsent << kAbsent << kAbsent << false;
        QTest::newRow("blank number, ATCUD:0, no QR") << "  " << "ATCUD:0" << kAbsent << false;
        QTest::newRow("number") << "FS A/1" << kAbsent << kAbsent << true;
        QTest::newRow("ATCUD code") << kAbsent << "ATCUD:JJ3K-1" << kAbsent << true;
        QTest::newRow("QR 0,00 counts") << kAbsent << kAbsent << "0,00" << true;
        QTest::newRow("QR 0 does not") << kAbsent << " atcud : 0 " << "0" << false;
    }
    void hasFiscalIdentity()
    {
        QFETCH(QString, number);
        QFETCH(QString, atcud);
        QFETCH(QString, qrCode);
        QFETCH(bool, expected);
        // Turns the marker back into an empty optional, so that a row can tell a missing value
        // from a blank one.
        const auto given = [](const QString &v) { return v == kAbsent ? std::nullopt : std::optional<QString>(v); };
        PosFiscalData data;
        data.documentNumber = given(number);
        data.atcud = given(atcud);
        data.qrCode = given(qrCode);
        QCOMPARE(data.hasFiscalIdentity(), expected);
    }

    // Each Table element gives one line, and a Lei outside a Table gives none, hence two lines
    // from three blocks. Columns that a Table lacks come back as empty strings.
    void taxSummaryOfPlainElements()
    {
        const QList<PosIvaSummary> lines = PosIvaParser::parse(QStringLiteral(
            "<R><Table><Imposto>IVA</Imposto><Incidencia>10,00</Incidencia><Taxa>23</Taxa><Valor>2,30</Valor></Table>"
            "<Isencao><Lei>M07</Lei></Isencao>"
            "<Table><IMPOSTOS>IVA</IMPOSTOS><Imposto>x</Imposto><taxa>6</taxa><Lei>-</Lei><Taxa> </Taxa></Table></R>"));
        QCOMPARE(lines.size(), 2);
        // The initialisers follow the member order imposto, incidencia, taxa, lei, valor, so the
        // empty fourth value is the missing Lei.
        QCOMPARE(lines[0], (PosIvaSummary{QStringLiteral("IVA"), QStringLiteral("10,00"), QStringLiteral("23"),
                                          QString(), QStringLiteral("2,30")}));
        // Exact "Imposto" before the normalised "IMPOSTOS"; a blank "Taxa" leaves "taxa" to match.
        QCOMPARE(lines[1], (PosIvaSummary{QStringLiteral("x"), QString(), QStringLiteral("6"), QStringLiteral("-"),
                                          QString()}));
        QCOMPARE(lines[0].toString(),
                 QStringLiteral("PosIvaSummary(imposto=IVA, incidencia=10,00, taxa=23, lei=, valor=2,30)"));
    }

    void escapedTaxSummaryIsCountedOnce()
    {
        const QList<PosIvaSummary> lines = PosIvaParser::parse(fixture(QStringLiteral("iva_reply_escaped.xml")));
        // Reading the same tables twice, for instance once as escaped text and once decoded, would
        // raise this number.
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].taxa, QStringLiteral("23"));
        QCOMPARE(lines[1], (PosIvaSummary{QStringLiteral("IVA"), QStringLiteral("5,00"), QStringLiteral("0"),
                                          QStringLiteral("M07"), QStringLiteral("0,00")}));
    }

    // The tax parser stops at the same depth as the fiscal one: the rates 23 and 6 are found, and
    // 13 on the third level is not.
    void taxSummaryTwoLevelsDeep()
    {
        const QString third = QStringLiteral("<T><Table><Taxa>13</Taxa></Table></T>");
        const QString second = QStringLiteral("<T><Table><Taxa>6</Taxa></Table><V>%1</V></T>").arg(escaped(third));
        const QString first = QStringLiteral("<T><Table><Taxa>23</Taxa></Table><V>%1</V></T>").arg(escaped(second));
        const QList<PosIvaSummary> lines = PosIvaParser::parse(fiscalInResult(escaped(first)));
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].taxa, QStringLiteral("23"));
        QCOMPARE(lines[1].taxa, QStringLiteral("6"));
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc file is included after
// it because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestPosFiscal)
#include "tst_pos_fiscal.moc"
