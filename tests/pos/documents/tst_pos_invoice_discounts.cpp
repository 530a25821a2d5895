// The discounts a paper states: each line after its own discount, and the general one as the
// cashier typed it, a percentage or an amount, even when the amount is a whole percentage of
// the lines.
#include "pos/documents/pos_invoice_discounts.h"
#include "pos/models/pos_numbers.h"

#include <QTest>

namespace {

// A line as the back end states it: quantity × unit, its own discount, what it is charged
// and, under an amount, the general percentage that charge works out to.
LinhaPos discountedLine(const char *quantity, const char *unit, const char *own, qint64 chargedCents,
                        const char *general, const char *typedAmount)
{
    LinhaPos line;
    line.referencia = QStringLiteral("REF");
    line.quantidade = QString::fromLatin1(quantity);
    line.valor = QString::fromLatin1(unit);
    line.valorLinhaTotal = PosNumbers::formatCents(chargedCents);
    line.descontoLinha = QString::fromLatin1(own);
    line.descontoGeral = QString::fromLatin1(general);
    line.descontoGeralValor = QString::fromLatin1(typedAmount);
    line.desconto = PosNumbers::chargedDiscount(line.descontoLinha, line.descontoGeral);
    return line;
}

} // namespace

class TestPosInvoiceDiscounts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Wine 2 × 3,00 and cola 1 × 2,00, each 10 % of its own (7,20 after them).
    void theGeneralDiscountIsPrintedAsTyped_data()
    {
        QTest::addColumn<QList<LinhaPos>>("lines");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("general");
        QTest::addColumn<qint64>("charged");
        QTest::newRow("5 %") << QList<LinhaPos>{discountedLine("2", "3.00", "10", 513, "5", ""),
                                                 discountedLine("1", "2.00", "10", 171, "5", "")}
                             << QStringLiteral("5 %") << qint64(36) << qint64(684);
        QTest::newRow("0,50 €") << QList<LinhaPos>{discountedLine("2", "3.00", "10", 502, "7.037037037037037", "0.50"),
                                                    discountedLine("1", "2.00", "10", 168, "6.666666666666667", "0.50")}
                                << QStringLiteral("0,50 €") << qint64(50) << qint64(670);
        QTest::newRow("0,72 €, a whole 10 % of every line")
            << QList<LinhaPos>{discountedLine("2", "3.00", "10", 486, "10", "0.72"),
                               discountedLine("1", "2.00", "10", 162, "10", "0.72")}
            << QStringLiteral("0,72 €") << qint64(72) << qint64(648);
    }
    void theGeneralDiscountIsPrintedAsTyped()
    {
        QFETCH(QList<LinhaPos>, lines);
        QFETCH(QString, typed);
        QFETCH(qint64, general);
        QFETCH(qint64, charged);
        const PosInvoiceDiscounts discounts = PosInvoiceDiscounts::of(lines);
        QCOMPARE(discounts.generalTyped, typed);
        QCOMPARE(discounts.general, general);
        QCOMPARE(discounts.charged, charged);
        QCOMPARE(discounts.gross - discounts.charged, qint64(80) + general); // own 0,60 + 0,20, then the general
        QCOMPARE(discounts.lines.value(0).detail, QStringLiteral("-10% (-0,60)"));
        QCOMPARE(discounts.lines.value(1).detail, QStringLiteral("-10% (-0,20)"));
    }
};

QTEST_MAIN(TestPosInvoiceDiscounts)
#include "tst_pos_invoice_discounts.moc"
