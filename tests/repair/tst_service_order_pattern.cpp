// The unlock-pattern square: reading a stored pattern, which dot a position marks, the
// pointer gestures and the disabled state.
#include "repair/order/service_order_pattern.h"

#include <QSignalSpy>
#include <QTest>

// Drives the pattern square from stored text to reported gestures and drawn pixels. The positions
// used put the nine dots in rows of three, with centres at 14, 47 and 80 both ways, so dot 1 is at
// (14, 14) and dot 6 at (80, 47). A gesture does not change the value by itself: the widget emits
// changed() with the new text, and its owner hands that back through setValue().
class TestServiceOrderPattern : public QObject
{
    Q_OBJECT

private slots:
    void points_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("read");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("plain") << "1-2-3-6-9" << "1-2-3-6-9";
        // Parts are dropped one by one, not the whole text: the second 3 is a repeat, x is no
        // number and 12 lies outside 1 to 9, which leaves 3-5.
        QTest::newRow("noise") << "3-3-x-12-5" << "3-5";
        // A part must be a bare digit: 0 is out of range, and a sign or a leading blank rules out
        // +4 and 7.
        QTest::newRow("zero, sign and blank") << "0-+4- 7-8" << "8";
        QTest::newRow("repeats and ten") << "2-2-x-10-4" << "2-4";
    }
    void points()
    {
        QFETCH(QString, value);
        QFETCH(QString, read);
        QCOMPARE(ServiceOrderPattern::joined(ServiceOrderPattern::points(value)), read);
    }

    void press_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QString>("reported"); // empty: nothing reported
        QTest::newRow("dot 6 appended") << "1-5-9" << QPoint(80, 47) << "1-5-9-6";
        QTest::newRow("dot 5 already taken") << "5" << QPoint(47, 47) << "";
        // (30, 30) is about 22.6 from dot 1 and 24 from dot 5, too far for either.
        QTest::newRow("between dots") << "" << QPoint(30, 30) << "";
        // Nine across and nine down make 12.7, which still counts as a hit.
        QTest::newRow("12.7 from dot 1") << "" << QPoint(23, 23) << "1";
        // The reported value is built from the cleaned points, so the stored noise goes with the
        // first new dot.
        QTest::newRow("noise dropped") << "2-2-x-10-4" << QPoint(80, 80) << "2-4-9";
        QTest::newRow("corner of the square") << "" << QPoint(99, 0) << "";
    }
    void press()
    {
        QFETCH(QString, value);
        QFETCH(QPoint, at);
        QFETCH(QString, reported);
        ServiceOrderPattern pattern;
        pattern.setValue(value);
        QSignalSpy changed(&pattern, &ServiceOrderPattern::changed);
        QTest::mousePress(&pattern, Qt::LeftButton, {}, at);
        QCOMPARE(changed.size(), reported.isEmpty() ? 0 : 1);
        if (!reported.isEmpty()) {
            QCOMPARE(changed.first().first().toString(), reported);
        }
        QCOMPARE(pattern.value(), value); // the owner sets the new value
    }

    void dragMarksEachDotOnce()
    {
        ServiceOrderPattern pattern;
        // The pattern acts as its own owner here. Without this, each move would start again from
        // the empty value and the dots would not add up.
        QObject::connect(&pattern, &ServiceOrderPattern::changed, &pattern, &ServiceOrderPattern::setValue);
        QTest::mousePress(&pattern, Qt::LeftButton, {}, QPoint(14, 14));
        // (30, 14) and (47, 30) lie between dots and mark nothing; the last position returns to
        // dot 2, which is already taken.
        for (const QPoint &at : {QPoint(30, 14), QPoint(47, 14), QPoint(47, 30), QPoint(47, 47), QPoint(47, 14)}) {
            // A move has no button of its own, so the held left button is passed separately; that
            // is what makes it a drag.
            QMouseEvent move(QEvent::MouseMove, at, pattern.mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&pattern, &move);
        }
        QCOMPARE(pattern.value(), QStringLiteral("1-2-5"));
        QCOMPARE(pattern.accessibleName(), QStringLiteral("Padrão de desbloqueio"));
        QCOMPARE(pattern.accessibleDescription(), QStringLiteral("1-2-5"));
    }

    void doubleClickClears()
    {
        ServiceOrderPattern pattern;
        pattern.setValue(QStringLiteral("1-2-3"));
        QSignalSpy changed(&pattern, &ServiceOrderPattern::changed);
        QTest::mouseDClick(&pattern, Qt::LeftButton, {}, QPoint(60, 60));
        QVERIFY(!changed.isEmpty());
        // Only the last report counts, because the simulated double click also sends ordinary
        // presses first.
        QCOMPARE(changed.last().first().toString(), QString());
    }

    void disabledIgnoresInputButStillDraws()
    {
        ServiceOrderPattern pattern;
        pattern.setValue(QStringLiteral("1-5"));
        pattern.setEnabled(false);
        QSignalSpy changed(&pattern, &ServiceOrderPattern::changed);
        // Dot 9 is free, so an enabled square would report 1-5-9 here; the move below goes over
        // dot 4, also free.
        QTest::mousePress(&pattern, Qt::LeftButton, {}, QPoint(80, 80));
        QMouseEvent move(QEvent::MouseMove, QPoint(14, 47), pattern.mapToGlobal(QPoint(14, 47)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&pattern, &move);
        QTest::mouseDClick(&pattern, Qt::LeftButton, {}, QPoint(60, 60));
        QCOMPARE(changed.size(), 0);

        // The pixels are read at widget positions, which match the picture at a device pixel ratio
        // of one.
        const QImage image = pattern.grab().toImage();
        QCOMPARE(image.pixelColor(47, 47), QColor(0xFF777777)); // dot 5 taken
        QCOMPARE(image.pixelColor(80, 80), QColor(0xFFC9C9C9)); // dot 9 free
        QCOMPARE(image.pixelColor(30, 30), QColor(0xFF666666)); // on the line from 1 to 5
    }

    void sameJoinedPatternIsNotRedrawn()
    {
        ServiceOrderPattern pattern;
        pattern.setValue(QStringLiteral("1-5"));
        pattern.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pattern));
        QTRY_VERIFY(pattern.drawings() >= 1);
        // Counted only after the window is up and has drawn, so the first drawing is not mistaken
        // for one caused by setValue().
        const int drawn = pattern.drawings();
        // The x and the second 1 are dropped, so this reads as 1-5 again. Running the pending
        // events would carry out a requested repaint, so an unchanged count shows there was none.
        pattern.setValue(QStringLiteral("1-5-x-1"));
        QCoreApplication::processEvents();
        QCOMPARE(pattern.drawings(), drawn);
        pattern.setValue(QStringLiteral("1-5-9"));
        QTRY_COMPARE(pattern.drawings(), drawn + 1);
    }
};

QTEST_MAIN(TestServiceOrderPattern)
#include "tst_service_order_pattern.moc"
