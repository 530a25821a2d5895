// The payment page's line summary as a model: consistent under the model tester while the ticket
// grows, shrinks and changes, and quiet when the same lines come again.
#include "model_tester.h"
#include "pos/models/pos_numbers.h"
#include "pos/sale/payment/classic_payment_summary_lines.h"

#include <QSignalSpy>
#include <QTest>

namespace {

LinhaPos summaryLine(const QString &description, const QString &quantity, const QString &total)
{
    LinhaPos line;
    line.descricao = description;
    line.quantidade = quantity;
    line.valorLinhaTotal = total;
    line.valor = total;
    return line;
}

} // namespace

class TestClassicPaymentSummaryLines : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowsFollowTheTicket()
    {
        ClassicPaymentSummaryLines model;
        attachModelTester(&model);
        const QList<LinhaPos> two{summaryLine(QStringLiteral("Café"), QStringLiteral("1"), QStringLiteral("0.80")),
                                   summaryLine(QStringLiteral("Água"), QStringLiteral("1"), QStringLiteral("1.20"))};
        model.setLines(two);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.index(0).data(ClassicPaymentSummaryLines::DescriptionRole).toString(), QStringLiteral("Café"));
        QCOMPARE(model.cells(1).at(1), QStringLiteral("Água"));

        // The same lines again change nothing a view would have to redraw.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        model.setLines(two);
        QCOMPARE(resets.count() + changes.count(), 0);

        QList<LinhaPos> three = two;
        three.append(summaryLine(QStringLiteral("Bolo"), QStringLiteral("1"), QStringLiteral("2.50")));
        three[0].desconto = QStringLiteral("10");
        three[0].valorLinhaTotal = QStringLiteral("0.72");
        model.setLines(three);
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.index(2).data(ClassicPaymentSummaryLines::DescriptionRole).toString(), QStringLiteral("Bolo"));
        // A changed line is shown changed: its discount and what it is charged now.
        QCOMPARE(model.index(0).data(ClassicPaymentSummaryLines::DiscountRole).toString(), QStringLiteral("10"));
        QCOMPARE(model.index(0).data(ClassicPaymentSummaryLines::ValueRole).toString(), PosNumbers::shownCents(72));

        model.setLines({});
        QCOMPARE(model.rowCount(), 0);
    }
};

QTEST_MAIN(TestClassicPaymentSummaryLines)
#include "tst_classic_payment_summary_lines.moc"
