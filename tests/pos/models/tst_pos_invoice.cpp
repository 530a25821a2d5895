/*
 * Checks the texts a till shows for an invoice and for a document in its history: cash change,
 * header lines, customer name and document number. The rows hold field values as text, the test
 * slots put them into a PosInvoice, one of its parts or a PosHistoryDocument, and the display
 * method's answer is compared whole. For the history number, the raw row first goes through
 * PosHistoryReader to find a unique id, which then competes with type, series, number and ticket.
 * The tests share no state, so they can run in any order.
 */
#include "pos/history/pos_history_reader.h"
#include "pos/models/pos_history_document.h"
#include "pos/models/pos_invoice.h"

#include <QTest>

namespace {

using InvoiceParts = QList<PosInvoicePaymentPart>;

} // namespace


// Qt Test runs the private slots. A slot whose name ends in _data only fills a table, and the slot
// of the same name without that ending then runs once for each row.
class TestPosInvoice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cashChange_data()
    {
        // Plain string literals streamed into a row are stored as QString, so the text columns
        // must be declared with that type and fetched with it.
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<InvoiceParts>("parts");
        QTest::addColumn<QString>("expected"); // empty: no change

        const PosInvoicePaymentPart card5{QStringLiteral("MB"), QStringLiteral("Multibanco"), QStringLiteral("5.00")};
        const PosInvoicePaymentPart cash5{QStringLiteral("N"), QStringLiteral("Dinheiro"), QStringLiteral("5.00")};
        const PosInvoicePaymentPart card9{QStringLiteral("MB"), QStringLiteral("Multibanco"), QStringLiteral("9.00")};
        const PosInvoicePaymentPart cash1{QStringLiteral("N"), QString(), QStringLiteral("1.00")};

        // 10,00 paid less 7,50 leaves 2,50. That is under the 5.00 handed over in cash, so all of
        // it is change.
        QTest::newRow("card and cash parts") << "7,50" << "X" << "Multiplos" << "10,00" << InvoiceParts{card5, cash5} << "2,50";
        // Again 2,50 is left over, but only 1.00 came in cash, and change cannot exceed that. The
        // cash part has no method name, so its type N alone must mark it as cash.
        QTest::newRow("change capped by cash paid") << "7,50" << "X" << "Multiplos" << "10,00" << InvoiceParts{card9, cash1}
                                                    << "1,00";
        QTest::newRow("card alone gives none") << "7,50" << "MB" << "Multibanco" << "10,00" << InvoiceParts{} << "";
        QTest::newRow("cash in one go") << "7,50" << "N" << "Dinheiro" << "20,00" << InvoiceParts{} << "12,50";
        QTest::newRow("exact amount gives none") << "7,50" << "N" << "Dinheiro" << "7.50" << InvoiceParts{} << "";
        // The type is compared without outer spaces or case, and a cash type is enough even when
        // the method names a card.
        QTest::newRow("type n in lower case") << "7,50" << " n " << "Cartao" << "10" << InvoiceParts{} << "2,50";
        // The reverse case: the method's name marks the payment as cash although the type is a
        // card's.
        QTest::newRow("card type, method Numerário") << "7,50" << "MB" << "numerário" << "10,00" << InvoiceParts{} << "2,50";
        QTest::newRow("thousands in the total") << "1.234,50" << "CASH" << "" << "1240" << InvoiceParts{} << "5,50";
        // The total is rounded before the subtraction: 1,005 becomes 1,01, and 1,02 less 1,01 is
        // 0,01. Read as a double, 1.005 falls just under the half cent and would give 0,02.
        QTest::newRow("half cents read exactly") << "1,005" << "N" << "" << "1,02" << InvoiceParts{} << "0,01";
    }
    void cashChange()
    {
        QFETCH(QString, total);
        QFETCH(QString, type);
        QFETCH(QString, method);
        QFETCH(QString, paid);
        QFETCH(InvoiceParts, parts);
        QFETCH(QString, expected);
        PosInvoice invoice;
        invoice.total = total;
        // Filled by position. The first four fields are all given as text, so two swapped values
        // would still compile.
        invoice.payment = PosInvoicePayment{type, method, paid, QStringLiteral("Totalmente pago"), parts};
        const auto change = invoice.cashChange();
        QCOMPARE(change.value_or(QString()), expected);
        // The comparison above cannot tell a missing value from an empty text, so this one insists
        // that no change means no value.
        QCOMPARE(change.has_value(), !expected.isEmpty());
    }

    // With only a total set, the answer must be no value at all, not a change of zero.
    void noPaymentNoChange()
    {
        PosInvoice invoice;
        invoice.total = QStringLiteral("1,00");
        QVERIFY(!invoice.cashChange().has_value());
    }

    void headerLines_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("vat");
        QTest::addColumn<QStringList>("expected");
        // A header with text in it replaces the separate fields: the break tags split it in any
        // case, and the tax id passed beside it adds no line.
        QTest::newRow("break tags, no NIF added")
            << "Casa Lima<br>Rua 1, Porto<BR />Tel. 22" << "Casa Lima" << "" << "501234567"
            << QStringList{"Casa Lima", "Rua 1, Porto", "Tel. 22"};
        // Tags go before entities are decoded, so the escaped <b> survives as text while the real
        // one disappears. Runs of spaces shrink to one, and text escaped twice is decoded fully.
        QTest::newRow("paragraphs, tags and entities")
            << "<p class=\"h\">Casa &amp; Filhos</p>< P>NIF:&nbsp;501  234</p><b>A</b>&lt;b&gt;&amp;lt;x&amp;gt;"
            << "" << "" << ""
            << QStringList{"Casa & Filhos", "NIF: 501 234", "A <b><x>"};
        QTest::newRow("no header: name and NIF") << "  " << " Casa Lima " << " " << " 501234567 "
                                                 << QStringList{"Casa Lima", "NIF: 501234567"};
        // The tax id already stands inside the name, so no separate NIF line follows the address.
        QTest::newRow("name already holds the tax id") << "" << "Casa Lima NIF 501234567" << "Rua 1" << "501234567"
                                                       << QStringList{"Casa Lima NIF 501234567", "Rua 1"};
        // This header is not blank, but nothing is left once its tags are gone, so the name is
        // used as if there were no header.
        QTest::newRow("tags only") << "<br/><p></p>" << "Loja" << "" << "" << QStringList{"Loja"};
    }
    void headerLines()
    {
        QFETCH(QString, html);
        QFETCH(QString, name);
        QFETCH(QString, address);
        QFETCH(QString, vat);
        QFETCH(QStringList, expected);
        // The extra parentheses are needed: the preprocessor does not group by braces and would
        // split the arguments at the commas inside them.
        QCOMPARE((PosInvoiceCompany{name, address, vat, html}.displayHeaderLines()), expected);
    }

    void customerName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("vat");
        QTest::addColumn<QString>("expected");
        QTest::newRow("final consumer spelled out") << "  CONSUMIDOR FINAL  " << "" << "Consumidor final";
        QTest::newRow("with a full stop") << "Consumidor Final." << "123" << "Consumidor final";
        // A placeholder name counts as blank, and the generic id is recognised with spaces between
        // its digits.
        QTest::newRow("placeholder with the generic id") << "null" << "999 999 990" << "Consumidor final";
        QTest::newRow("entity zero") << "Entidade 0" << "PT999999990" << "Consumidor final";
        // Without a name, only the generic id yields the final consumer. Another id gives an empty
        // text, leaving the caller to decide what to show.
        QTest::newRow("no name, other id") << "" << "123456789" << "";
        QTest::newRow("the other generic id is not named") << "" << "999999999" << "";
        QTest::newRow("name trimmed, case kept") << "  Ana Lima  " << "999999990" << "Ana Lima";
    }
    void customerName()
    {
        QFETCH(QString, name);
        QFETCH(QString, vat);
        QFETCH(QString, expected);
        QCOMPARE(PosInvoiceCustomer::normalizeName(name, vat), expected);
        // The member must give the same answer as the static function for the same name and id.
        QCOMPARE((PosInvoiceCustomer{name, vat}.displayName()), expected);
    }

    void historyNumber_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("series");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("ticket");
        QTest::addColumn<Row>("raw");
        QTest::addColumn<QString>("expected");
        QTest::newRow("type, series and number") << "FS" << "A" << "12" << "45" << Row() << "FS A/12";
        // A complete type, series and number wins, so the differing unique id is ignored.
        QTest::newRow("full number beats the unique id")
            << "FS" << "A" << "12" << "45" << Row{{QStringLiteral("uNike"), QStringLiteral("FS A/12-X")}} << "FS A/12";
        QTest::newRow("type only") << " FS " << "" << "" << "45" << Row() << "FS Bon 45";
        QTest::newRow("type only, no ticket") << "FS" << "" << "" << "" << Row() << "FS";
        QTest::newRow("ticket only") << "" << "" << "" << "45" << Row() << "Bon 45";
        QTest::newRow("nothing") << "" << "" << "" << "" << Row() << "Dokument";
        // Without a number the unique id, trimmed, comes before both the partial "FS A" and the
        // ticket.
        QTest::newRow("unique id without a number")
            << "FS" << "A" << "" << "45" << Row{{QStringLiteral("uNike"), QStringLiteral(" FS A/99 ")}} << "FS A/99";
        QTest::newRow("unique id through a normalised name")
            << "" << "" << "" << "45"
            << Row{{QStringLiteral("unique_id"), QStringLiteral("U-1")}, {QStringLiteral("DOCUMENTO"), QStringLiteral("D-1")}}
            << "U-1";
        // A series without a number drops the slash and still keeps the ticket out.
        QTest::newRow("series without number") << "FS" << "A" << "" << "45" << Row() << "FS A";
        QTest::newRow("number without type") << "" << "" << "12" << "" << Row() << "12";
    }
    void historyNumber()
    {
        QFETCH(QString, type);
        QFETCH(QString, series);
        QFETCH(QString, number);
        QFETCH(QString, ticket);
        QFETCH(Row, raw);
        QFETCH(QString, expected);
        PosHistoryDocument document;
        document.ticket = ticket;
        document.documentType = type;
        document.series = series;
        document.number = number;
        // Taken from the raw row by the reader itself, so these rows test the column lookup
        // together with the choice of number.
        document.uniqueId = PosHistoryReader::uniqueId(raw);
        document.raw = raw;
        // In the reader's words (here a German till's).
        QCOMPARE(document.displayNumber({QStringLiteral("Bon"), QStringLiteral("Dokument")}), expected);
    }

    // Unlike the invoice's customer name, this one falls back to the tax id when the name is
    // blank. "0" and "null" count as blank in either field.
    void historyCustomer_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("vat");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero and zero") << "0" << "0" << "Consumidor final";
        QTest::newRow("tax id without name") << "" << " 123456789 " << "123456789";
        QTest::newRow("null tax id") << "" << "NULL" << "Consumidor final";
        QTest::newRow("name") << "Ana" << "123456789" << "Ana";
        QTest::newRow("generic id") << "none" << "999999990" << "Consumidor final";
    }
    void historyCustomer()
    {
        QFETCH(QString, name);
        QFETCH(QString, vat);
        QFETCH(QString, expected);
        PosHistoryDocument document;
        document.customerName = name;
        document.customerVat = vat;
        QCOMPARE(document.displayCustomer(), expected);
    }
};

// Runs without a GUI application, so no display is needed. The moc file must be included after the
// class because Q_OBJECT is used in a .cpp file.
QTEST_GUILESS_MAIN(TestPosInvoice)
#include "tst_pos_invoice.moc"
