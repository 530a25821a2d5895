#include "controls/responsive_filter_row.h"

#include <QLabel>
#include <QTest>

class TestResponsiveFilterRow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void foldsIntoAColumnBelow760_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        QTest::newRow("wide window") << 1000 << true;
        QTest::newRow("exactly 760") << 760 << true;
        QTest::newRow("759") << 759 << false;
        QTest::newRow("phone width") << 400 << false;
    }

    void foldsIntoAColumnBelow760()
    {
        QFETCH(int, width);
        QFETCH(bool, wide);
        QWidget window;
        auto *row = new ResponsiveFilterRow(&window);
        QList<QLabel *> blocks;
        for (const char *text : {"Período", "Cliente", "Pesquisar"}) {
            auto *block = new QLabel(QString::fromUtf8(text));
            block->setMinimumHeight(30 + 10 * int(blocks.size()));
            row->addBlock(block, blocks.isEmpty() ? 0 : 1);
            blocks.append(block);
        }
        window.show();
        // From the other side of the threshold, so that the row has to change its mind.
        row->resize(wide ? 500 : 1000, 200);
        row->resize(width, 200);
        QTRY_COMPARE(row->isWide(), wide);
        QTRY_VERIFY(blocks.at(1)->geometry().isValid());
        if (wide) {
            // Side by side, tops aligned.
            QTRY_VERIFY(blocks.at(0)->geometry().right() < blocks.at(1)->geometry().left());
            QCOMPARE(blocks.at(1)->geometry().top(), blocks.at(0)->geometry().top());
            QCOMPARE(blocks.at(2)->geometry().top(), blocks.at(0)->geometry().top());
        } else {
            // One under the other, each as wide as the row.
            QTRY_VERIFY(blocks.at(0)->geometry().bottom() < blocks.at(1)->geometry().top());
            QVERIFY(blocks.at(1)->geometry().bottom() < blocks.at(2)->geometry().top());
            for (const QLabel *block : std::as_const(blocks)) {
                QCOMPARE(block->width(), row->width());
            }
        }
        // Folded or not, it never asks for more than its widest block.
        QVERIFY(row->minimumSizeHint().width() < 400);
    }
};

QTEST_MAIN(TestResponsiveFilterRow)
#include "tst_responsive_filter_row.moc"
