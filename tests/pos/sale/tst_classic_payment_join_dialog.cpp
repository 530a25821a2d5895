// The "Juntar mesas" dialog as a finger meets it: one box per table, laid out beside the
// table's text rather than over it, and the whole row takes the tap.
#include "core/texts/pos_text.h"
#include "platform/data/row.h"
#include "pos/sale/payment/classic_payment_join_dialog.h"

#include "fake_plugins.h"
#include "pos_test_environment.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include <memory>

namespace {
// The keys are the ones the dialog reads: Mesa and Total make the row's text, Talao is what
// selection() gives back.
Row joinCandidate(const QString &table, const QString &ticket, const QString &total)
{
    return Row{{QStringLiteral("Mesa"), table}, {QStringLiteral("Talao"), ticket}, {QStringLiteral("Total"), total}};
}

// Tables whose amounts start with the digits the old layout hid under the box.
Rows joinCandidates()
{
    // The order matters: the tests address the rows by index and expect the texts in this
    // sequence.
    return {joinCandidate(QStringLiteral("0"), QStringLiteral("T-0"), QStringLiteral("2,90")),
            joinCandidate(QStringLiteral("3"), QStringLiteral("T-3"), QStringLiteral("5,60")),
            joinCandidate(QStringLiteral("14"), QStringLiteral("T-14"), QStringLiteral("44,40"))};
}

// Every check indicator the dialog draws: its check boxes and any checkable item of a list.
int joinIndicatorCount(const QDialog &dialog)
{
    int count = 0;
    for (const QCheckBox *box : dialog.findChildren<QCheckBox *>()) {
        // Hidden check boxes are left out, since they draw no indicator.
        count += box->isVisible() ? 1 : 0;
    }
    for (const QAbstractItemView *view : dialog.findChildren<QAbstractItemView *>()) {
        const QAbstractItemModel *model = view->model();
        // A view may have no model, so the pointer is tested before each row. Only column 0 of the
        // top-level rows is looked at.
        for (int row = 0; model && row < model->rowCount(); ++row) {
            count += model->flags(model->index(row, 0)).testFlag(Qt::ItemIsUserCheckable) ? 1 : 0;
        }
    }
    return count;
}

QList<QCheckBox *> joinRows(const QDialog &dialog)
{
    return dialog.findChildren<QCheckBox *>(QStringLiteral("payment-join-table"));
}

struct JoinGeometry
{
    // Both rectangles are in the check box's own coordinates, so they can be compared with its
    // rect() and used as click points.
    QRect indicator;
    QRect text;
};

// Where the box's style puts the indicator and the text: the same rectangles it paints in.
JoinGeometry joinGeometry(QCheckBox *box)
{
    QStyleOptionButton option;
    // initFrom copies the widget's rectangle, state and font metrics but not its text, which is
    // why the text is set by hand before the style is asked.
    option.initFrom(box);
    option.text = box->text();
    return {box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box),
            box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box)};
}
} // namespace

class TestClassicPaymentJoinDialog : public QObject
{
    Q_OBJECT

    FakePlugins m_fakes;
    // Owns the dialog of the running test. The reference open() returns is valid until the next
    // open() or cleanup().
    std::unique_ptr<ClassicPaymentJoinDialog> m_dialog;

    ClassicPaymentJoinDialog &open()
    {
        m_dialog = std::make_unique<ClassicPaymentJoinDialog>(joinCandidates(), PosText::of(nullptr));
        m_dialog->show();
        // Only warns, because QVERIFY returns without a value and cannot be used in a function
        // that returns a reference.
        if (!QTest::qWaitForWindowExposed(m_dialog.get())) {
            qWarning("the join dialog was not exposed");
        }
        return *m_dialog;
    }

private slots:
    void init() { resetSaleTestEnvironment(m_fakes, std::chrono::milliseconds(10)); }
    // Qt Test runs this after a failed test too, so no dialog outlives its test into the next
    // init().
    void cleanup() { m_dialog.reset(); }

    void oneIndicatorPerRowBesideTheText()
    {
        const ClassicPaymentJoinDialog &dialog = open();
        const QList<QCheckBox *> rows = joinRows(dialog);
        QCOMPARE(rows.size(), 3);
        // Counting over the whole dialog catches a second indicator, such as a checkable list item
        // drawn under a row's check box.
        QCOMPARE(joinIndicatorCount(dialog), 3);
        const QStringList shown{QStringLiteral("Mesa 0\n2,90"), QStringLiteral("Mesa 3\n5,60"),
                                QStringLiteral("Mesa 14\n44,40")};
        for (int i = 0; i < rows.size(); ++i) {
            QCheckBox *box = rows.at(i);
            QCOMPARE(box->text(), shown.at(i));
            const JoinGeometry geometry = joinGeometry(box);
            // The touch style's large indicator, not the small native one.
            QVERIFY2(geometry.indicator.width() >= 26, qPrintable(QString::number(geometry.indicator.width())));
            QVERIFY2(!geometry.indicator.intersects(geometry.text), qPrintable(box->text()));
            // With flags 0 the newline breaks the text, so this is the size of both lines, table
            // and amount, and the contents rectangle must hold them both.
            const QSize needed = box->fontMetrics().size(0, box->text());
            QVERIFY2(geometry.text.width() >= needed.width() && geometry.text.height() >= needed.height(),
                     qPrintable(box->text()));
            // An indicator reaching outside the widget would be cut off when painted.
            QVERIFY(box->rect().contains(geometry.indicator));
        }
    }

    void aTapAnywhereOnTheRowTicksIt_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("on the text") << "text";
        QTest::newRow("on the box") << "box";
        QTest::newRow("past the text") << "end";
    }

    // Runs the same sequence of taps for each place in the row: two ticks, then two unticks,
    // following the selection and the confirm button throughout.
    void aTapAnywhereOnTheRowTicksIt()
    {
        QFETCH(QString, where);
        ClassicPaymentJoinDialog &dialog = open();
        const QList<QCheckBox *> rows = joinRows(dialog);
        QCOMPARE(rows.size(), 3);
        auto *confirm = dialog.findChild<QPushButton *>(QStringLiteral("payment-join-confirm"));
        QVERIFY(!confirm->isEnabled());
        // Aims 2 pixels inside the text's left edge, at the middle of the indicator, or 3 pixels
        // from the row's right edge. The last point proves that the empty end of the row is live
        // too.
        auto tap = [&where](QCheckBox *box) {
            const JoinGeometry geometry = joinGeometry(box);
            const QPoint point = where == QLatin1String("text") ? QPoint(geometry.text.left() + 2, geometry.text.center().y())
                                 : where == QLatin1String("box") ? geometry.indicator.center()
                                                                 : QPoint(box->width() - 3, box->height() / 2);
            QTest::mouseClick(box, Qt::LeftButton, {}, point);
        };
        // The last row is tapped before the first so that the selection below shows tap order,
        // T-14 then T-0, and not row order.
        tap(rows.at(2));
        tap(rows.at(0));
        QVERIFY(rows.at(2)->isChecked());
        QVERIFY(rows.at(0)->isChecked());
        QVERIFY(!rows.at(1)->isChecked());
        QCOMPARE(dialog.selection(), (QStringList{QStringLiteral("T-14"), QStringLiteral("T-0")}));
        QVERIFY(confirm->isEnabled());
        // A second tap takes the ticket out and leaves the other one selected.
        tap(rows.at(2));
        QVERIFY(!rows.at(2)->isChecked());
        QCOMPARE(dialog.selection(), QStringList{QStringLiteral("T-0")});
        tap(rows.at(0));
        QVERIFY(dialog.selection().isEmpty());
        // Confirm follows the selection both ways: with nothing ticked it is disabled again.
        QVERIFY(!confirm->isEnabled());
    }
};

QTEST_MAIN(TestClassicPaymentJoinDialog)
#include "tst_classic_payment_join_dialog.moc"
