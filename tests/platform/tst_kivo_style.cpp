/*
 * Judges the look by rendering widgets to images and comparing gray levels, and the behaviour by
 * sending mouse clicks at chosen points. The style is applied to a page and reaches the widgets
 * placed on it. Brightness is checked against limits and differences, not exact colours, so a
 * palette may shift as long as the states stay apart.
 */
#include "platform/ui/kivo_style.h"
#include "platform/ui/toggle_switch.h"

#include <QHBoxLayout>
#include <QImage>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

// The shared look where it carries meaning: a switch shows and changes its state, and a
// chosen segment stays told apart from the others when its row is disabled.
class TestKivoStyle : public QObject
{
    Q_OBJECT

private:
    // grab() renders the widget even when it is not on screen. The result runs from 0 for black to
    // 255 for white. The point indexes image pixels, which equal widget coordinates at a device
    // pixel ratio of 1.
    static int grayAt(QWidget *widget, QPoint point) { return qGray(widget->grab().toImage().pixel(point)); }

private Q_SLOTS:
    void switchChangesFromAnywhereOnItsRow_data()
    {
        QTest::addColumn<bool>("onText");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("on its text") << true << true;
        QTest::newRow("on its track") << false << true;
        QTest::newRow("disabled") << false << false;
    }
    void switchChangesFromAnywhereOnItsRow()
    {
        QFETCH(bool, onText);
        QFETCH(bool, enabled);
        QWidget page;
        KivoStyle::apply(&page);
        auto *layout = new QHBoxLayout(&page);
        auto *toggle = new ToggleSwitch(&page);
        toggle->setText(QStringLiteral("Mostrar atualizações"));
        toggle->setEnabled(enabled);
        layout->addWidget(toggle);
        page.resize(420, 60);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QSignalSpy clicked(toggle, &QCheckBox::clicked);

        // The track sits at the right end, so half its width back from the right edge is its
        // centre: in a switch 400 wide with a track of 40, x is 380. The other point is near the
        // left edge, over the text.
        const QPoint at = onText ? QPoint(10, toggle->height() / 2)
                                 : QPoint(toggle->width() - ToggleSwitch::trackWidth / 2, toggle->height() / 2);
        QTest::mouseClick(toggle, Qt::LeftButton, {}, at);
        // The switch starts off, so one accepted click leaves it on. That lets enabled serve as
        // the expected state as well.
        QCOMPARE(toggle->isChecked(), enabled);
        QCOMPARE(clicked.size(), enabled ? 1 : 0);
    }

    // Off: a light track with the thumb at the left. On: a dark filled track.
    void switchDrawsItsState()
    {
        ToggleSwitch toggle;
        toggle.resize(200, 40);
        // Three pixels inside the left end of the track, at mid height. The same point is sampled
        // in all four states, so only the state can explain a difference.
        const QPoint trackStart(toggle.width() - ToggleSwitch::trackWidth + 3, toggle.height() / 2);
        QVERIFY(grayAt(&toggle, trackStart) > 180);
        toggle.setChecked(true);
        QVERIFY(grayAt(&toggle, trackStart) < 128);
        // Disabled keeps on and off apart.
        toggle.setEnabled(false);
        const int disabledOn = grayAt(&toggle, trackStart);
        toggle.setChecked(false);
        // The difference is signed: off must be the lighter one. With on at 150, off at 200 passes
        // and off at 180 does not.
        QVERIFY(grayAt(&toggle, trackStart) - disabledOn > 40);
    }

    void chosenSegmentStaysVisibleWhenDisabled_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::newRow("enabled row") << true;
        QTest::newRow("disabled row") << false;
    }
    void chosenSegmentStaysVisibleWhenDisabled()
    {
        QFETCH(bool, enabled);
        QWidget page;
        KivoStyle::apply(&page);
        auto *row = new QHBoxLayout(&page);
        row->setSpacing(0);
        QList<QPushButton *> segments;
        for (const char *text : {"OpenAI", "Google Speech", "QEV"}) {
            auto *segment = new QPushButton(QString::fromLatin1(text), &page);
            // This has to come before setChecked below, because a button that is not checkable
            // ignores it.
            segment->setCheckable(true);
            KivoStyle::setKind(segment, KivoStyle::Kind::segment);
            row->addWidget(segment);
            segments.append(segment);
        }
        KivoStyle::setSegmentEnd(segments.at(0), KivoStyle::SegmentEnd::first);
        KivoStyle::setSegmentEnd(segments.at(1), KivoStyle::SegmentEnd::middle);
        KivoStyle::setSegmentEnd(segments.at(2), KivoStyle::SegmentEnd::last);
        segments.at(2)->setChecked(true);
        // Disabling the page disables the segments through their parent, as a disabled row does in
        // use.
        page.setEnabled(enabled);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));

        // Above the text, inside the border.
        const auto fill = [](QPushButton *segment) { return grayAt(segment, QPoint(segment->width() / 2, 4)); };
        const int chosen = fill(segments.at(2));
        for (int i = 0; i < 2; ++i) {
            // Each unchosen segment must be lighter than the chosen one by more than 25 gray
            // levels, with the row enabled or disabled.
            QVERIFY2(fill(segments.at(i)) - chosen > 25,
                     qPrintable(QStringLiteral("segment %1: %2 against %3").arg(i).arg(fill(segments.at(i))).arg(chosen)));
        }
    }
};

QTEST_MAIN(TestKivoStyle)
#include "tst_kivo_style.moc"
