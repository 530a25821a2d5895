// The date picker opens on the field's day: the highlighted cell is the day OK gives back,
// whichever day the user's locale starts its week on.
#include "platform/ui/date_pick_dialog.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLocale>
#include <QTableView>
#include <QTest>

class TstDatePickDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { qApp->setProperty(DatePickDialog::localeProperty, QVariant()); }

    void theFieldsDayIsTheOneHighlighted_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QDate>("day");
        QTest::newRow("week from Monday") << QLocale(QLocale::Portuguese, QLocale::Portugal) << QDate(2026, 12, 17);
        QTest::newRow("week from Sunday") << QLocale(QLocale::English, QLocale::UnitedStates) << QDate(2026, 12, 17);
        QTest::newRow("week from Saturday") << QLocale(QLocale::Arabic, QLocale::Egypt) << QDate(2026, 12, 18);
        QTest::newRow("a Sunday, week from Monday") << QLocale(QLocale::Portuguese, QLocale::Portugal) << QDate(2026, 3, 1);
    }

    void theFieldsDayIsTheOneHighlighted()
    {
        QFETCH(QLocale, locale);
        QFETCH(QDate, day);
        qApp->setProperty(DatePickDialog::localeProperty, locale);
        DatePickDialog dialog(day, QDate(2000, 1, 1), QDate(2100, 12, 31));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.calendar()->selectedDate(), day);
        auto *view = dialog.calendar()->findChild<QTableView *>();
        QVERIFY(view);
        const QModelIndexList highlighted = view->selectionModel()->selectedIndexes();
        QCOMPARE(highlighted.size(), 1);
        QCOMPARE(highlighted.first().data().toInt(), day.day());
        // The cell's column is the day's place in the locale's week.
        const int column = (day.dayOfWeek() - int(locale.firstDayOfWeek()) + 7) % 7;
        const int firstColumn = dialog.calendar()->verticalHeaderFormat() == QCalendarWidget::NoVerticalHeader ? 0 : 1;
        QCOMPARE(highlighted.first().column() - firstColumn, column);
    }
};

QTEST_MAIN(TstDatePickDialog)
#include "tst_date_pick_dialog.moc"
