// A dialog that grew after it was placed is moved back onto the screen, as little as needed.
#include "platform/ui/dialog_room.h"

#include <QTest>

class TstDialogRoom : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aGrownDialogIsKeptInside_data()
    {
        QTest::addColumn<QRect>("wanted");
        QTest::addColumn<QRect>("kept");
        // A 1366×768 screen less a 40-px panel at its foot; 24 px are left for the frame.
        QTest::newRow("inside stays where it is") << QRect(200, 100, 580, 400) << QRect(200, 100, 580, 400);
        QTest::newRow("past the foot moves up") << QRect(393, 239, 580, 630) << QRect(393, 74, 580, 630);
        QTest::newRow("taller than the screen shrinks, top in sight")
            << QRect(393, 239, 580, 900) << QRect(393, 24, 580, 680);
        QTest::newRow("past the left edge moves right") << QRect(-50, 100, 580, 400) << QRect(24, 100, 580, 400);
        QTest::newRow("past the right edge moves left") << QRect(1000, 100, 580, 400) << QRect(762, 100, 580, 400);
    }

    void aGrownDialogIsKeptInside()
    {
        QFETCH(QRect, wanted);
        QFETCH(QRect, kept);
        QCOMPARE(DialogRoom::keptInside(wanted, QRect(0, 0, 1366, 728)), kept);
    }
};

QTEST_MAIN(TstDialogRoom)
#include "tst_dialog_room.moc"
