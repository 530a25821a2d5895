// A partial close is asked, on the payment page, exactly what the back end then charges for
// the chosen part of each line: lines with their own discount, a general one on top (in
// percent or as an amount) and any tax rate, read back from the sample back end and closed
// there, to the cent.
#include "core/texts/pos_text.h"
#include "pos/models/pos_numbers.h"
#include "pos/models/pos_partial_close_line.h"
#include "pos/protocol/classic_pos_repository.h"
#include "pos/protocol/close/pos_close_attempt_store.h"
#include "pos/protocol/pos_service.h"
#include "pos/sale/classic_ticket_reader.h"
#include "pos/sale/payment/classic_payment_state.h"

#include "await_task.h"
#include "fake_backend.h"
#include "fake_plugins.h"
#include "pos_test_environment.h"
#include "sample_sale.h"

#include <QSqlQuery>
#include <QTest>

#include <memory>

namespace {

// One row of the charge test. Unit price and own discount are text because insertPOS takes them
// so, and an empty own discount is sent as "0". The rows set a general percent or a general
// amount, not both, and choose fewer units than the quantity, so something is left on the ticket
// after each close.
struct PartialChargeCase
{
    QString reference; // its tax rate is the article's
    int quantity = 1;
    QString unit;
    QString ownPercent;
    double generalPercent = 0;
    double generalAmount = 0;
    int chosen = 1;
};

// Reads the total straight from the sample's database instead of from a reply, so it is
// independent of what the client computed. The highest id is the company's newest document, so
// this must be called right after the close it checks. With no document it gives -1, which keeps
// that case apart from a total of 0 cents.
qint64 partialChargeDocumentTotal(const SampleSale &sale)
{
    QSqlQuery query(sale.sample->database());
    query.prepare(QStringLiteral("SELECT total_cents FROM documents WHERE company = ? ORDER BY id DESC LIMIT 1"));
    query.addBindValue(sale.company);
    query.exec();
    return query.next() ? query.value(0).toLongLong() : -1;
}

} // namespace

// Plays a partial close from the first inserted line to the stored document. Each test inserts a
// line on a new table, reads it back as the workspace would, closes a part of it and compares the
// result with the sample's database. The sample is shared by all tests and keeps their tickets and
// documents, so tests must not reuse a table number or count on an empty database.
class TestClassicPartialCloseCharge : public QObject
{
    Q_OBJECT

private:
    FakePlugins m_fakes;
    std::unique_ptr<SampleSale> m_sale;
    // Raised before use, so the first test gets table 501.
    int m_table = 500; // tables with nothing open in the sample
    // Goes into the identifier of each close. The table number alone wouldn't do, since the split
    // line test closes twice on one table and needs two different identifiers.
    int m_closes = 0;

    // The lines of `table` as the sale workspace reads them.
    QList<LinhaPos> readLines(const GlobalData &data, const QString &table)
    {
        const auto reply = awaitTask(PosService::getMesaLinhas(data, table));
        QList<LinhaPos> out;
        // Two things are checked here: that the call succeeded and that it brought a text. Without
        // either the list stays empty, so callers check its size before taking the first line.
        if (reply.ok() && *reply.value) {
            for (const Row &row : ClassicPosRepository::rows(**reply.value)) {
                // Rows without an article reference aren't sale lines and would spoil the counts
                // the tests make.
                if (!row.value(QStringLiteral("Referencia")).isEmpty()) {
                    out.append(ClassicTicketReader::lineOf(row));
                }
            }
        }
        return out;
    }

    // Closes `chosen` of `line` apart, paying what the payment page asks; what it asked.
    qint64 closePart(const GlobalData &data, const QString &table, const QString &ticket, const LinhaPos &line,
                     double chosen)
    {
        ClassicPaymentScreenArgs args;
        args.ticket = ticket;
        args.session = data;
        args.documentType = QStringLiteral("FS");
        args.lines = {line};
        // Lines and total describe the whole line, while partialLines names the part to close. The
        // state has to work out the part's price from both.
        args.totalCents = PosNumbers::moneyCents(line.valorLinhaTotal);
        const PosPartialCloseLine part = PosPartialCloseLine::fromLinha(line, chosen);
        args.partialLines = {part};
        const ClassicPaymentState state(args, PosText::fromCode(QStringLiteral("pt")));
        // Taken from the payment state and not computed here: the test is about this number being
        // the one the back end charges.
        const qint64 asked = state.payableTotalCents();
        const auto ack = awaitTask(PosService::partialClosePOS(
            PosNumbers::pointCents(asked), QStringLiteral("charge-%1-%2").arg(table).arg(++m_closes), QString(), data,
            QStringLiteral("FS"),
            QString(), {part}, table, QString(), QString(), QString(), QStringLiteral("N"), {}, QString(), QString(),
            QStringLiteral("A"), ticket));
        // The confirmation belongs to a close that succeeded; the short circuit skips it when the
        // close was refused. Either failure gives -1, which no real amount equals.
        if (!ack.ok() || !awaitTask(PosCloseAttemptStore().confirm(data, ticket)).ok()) {
            qWarning("%s", ack.what().c_str());
            return -1;
        }
        return asked;
    }

private Q_SLOTS:
    void initTestCase()
    {
        FakeBackend::trustTestCertificateAuthority();
        resetSaleTestEnvironment(m_fakes, std::chrono::milliseconds(5));
        // Built once, after the certificate authority is trusted and the environment is reset, and
        // then used by every test.
        m_sale = std::make_unique<SampleSale>();
    }

    void chosenPartIsChargedAsTheDocumentSays_data()
    {
        QTest::addColumn<PartialChargeCase>("sale");
        // Rows found apart by a share of the rounded line total, then a grid over the rest.
        QTest::newRow("2 x 1,13 at 10 %, one closed") << PartialChargeCase{"BEB004", 2, "1.13", "10", 0, 0, 1};
        // Tells two ways of rounding apart. The whole line is 5.48 less 15 %, 4.658, listed as
        // 4.66. Three units from the unit price are 4.11 less 15 %, 3.4935, so 3.49; three
        // quarters of the listed 4.66 are 3.495, which rounds up to 3.50.
        QTest::newRow("4 x 1,37 at 15 %, three closed") << PartialChargeCase{"BEB004", 4, "1.37", "15", 0, 0, 3};
        QTest::newRow("5 x 0,20 at 5 % under 5 %, two closed") << PartialChargeCase{"BEB001", 5, "0.20", "5", 5, 0, 2};
        // The 0,50 is taken off a ticket of three units while one unit is closed, so the amount
        // has to be shared between the closed part and the rest.
        QTest::newRow("3 x 2,80 at 10 %, 0,50 off, one closed") << PartialChargeCase{"BEB003", 3, "2.80", "10", 0, 0.5, 1};
        QTest::newRow("7 x 19,99 at 12,5 %, 3,33 off, four closed")
            << PartialChargeCase{"BEB001", 7, "19.99", "12.5", 0, 3.33, 4};
        const QStringList references{QStringLiteral("BEB001"), QStringLiteral("BEB003"), QStringLiteral("BEB004")};
        const QStringList units{QStringLiteral("0.35"), QStringLiteral("1.13"), QStringLiteral("4.45")};
        const QStringList owns{QString(), QStringLiteral("10"), QStringLiteral("15")};
        const QList<double> generals{0, 5, 7.5};
        // Numbers the rows across all three loops, 3 x 3 x 3 = 27, and picks the article, quantity
        // and part of each.
        int n = 0;
        for (const QString &unit : units) {
            for (const QString &own : owns) {
                for (const double general : generals) {
                    // The innermost loop has as many steps as there are references, so the article
                    // changes together with the general discount.
                    const QString &reference = references[n % references.size()];
                    const int quantity = 2 + n % 4;
                    // Stays between 1 and quantity - 1, so a unit is left over in every row. Row n
                    // = 7 has quantity 2 + 3 = 5 and chosen 1 + 7 % 4 = 4. The quantity is at
                    // least 2, so the divisor is at least 1.
                    const int chosen = 1 + n % (quantity - 1);
                    QTest::addRow("%d x %s at %s %% under %g %%, %d closed", quantity, qPrintable(unit),
                                  qPrintable(own.isEmpty() ? QStringLiteral("0") : own), general, chosen)
                        << PartialChargeCase{reference, quantity, unit, own, general, 0, chosen};
                    ++n;
                }
            }
        }
    }

    void chosenPartIsChargedAsTheDocumentSays()
    {
        QFETCH(PartialChargeCase, sale);
        const GlobalData data = m_sale->data();
        const QString table = QString::number(++m_table);
        const auto inserted =
            awaitTask(PosService::insertPOS(QStringLiteral("I"), data, table, QStringLiteral("00"), sale.quantity,
                                            sale.reference, QStringLiteral("1.0"), sale.unit,
                                            sale.ownPercent.isEmpty() ? QStringLiteral("0") : sale.ownPercent));
        QVERIFY2(inserted.ok(), inserted.what().c_str());
        QList<LinhaPos> lines = readLines(data, table);
        // Also guards the calls to first() below, which need a list that isn't empty.
        QCOMPARE(lines.size(), 1);
        // The ticket number is given by the server at the insert, so it is read back from the raw
        // rows of the table.
        const QString ticket = ClassicPosRepository::rows(
                                   awaitTask(PosService::getMesaLinhas(data, table)).value->value_or(QString()))
                                   .first()
                                   .value(QStringLiteral("Talao"));
        if (sale.generalPercent > 0 || sale.generalAmount > 0) {
            const auto edited = awaitTask(PosService::editTicket(QStringLiteral("POS.Discount"),
                                                                 PosService::newComId(data), data, table, ticket,
                                                                 QStringLiteral("FS"), QString(), QString(),
                                                                 sale.generalPercent, sale.generalAmount));
            QVERIFY2(edited.ok(), edited.what().c_str());
            // The general discount changes the line totals, so the lines read before it are out of
            // date and would lead the payment page to ask too much.
            lines = readLines(data, table);
        }

        const qint64 asked = closePart(data, table, ticket, lines.first(), sale.chosen);
        QCOMPARE(partialChargeDocumentTotal(*m_sale), asked);
    }

    // 2 × 1,13 under 10 % is listed at 2,03. One unit closed apart costs 1,02; the other is
    // asked, printed and issued at what is left, 1,01, never 1,02 again.
    void lastPartOfASplitLineIsWhatIsLeft()
    {
        const GlobalData data = m_sale->data();
        const QString table = QString::number(++m_table);
        QVERIFY(awaitTask(PosService::insertPOS(QStringLiteral("I"), data, table, QStringLiteral("00"), 2,
                                                QStringLiteral("BEB004"), QStringLiteral("1.0"), QStringLiteral("1.13")))
                    .ok());
        const QString ticket = ClassicPosRepository::rows(
                                   awaitTask(PosService::getMesaLinhas(data, table)).value->value_or(QString()))
                                   .first()
                                   .value(QStringLiteral("Talao"));
        QVERIFY(awaitTask(PosService::editTicket(QStringLiteral("POS.Discount"), PosService::newComId(data), data, table,
                                                 ticket, QStringLiteral("FS"), QString(), QString(), 10, 0))
                    .ok());
        // 2 x 1.13 = 2.26, less 10 % is 2.034, rounded to 2.03.
        QCOMPARE(readLines(data, table).first().valorLinhaTotal, QStringLiteral("2.03"));
        // 1.13 less 10 % is 1.017, rounded to 1.02. Were the second unit priced the same way, the
        // two would come to 2.04, one cent over the listed line.
        QCOMPARE(closePart(data, table, ticket, readLines(data, table).first(), 1), 102);
        QCOMPARE(partialChargeDocumentTotal(*m_sale), 102);

        const QList<LinhaPos> left = readLines(data, table);
        QCOMPARE(left.size(), 1);
        // What is left is a subtraction, 2.03 - 1.02, not a new calculation from the unit price.
        QCOMPARE(left.first().valorLinhaTotal, QStringLiteral("1.01"));
        const PosPartialCloseLine last = PosPartialCloseLine::fromLinha(left.first(), 1);
        // The line read from the server has a decimal point, the one made for the paper a comma.
        QCOMPARE(last.toLinhaPos().valorLinhaTotal, QStringLiteral("1,01")); // the paper's line
        QCOMPARE(closePart(data, table, ticket, left.first(), 1), 101);
        QCOMPARE(partialChargeDocumentTotal(*m_sale), 101);
        // With both units closed the table must have no article lines left; 1.02 + 1.01 gave back
        // the full 2.03.
        QVERIFY(readLines(data, table).isEmpty());
    }

    // A part's payment is stored with its method's word and amount, as a whole close's is: the
    // parts the payment page sends, or one part of the payment type when it sends none.
    void partialClosePaymentIsStoredWithItsMethod_data()
    {
        QTest::addColumn<QString>("paymentType");
        QTest::addColumn<QList<PosInvoicePaymentPart>>("parts");
        QTest::addColumn<QStringList>("stored"); // "type|method|cents"
        QTest::newRow("the page's cash part")
            << "N" << QList<PosInvoicePaymentPart>{{QStringLiteral("N"), QStringLiteral("Numerário"), QStringLiteral("1.13")}}
            << QStringList{"N|Numerário|113"};
        // The two amounts add up to the 1.13 of the close, and they must be stored as two rows in
        // the order they were sent.
        QTest::newRow("two parts")
            << "M"
            << QList<PosInvoicePaymentPart>{{QStringLiteral("M"), QStringLiteral("Multibanco"), QStringLiteral("1.00")},
                                            {QStringLiteral("N"), QStringLiteral("Numerário"), QStringLiteral("0.13")}}
            << QStringList{"M|Multibanco|100", "N|Numerário|13"};
        // With an empty list the back end has only the payment type to go by: "V" is stored with
        // the word Visa and the full 113 cents.
        QTest::newRow("no part: the payment type's") << "V" << QList<PosInvoicePaymentPart>{} << QStringList{"V|Visa|113"};
    }
    void partialClosePaymentIsStoredWithItsMethod()
    {
        QFETCH(QString, paymentType);
        QFETCH(QList<PosInvoicePaymentPart>, parts);
        QFETCH(QStringList, stored);
        const GlobalData data = m_sale->data();
        const QString table = QString::number(++m_table);
        QVERIFY(awaitTask(PosService::insertPOS(QStringLiteral("I"), data, table, QStringLiteral("00"), 2,
                                                QStringLiteral("BEB004"), QStringLiteral("1.0"), QStringLiteral("1.13")))
                    .ok());
        const QList<LinhaPos> lines = readLines(data, table);
        QCOMPARE(lines.size(), 1);
        const QString ticket = ClassicPosRepository::rows(
                                   awaitTask(PosService::getMesaLinhas(data, table)).value->value_or(QString()))
                                   .first()
                                   .value(QStringLiteral("Talao"));
        // One of two units is closed without a discount, so the amount is the plain unit price,
        // 1.13. Each row closes once on its own table, so the table number is enough to make the
        // identifier unique.
        const auto ack = awaitTask(PosService::partialClosePOS(
            QStringLiteral("1.13"), QStringLiteral("method-%1").arg(table), QString(), data, QStringLiteral("FS"),
            QString(), {PosPartialCloseLine::fromLinha(lines.first(), 1)}, table, QString(), QString(), QString(),
            paymentType, parts, QString(), QString(), QStringLiteral("A"), ticket));
        // The acknowledgement is checked for content as well as success, because the issued ticket
        // is read from it below.
        QVERIFY2(ack.ok() && ack.value->has_value(), ack.what().c_str());
        QVERIFY(awaitTask(PosCloseAttemptStore().confirm(data, ticket)).ok());
        QSqlQuery query(m_sale->sample->database());
        query.prepare(QStringLiteral("SELECT payment_type, method, amount_cents FROM ticket_payments WHERE ticket = ? ORDER BY id"));
        // Payments are looked up under the ticket the acknowledgement names as issued, not under
        // the one the table had.
        query.addBindValue((*ack.value)->issuedTicket);
        QVERIFY(query.exec());
        QStringList rows;
        while (query.next()) {
            // The three values are put in by a single arg() call, so a percent sign inside a
            // method's word couldn't be taken for a placeholder.
            rows << QStringLiteral("%1|%2|%3").arg(query.value(0).toString(), query.value(1).toString(), query.value(2).toString());
        }
        QCOMPARE(rows, stored);
    }

    // A discount of one cent is a discount: the payment page counts it as the paper does.
    void oneCentDiscountCounts()
    {
        const GlobalData data = m_sale->data();
        const QString table = QString::number(++m_table);
        const auto inserted = awaitTask(PosService::insertPOS(QStringLiteral("I"), data, table, QStringLiteral("00"), 1,
                                                              QStringLiteral("BEB004"), QStringLiteral("1.0"),
                                                              QStringLiteral("0.20"), QStringLiteral("5")));
        QVERIFY2(inserted.ok(), inserted.what().c_str());
        ClassicPaymentScreenArgs args;
        // No session, ticket or document type is set: the discount is worked out from the lines
        // and the total.
        args.lines = readLines(data, table);
        QCOMPARE(args.lines.size(), 1);
        // 0.20 less 5 % is exactly 0.19, the smallest discount that can be seen in cents.
        QCOMPARE(args.lines.first().valorLinhaTotal, QStringLiteral("0.19"));
        args.totalCents = 19;
        const ClassicPaymentState state(args, PosText::fromCode(QStringLiteral("pt")));
        // 20 - 19 = 1. A comparison that let one cent pass as a rounding difference would give 0
        // here.
        QCOMPARE(state.discountCents(), 1);
    }
};

// The .moc file has to be included below because the Q_OBJECT class is declared in a .cpp file;
// without it the class has no meta-object code to link against.
QTEST_MAIN(TestClassicPartialCloseCharge)
#include "tst_classic_partial_close_charge.moc"
