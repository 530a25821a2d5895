/*
 * Drives a date field inside a real Navigator page: text is typed or a date is picked in the
 * calendar dialog, and both the editor and the bound string are checked after it. The clock is
 * fixed before each test so that "today" is a known day, and the window is rebuilt each time.
 */
#include "controls/search_date_field.h"
#include "platform/seams.h"
#include "platform/ui/date_pick_dialog.h"
#include "platform/ui/navigator.h"

#include <QCalendarWidget>
#include <QDateTime>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>

#include <memory>

class TestSearchDateField : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QWidget> m_window;
    Navigator *m_navigator = nullptr;
    // The field writes through a pointer to this string, so the string must outlive the field.
    QString m_bound;
    QPointer<SearchDateField> m_field;

    // Searched anew on each call, since the dialog exists only after a click on the button; null
    // when there is none.
    DatePickDialog *dialog() const { return m_window->findChild<DatePickDialog *>(); }

private Q_SLOTS:
    void init()
    {
        // The clock counts in microseconds, hence the milliseconds times 1000. Noon keeps the day
        // well away from midnight.
        Clock::setForTesting([] { return qint64(QDateTime(QDate(2026, 3, 15), QTime(12, 0)).toMSecsSinceEpoch() * 1000); });
        m_window = std::make_unique<QWidget>();
        m_navigator = new Navigator(m_window.get());
        auto *page = new QWidget;
        m_field = new SearchDateField(&m_bound, QStringLiteral("Data início"), page);
        m_navigator->resetTo(page);
        m_window->resize(600, 500);
        m_window->show();
    }

    void cleanup()
    {
        // The window goes first and takes the field with it; only then is the bound string
        // cleared.
        m_window.reset();
        Clock::setForTesting(nullptr);
        m_bound.clear();
    }

    void theCalendarOpensOnTheFieldsDate_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("shown");
        QTest::newRow("a date") << "2024-02-29" << QDate(2024, 2, 29);
        // Only year-month-day text is read as a date, so this one opens on the fixed today, 15
        // March 2026.
        QTest::newRow("not a date: today") << "29/02/2024" << QDate(2026, 3, 15);
        QTest::newRow("empty: today") << "" << QDate(2026, 3, 15);
        QTest::newRow("before the range: its first day") << "1850-06-01" << QDate(1900, 1, 1);
    }

    void theCalendarOpensOnTheFieldsDate()
    {
        QFETCH(QString, typed);
        QFETCH(QDate, shown);
        QTest::keyClicks(m_field->editor(), typed);
        QCOMPARE(m_bound, typed); // typing writes through and starts nothing else
        QCOMPARE(m_field->pickButton()->toolTip(), QStringLiteral("Escolher Data início"));
        QTest::mouseClick(m_field->pickButton(), Qt::LeftButton);
        QTRY_VERIFY(dialog() && dialog()->isVisible());
        QCOMPARE(dialog()->calendar()->selectedDate(), shown);
        QCOMPARE(dialog()->calendar()->minimumDate(), QDate(1900, 1, 1));
        QCOMPARE(dialog()->calendar()->maximumDate(), QDate(2099, 12, 31));
        QTest::keyClick(dialog(), Qt::Key_Escape);
        // A closed dialog may be deleted or merely hidden; either counts as closed.
        QTRY_VERIFY(!dialog() || !dialog()->isVisible());
        QCOMPARE(m_field->editor()->text(), typed);
        QCOMPARE(m_bound, typed);
    }

    void aChosenDateIsWrittenAsIsoText()
    {
        QTest::mouseClick(m_field->pickButton(), Qt::LeftButton);
        QTRY_VERIFY(dialog() && dialog()->isVisible());
        dialog()->calendar()->setSelectedDate(QDate(2025, 1, 7));
        QTest::mouseClick(dialog()->findChild<QPushButton *>(QStringLiteral("datePickOk")), Qt::LeftButton);
        QTRY_COMPARE(m_field->editor()->text(), QStringLiteral("2025-01-07"));
        QCOMPARE(m_bound, QStringLiteral("2025-01-07"));
        // One route means that the dialog's own route is gone and only the page is left.
        QCOMPARE(m_navigator->routeCount(), 1);
    }
};

QTEST_MAIN(TestSearchDateField)
#include "tst_search_date_field.moc"
