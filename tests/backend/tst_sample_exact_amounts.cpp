// Amounts as the sample back end reads them: exactly, with the decimals their field allows and
// no more, never through a binary fraction, an exponent, "nan" or text after the number. The
// editor's field rule gives the same verdict on the same text, so nothing is taken by one side
// and refused by the other; what is refused says why and stores nothing.
#include "office/documents/editor/lines/document_decimal_rule.h"
#include "platform/field_rules.h"
#include "sample_office_client.h"

#include <QDate>
#include <QSqlQuery>
#include <QTest>

namespace {

// Each value stands for one amount the user can type. It needs a case in exactFieldAccepts for the
// editor's rule and one in exactSend for the request and the query that reads the result back, so
// a new value has to be added to both.
enum class ExactWrite { payment, creditLimit, articlePrice, generalDiscount, linePrice };

QString exactToday()
{
    return QDate::currentDate().toString(Qt::ISODate);
}

// The verdict of the rule the editor checks the field with.
bool exactFieldAccepts(ExactWrite write, const QString &text)
{
    switch (write) {
    case ExactWrite::payment:
        // With two decimals allowed, 10,50 passes and 10,005 does not.
        return FieldRules::number(text, FieldRules::NumberRule{QString(), QString(), 2, true}).ok();
    case ExactWrite::creditLimit:
        return FieldRules::number(text, FieldRules::NumberRule{QStringLiteral("0"), QString(), 2, false}).ok();
    case ExactWrite::articlePrice: {
        // Four decimals typed, but the till charges cents: past them only zeros.
        const FieldRules::Checked price = FieldRules::number(text, FieldRules::NumberRule{QStringLiteral("0"), QString(), 4, true});
        // The checked value is written with a point whether a comma or a point was typed, so this
        // one search is enough.
        const qsizetype point = price.value.indexOf(QLatin1Char('.'));
        // Skips the point and two decimals; all that follows must be zeros. For 10.5000 the rest
        // is "00" and passes, for 10.005 it is "5" and fails. With fewer than three decimals the
        // rest is empty and passes too, and without a point the rule's own verdict stands.
        return price.ok() && point >= 0 ? price.value.mid(point + 3).count(QLatin1Char('0')) == price.value.mid(point + 3).size()
                                        : price.ok();
    }
    case ExactWrite::generalDiscount:
        return FieldRules::percentage(text).ok();
    case ExactWrite::linePrice:
        // This rule returns an error or nothing, so it is the absence of one that means accepted.
        return !documentDecimalError(text, DocumentDecimalRule::price()).has_value();
    }
    // Reached by no named value, as each case above returns. It gives the function a result on
    // every path.
    return false;
}

// An invoice of one line for customer E0001: `price` a unit, `discount` off the whole.
SoapNode exactInvoice(SampleOfficeClient &office, const QString &price, const QString &discount)
{
    // Returns the reply as it came, which may be a refusal: callers that expect an invoice read
    // Documento from it, and those testing an amount read Erro. An empty reply gives an empty
    // node.
    return office
        .rows(QStringLiteral("Document.Create"), QString(),
              {{QStringLiteral("Tipo_Documento"), QStringLiteral("FT")},
               {QStringLiteral("Serie"), QStringLiteral("A")},
               {QStringLiteral("Entidade"), QStringLiteral("E0001")},
               {QStringLiteral("Data"), exactToday()},
               {QStringLiteral("Desconto_Geral1"), discount},
               {QStringLiteral("Total_Linhas"), QStringLiteral("1")},
               {QStringLiteral("Referencia_1"), QStringLiteral("ART1")},
               {QStringLiteral("Descricao_1"), QStringLiteral("Artigo 1")},
               {QStringLiteral("Quantidade_1"), QStringLiteral("1")},
               {QStringLiteral("Preco_1"), price},
               {QStringLiteral("Desconto_1"), QStringLiteral("0")},
               {QStringLiteral("IVA_1"), QStringLiteral("NOR")}})
        .value(0);
}

// Sends `text` in `write`; the refusal's text (empty when accepted) and what is stored after.
std::pair<QString, QString> exactSend(SampleOfficeClient &office, ExactWrite write, const QString &text)
{
    // The customer is new in each database, so counting the documents of E0001 counts just what
    // this call made and leaves out the sample's own.
    QSqlQuery customer(office.backend().database());
    customer.exec(QStringLiteral("INSERT INTO entities (company, code, name, tax_id, address, postal_code, city, country, "
                                 "email, phone, record) VALUES ('x', 'E0001', 'Cliente E', '501964843', 'Rua 1', "
                                 "'1000-001', 'Lisboa', 'PT', '', '', '{}')"));
    SoapNode reply;
    QString stored;
    switch (write) {
    case ExactWrite::payment: {
        // A payment needs a document to belong to, so an invoice with good amounts is made first;
        // the text under test goes only into the payment.
        const QString number = exactInvoice(office, QStringLiteral("100"), QString()).field(QStringLiteral("Documento"));
        reply = office
                    .rows(QStringLiteral("Document.Payment.Save"), number,
                          {{QStringLiteral("Documento"), number},
                           {QStringLiteral("Pagamento_Data"), exactToday()},
                           {QStringLiteral("Pagamento_Forma"), QStringLiteral("NU")},
                           {QStringLiteral("Pagamento_Valor"), text}})
                    .value(0);
        // Gives row count and value in one text: "1 1050" after a payment of 10,50, "0 -" after a
        // refusal. SUM over no rows is NULL, and joining NULL would make the whole text NULL,
        // which is why COALESCE puts a dash there.
        stored = office.scalar(QStringLiteral("SELECT COUNT(*) || ' ' || COALESCE(SUM(amount_cents), '-') FROM "
                                              "office_document_payments WHERE document = %1")
                                   .arg(number));
        break;
    }
    case ExactWrite::creditLimit:
        // This amount travels as an element of the customer's XML record. The text is escaped, so
        // characters such as < or & would arrive as typed instead of breaking the XML.
        reply = replyRows(office.send(QStringLiteral("JQ"), QStringLiteral("Entity.Create"), QStringLiteral("0"),
                                      QStringLiteral("<EntidadeFicha><Nome>Limite Exato</Nome><Pais>PT</Pais>"
                                                     "<Tipo_Entidade>C</Tipo_Entidade><Limite_Credito>%1"
                                                     "</Limite_Credito></EntidadeFicha>")
                                          .arg(text.toHtmlEscaped())))
                    .value(0);
        // The limit is read from the JSON record, where it stays text as typed: 1500,25 with its
        // comma, not a number of cents. The name is unique to this test and finds the new
        // customer.
        stored = office.scalar(QStringLiteral("SELECT COUNT(*) || ' ' || COALESCE(MAX(json_extract(record, "
                                              "'$.Limite_Credito')), '-') FROM entities WHERE name = 'Limite Exato'"));
        break;
    case ExactWrite::articlePrice:
        reply = office
                    .rows(QStringLiteral("Catalog.Save"), QString(),
                          {{QStringLiteral("Referencia"), QStringLiteral("EXA1")},
                           {QStringLiteral("Descricao"), QStringLiteral("Artigo exato")},
                           {QStringLiteral("Categoria"), QStringLiteral("CAF")},
                           {QStringLiteral("Preco_Venda"), text}})
                    .value(0);
        // EXA1 is this test's own reference, so a count of 0 means that the refused price created
        // no article.
        stored = office.scalar(
            QStringLiteral("SELECT COUNT(*) || ' ' || COALESCE(MAX(price_cents), '-') FROM articles WHERE reference = 'EXA1'"));
        break;
    case ExactWrite::generalDiscount:
        // The discount is part of the invoice itself, so a refused one must leave no invoice
        // behind, not an invoice without discount.
        reply = exactInvoice(office, QStringLiteral("100"), text);
        stored = office.scalar(QStringLiteral("SELECT COUNT(*) || ' ' || COALESCE(MAX(total_cents), '-') FROM "
                                              "office_documents WHERE entity = 'E0001'"));
        break;
    case ExactWrite::linePrice:
        reply = exactInvoice(office, text, QString());
        // The price sits on the line and the customer on the document, hence the join. It is
        // compared with all its decimals, not in cents.
        stored = office.scalar(QStringLiteral("SELECT COUNT(*) || ' ' || COALESCE(MAX(l.price), '-') FROM "
                                              "office_document_lines l JOIN office_documents d ON d.id = l.document "
                                              "WHERE d.entity = 'E0001'"));
        break;
    }
    // The text counts as a refusal only when Erro is "1". A refusal without a text would come out
    // empty and be taken for an acceptance, but the stored value would then give it away.
    const QString refusal = reply.field(QStringLiteral("Erro")) == u"1" ? reply.field(QStringLiteral("Erro_Texto")) : QString();
    return {refusal, stored};
}

} // namespace

// Each row sends one text through two readers, the editor's field rule and the back end, and
// expects one verdict. An amount accepted by one and refused by the other fails the row.
class TestSampleExactAmounts : public QObject
{
    Q_OBJECT

    SeededSampleFile m_seeded;

private Q_SLOTS:
    void initTestCase() { m_seeded.seed(); }

    // The reason column decides both sides: empty means that the editor's rule and the back end
    // must both accept, any text means that both must refuse and that the back end's message
    // contains it.
    void amountsAreReadExactlyOnBothSides_data()
    {
        QTest::addColumn<ExactWrite>("write");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reason"); // empty: accepted
        QTest::addColumn<QString>("stored"); // rows and value after the write
        const QString notNumber = QStringLiteral("Escreva um número");
        const QString twoDecimals = QStringLiteral("Use no máximo 2 casas decimais");

        // The third decimal is refused, not rounded to 10,00 or 10,01.
        QTest::newRow("payment 10,005") << ExactWrite::payment << "10,005" << twoDecimals << "0 -";
        QTest::newRow("payment 1e0") << ExactWrite::payment << "1e0" << notNumber << "0 -";
        QTest::newRow("payment nan") << ExactWrite::payment << "nan" << notNumber << "0 -";
        QTest::newRow("payment inf") << ExactWrite::payment << "inf" << notNumber << "0 -";
        // A reader that stops at the first strange character would take 10 from this and drop the
        // rest.
        QTest::newRow("payment with a word after") << ExactWrite::payment << "10 euros" << notNumber << "0 -";
        QTest::newRow("payment 10,50") << ExactWrite::payment << "10,50" << QString() << "1 1050";

        QTest::newRow("credit limit 10,005") << ExactWrite::creditLimit << "10,005" << twoDecimals << "0 -";
        QTest::newRow("credit limit 1e3") << ExactWrite::creditLimit << "1e3" << "não é um número" << "0 -";
        // Accepted and kept as typed, comma included, while a payment is kept in cents.
        QTest::newRow("credit limit 1500,25") << ExactWrite::creditLimit << "1500,25" << QString() << "1 1500,25";

        // The sale price is charged to the cent: a price the till would round is refused, and a
        // blank one is no price (never 0,00).
        QTest::newRow("article price 10,005") << ExactWrite::articlePrice << "10,005" << "no máximo 2 casas decimais"
                                              << "0 -";
        // Four decimals are allowed as long as those past the cent are zeros: 10,5000 is exactly
        // 1050 cents.
        QTest::newRow("article price 10,5000") << ExactWrite::articlePrice << "10,5000" << QString() << "1 1050";
        QTest::newRow("article price blank") << ExactWrite::articlePrice << "" << "Indique o preço de venda" << "0 -";
        // Breaks the limit of four decimals typed, so the message differs from that of 10,005,
        // which keeps to four but does not come out in whole cents.
        QTest::newRow("article price five decimals") << ExactWrite::articlePrice << "10,00055"
                                                     << "Use no máximo 4 casas decimais" << "0 -";
        QTest::newRow("article price 1e1") << ExactWrite::articlePrice << "1e1" << "não é um número válido" << "0 -";

        // 100,00 at 23 %: the discount read as typed, on both sides; three decimals typed are
        // refused where two are kept, though the last is a zero.
        QTest::newRow("discount 12,500") << ExactWrite::generalDiscount << "12,500" << "desconto geral 1" << "0 -";
        // A leading plus is allowed. 100,00 less 5 % is 95,00, and with 23 % of VAT 116,85.
        QTest::newRow("discount +5") << ExactWrite::generalDiscount << "+5" << QString() << "1 11685";
        // A missing whole part reads as 0,5 %: the base is 99,50, its VAT 22,885 rounds up to
        // 22,89, and the total is 122,39. The half cent makes this row sensitive to binary
        // fractions, which could fall just below it.
        QTest::newRow("discount ,5") << ExactWrite::generalDiscount << ",5" << QString() << "1 12239";
        QTest::newRow("discount 12,345") << ExactWrite::generalDiscount << "12,345" << "desconto geral 1" << "0 -";
        QTest::newRow("discount nan") << ExactWrite::generalDiscount << "nan" << "desconto geral 1" << "0 -";

        // The largest form allowed, ten whole digits and four decimals, has to come back digit for
        // digit.
        QTest::newRow("line price 10 + 4 digits") << ExactWrite::linePrice << "1234567890.1234" << QString()
                                                  << "1 1234567890.1234";
        // One whole digit past the limit; the row after it goes one decimal past. Together with
        // the row above they fix both edges of the rule.
        QTest::newRow("line price 11 whole digits") << ExactWrite::linePrice << "12345678901" << "valor inválido em Preço"
                                                    << "0 -";
        QTest::newRow("line price 5 decimals") << ExactWrite::linePrice << "1.12345" << "valor inválido em Preço" << "0 -";
    }

    void amountsAreReadExactlyOnBothSides()
    {
        QFETCH(ExactWrite, write);
        QFETCH(QString, text);
        QFETCH(QString, reason);
        QFETCH(QString, stored);
        // A new database for each row: exactSend inserts the same customer each time and counts
        // rows from zero.
        SampleOfficeClient office(m_seeded.fresh());
        // The editor's side comes first and touches no data; the back end then gets the same text
        // without that check in front of it, so it has to refuse by itself.
        QCOMPARE(exactFieldAccepts(write, text), reason.isEmpty());
        const auto [refusal, after] = exactSend(office, write, text);
        if (reason.isEmpty()) {
            QCOMPARE(refusal, QString());
        } else {
            QVERIFY2(refusal.contains(reason), qPrintable(refusal));
        }
        // Compared for refusals too, where "0 -" shows that nothing was stored.
        QCOMPARE(after, stored);
    }
};

QTEST_MAIN(TestSampleExactAmounts)
#include "tst_sample_exact_amounts.moc"
