// The date picker opens on the field's day: the highlighted cell is the day OK gives back,
// whichever day the user's locale starts its week on.
#include "platform/ui/date_pick_dialog.h"

#include "platform/ui/kivo_style.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLocale>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

// The first test compares the calendar's selected date with the cell its inner table highlights,
// under locales that start the week on different days. The second measures where the buttons lie
// against the calendar and its header.
class TstDatePickDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after each test and each data row. The property sits on the application object and
    // would otherwise carry one row's locale into the next; an invalid QVariant clears it.
    void cleanup() { qApp->setProperty(DatePickDialog::localeProperty, QVariant()); }

    void theFieldsDayIsTheOneHighlighted_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QDate>("day");
        QTest::newRow("week from Monday") << QLocale(QLocale::Portuguese, QLocale::Portugal) << QDate(2026, 12, 17);
        QTest::newRow("week from Sunday") << QLocale(QLocale::English, QLocale::UnitedStates) << QDate(2026, 12, 17);
        // 18 December 2026 is a Friday, the last day of a week that starts on Saturday: (5 - 6 +
        // 7) % 7 = 6.
        QTest::newRow("week from Saturday") << QLocale(QLocale::Arabic, QLocale::Egypt) << QDate(2026, 12, 18);
        QTest::newRow("a Sunday, week from Monday") << QLocale(QLocale::Portuguese, QLocale::Portugal) << QDate(2026, 3, 1);
    }

    void theFieldsDayIsTheOneHighlighted()
    {
        QFETCH(QLocale, locale);
        QFETCH(QDate, day);
        // Set before the dialog is made, so that its calendar is built with this locale.
        qApp->setProperty(DatePickDialog::localeProperty, locale);
        DatePickDialog dialog(day, QDate(2000, 1, 1), QDate(2100, 12, 31));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.calendar()->selectedDate(), day);
        auto *view = dialog.calendar()->findChild<QTableView *>();
        QVERIFY(view);
        // Read from the inner table and not from selectedDate(), which could be right while
        // another cell is highlighted.
        const QModelIndexList highlighted = view->selectionModel()->selectedIndexes();
        QCOMPARE(highlighted.size(), 1);
        QCOMPARE(highlighted.first().data().toInt(), day.day());
        // The cell's column is the day's place in the locale's week.
        const int column = (day.dayOfWeek() - int(locale.firstDayOfWeek()) + 7) % 7;
        // When week numbers are shown they take up the table's first column, and the days start at
        // column 1.
        const int firstColumn = dialog.calendar()->verticalHeaderFormat() == QCalendarWidget::NoVerticalHeader ? 0 : 1;
        // Thursday 17 December 2026 falls in column (4 - 1 + 7) % 7 = 3 when the week starts on
        // Monday, and in (4 - 7 + 7) % 7 = 4 when it starts on Sunday.
        QCOMPARE(highlighted.first().column() - firstColumn, column);
    }

    // Over a window with the application's sheet, the buttons sit below the month header: its
    // arrows and month stay whole and can be clicked.
    void theButtonsLeaveTheMonthHeaderClear()
    {
        QWidget window;
        window.resize(1000, 700);
        KivoStyle::apply(&window);
        window.show();
        DatePickDialog dialog(QDate(2026, 12, 17), QDate(2000, 1, 1), QDate(2100, 12, 31), &window);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The widgets sit at different depths, so their rectangles are brought into the dialog's
        // coordinates before they are compared.
        const auto within = [&dialog](const QWidget *widget) {
            return QRect(widget->mapTo(&dialog, QPoint()), widget->size());
        };
        // These object names are internal to QCalendarWidget and not part of its public interface,
        // so another Qt release may change them; the checks for null would then fail.
        auto *header = dialog.calendar()->findChild<QWidget *>(QStringLiteral("qt_calendar_navigationbar"));
        QVERIFY(header);
        const QRect headerRect = within(header);
        QVERIFY(dialog.rect().contains(headerRect));
        for (const char *name : {"qt_calendar_prevmonth", "qt_calendar_nextmonth", "qt_calendar_monthbutton"}) {
            auto *part = header->findChild<QToolButton *>(QLatin1String(name));
            QVERIFY2(part && part->isVisible(), name);
            QVERIFY2(headerRect.contains(within(part)), name);
        }
        for (const char *name : {"datePickOk", "datePickCancel"}) {
            auto *button = dialog.findChild<QPushButton *>(QLatin1String(name));
            QVERIFY2(button && button->isVisible(), name);
            const QRect buttonRect = within(button);
            QVERIFY2(dialog.rect().contains(buttonRect), name);
            // bottom() is the last row inside a QRect: a calendar 300 high at the top of the
            // dialog ends at 299, and a button directly below it starts at 300.
            QVERIFY2(buttonRect.top() >= within(dialog.calendar()).bottom(), name);
        }
    }
};

QTEST_MAIN(TstDatePickDialog)
#include "tst_date_pick_dialog.moc"
