// The agenda's calendar arithmetic and texts: grids, ranges, steps, titles, colours, start
// times and what a day cell shows.
#include "repair/agenda/agenda_calendar.h"
#include "repair/agenda/agenda_day_cell.h"

#include <QLabel>
#include <QTest>


namespace {
// Builds a row as the back end would send it. An end or colour left out is a null QString and its
// key is then missing from the row; an empty but not null text would still be stored.
Row appointment(const QString &start, const QString &end = QString(), const QString &colour = QString())
{
    Row row{{QStringLiteral("Nome"), QStringLiteral("Consulta")}, {QStringLiteral("Inicio"), start}};
    if (!end.isNull()) {
        row.insert(QStringLiteral("Fim"), end);
    }
    if (!colour.isNull()) {
        row.insert(QStringLiteral("Cor"), colour);
    }
    return row;
}
} // namespace

class TstAgendaCalendar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theMonthGridStartsOnTheMondayBeforeTheFirst()
    {
        // 1 March 2026 is a Sunday, so the grid goes back six days to Monday 23 February. Its 42
        // days are six full weeks, which ends it on 5 April.
        const QList<QDate> days = AgendaCalendar::monthGrid(QDate(2026, 3, 11));
        QCOMPARE(days.size(), 42);
        QCOMPARE(days.first(), QDate(2026, 2, 23));
        QCOMPARE(days.last(), QDate(2026, 4, 5));
        // A month that begins on a Monday starts its grid on the 1st.
        QCOMPARE(AgendaCalendar::monthGrid(QDate(2026, 6, 30)).first(), QDate(2026, 6, 1));
    }

    // The two dates serve twice: as the expected range and, in ISO form, as the texts handed to
    // the title.
    void rangesAndTitles_data()
    {
        QTest::addColumn<AgendaView>("view");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("title");
        // Wednesday 11 March 2026.
        QTest::newRow("month") << AgendaView::month << QDate(2026, 3, 1) << QDate(2026, 3, 31)
                               << QStringLiteral("março 2026");
        // Weeks run from Monday to Sunday, so Wednesday the 11th lies in 9 to 15 March.
        QTest::newRow("week") << AgendaView::week << QDate(2026, 3, 9) << QDate(2026, 3, 15)
                              << QStringLiteral("Semana de 9 de março de 2026");
        QTest::newRow("day") << AgendaView::day << QDate(2026, 3, 11) << QDate(2026, 3, 11)
                             << QStringLiteral("11 de março de 2026");
        // The list covers the same week as the week view, but its title shows the two ISO dates as
        // they were given.
        QTest::newRow("list") << AgendaView::agenda << QDate(2026, 3, 9) << QDate(2026, 3, 15)
                              << QStringLiteral("2026-03-09 – 2026-03-15");
    }

    void rangesAndTitles()
    {
        QFETCH(AgendaView, view);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, title);
        const QDate reference(2026, 3, 11);
        // The reference is fixed, so the outcome does not hang on the day the test is run.
        const auto [first, last] = AgendaCalendar::range(view, reference);
        QCOMPARE(first, from);
        QCOMPARE(last, to);
        QCOMPARE(AgendaCalendar::periodTitle(view, reference, from.toString(Qt::ISODate), to.toString(Qt::ISODate),
                                             QLocale(QStringLiteral("pt_PT"))),
                 title);
    }

    void theMonthTitleFollowsTheLanguage()
    {
        const QDate reference(2026, 3, 11);
        // The range texts are left empty: month and day titles come from the reference date alone.
        QCOMPARE(AgendaCalendar::periodTitle(AgendaView::month, reference, {}, {}, QLocale(QStringLiteral("en_GB"))),
                 QStringLiteral("March 2026"));
        // The day title stays Portuguese whatever the language.
        QCOMPARE(AgendaCalendar::periodTitle(AgendaView::day, QDate(2026, 12, 1), {}, {}, QLocale(QStringLiteral("en_GB"))),
                 QStringLiteral("1 de dezembro de 2026"));
    }

    void steps_data()
    {
        QTest::addColumn<AgendaView>("view");
        QTest::addColumn<QDate>("reference");
        QTest::addColumn<int>("step");
        QTest::addColumn<QDate>("expected");
        // A month step keeps the day but never leaves the target month.
        QTest::newRow("31 January + 1 month") << AgendaView::month << QDate(2026, 1, 31) << 1 << QDate(2026, 2, 28);
        // 2028 is a leap year, so the 31st is cut to the 29th where 2026 gives the 28th.
        QTest::newRow("leap year") << AgendaView::month << QDate(2028, 1, 31) << 1 << QDate(2028, 2, 29);
        // The cut applies going back as well: February has no 31st, so the step ends on the 28th
        // and does not spill into March.
        QTest::newRow("31 March - 1 month") << AgendaView::month << QDate(2026, 3, 31) << -1 << QDate(2026, 2, 28);
        QTest::newRow("month over the year") << AgendaView::month << QDate(2026, 12, 15) << 1 << QDate(2027, 1, 15);
        QTest::newRow("week") << AgendaView::week << QDate(2026, 3, 11) << -1 << QDate(2026, 3, 4);
        // The list steps by seven days like the week view, from the 11th to the 18th, and not by
        // one day.
        QTest::newRow("list moves by weeks") << AgendaView::agenda << QDate(2026, 3, 11) << 1 << QDate(2026, 3, 18);
        QTest::newRow("day") << AgendaView::day << QDate(2026, 2, 28) << 1 << QDate(2026, 3, 1);
        // A step of zero must hand the reference back unchanged.
        QTest::newRow("no step") << AgendaView::month << QDate(2026, 3, 11) << 0 << QDate(2026, 3, 11);
    }

    void steps()
    {
        QFETCH(AgendaView, view);
        QFETCH(QDate, reference);
        QFETCH(int, step);
        QFETCH(QDate, expected);
        QCOMPARE(AgendaCalendar::shifted(view, reference, step), expected);
    }

    void startTimes_data()
    {
        // An invalid QDateTime in the expected column stands for a text that must not be read at
        // all.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");
        QTest::newRow("date and time") << QStringLiteral("2026-03-11 09:30:00") << QDateTime(QDate(2026, 3, 11), QTime(9, 30));
        QTest::newRow("ISO with T") << QStringLiteral("2026-03-11T09:30:00") << QDateTime(QDate(2026, 3, 11), QTime(9, 30));
        // The fraction is kept: .250 becomes 250 milliseconds and is not dropped.
        QTest::newRow("milliseconds") << QStringLiteral("2026-03-11 09:30:00.250")
                                      << QDateTime(QDate(2026, 3, 11), QTime(9, 30, 0, 250));
        // A date without a time counts as midnight at the start of that day.
        QTest::newRow("date alone") << QStringLiteral("2026-03-11") << QDateTime(QDate(2026, 3, 11), QTime(0, 0));
        // A day-first date is refused, not guessed at, as day and month could be swapped
        // unnoticed.
        QTest::newRow("day first") << QStringLiteral("11-03-2026 09:30") << QDateTime();
        QTest::newRow("empty") << QString() << QDateTime();
    }

    void startTimes()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const std::optional<QDateTime> read = AgendaCalendar::readDateTime(text);
        // Compares "was read" with "should be read", so both kinds of row go through the same
        // line. The checks below then run only for readable texts.
        QCOMPARE(read.has_value(), expected.isValid());
        if (read) {
            QCOMPARE(*read, expected);
            QVERIFY(AgendaCalendar::onDay(appointment(text), expected.date()));
            // The day after is tried as well, since a check that accepted every day would pass the
            // line above.
            QVERIFY(!AgendaCalendar::onDay(appointment(text), expected.date().addDays(1)));
        }
    }

    void colours_data()
    {
        QTest::addColumn<QString>("colour");
        QTest::addColumn<QColor>("expected");
        // The fallback for each colour that is not six hex digits with at most one leading hash.
        // Its top byte, 0xFF, makes it fully opaque.
        const QColor teal = QColor::fromRgba(0xFF08758A);
        QTest::newRow("#ff8800") << QStringLiteral("#ff8800") << QColor(0xFF, 0x88, 0x00);
        QTest::newRow("FF8800") << QStringLiteral("FF8800") << QColor(0xFF, 0x88, 0x00);
        // QColor knows this name by itself, so the row shows that names are turned down before
        // QColor can read them.
        QTest::newRow("red") << QStringLiteral("red") << teal;
        QTest::newRow("five digits") << QStringLiteral("#ff880") << teal;
        // QColor would take eight digits as alpha first, here 0x80, and give a half-transparent
        // tile. The length is refused instead.
        QTest::newRow("eight digits") << QStringLiteral("#80ff8800") << teal;
        QTest::newRow("two hashes") << QStringLiteral("##ff8800") << teal;
        // Six characters long, but one is a sign, which a number parser may accept. Counting
        // characters is therefore not enough; each must be a hex digit.
        QTest::newRow("signed") << QStringLiteral("+ff880") << teal;
        // With a null colour the helper leaves the key out, so this is the row without any colour.
        QTest::newRow("absent") << QString() << teal;
    }

    void colours()
    {
        QFETCH(QString, colour);
        QFETCH(QColor, expected);
        const QColor got = AgendaCalendar::eventColor(appointment(QStringLiteral("2026-03-11 09:30:00"), {}, colour));
        QCOMPARE(got, expected);
        // Whatever the text, the tile must be opaque, the fallback included.
        QCOMPARE(got.alpha(), 255);
    }

    void tileTexts_data()
    {
        QTest::addColumn<Row>("row");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("start and end") << appointment(QStringLiteral("2026-03-11 09:30:00"), QStringLiteral("2026-03-11 10:15:00"))
                                       << QStringLiteral("Consulta") << QStringLiteral("09:30–10:15");
        QTest::newRow("no end") << appointment(QStringLiteral("2026-03-11 09:30:00")) << QStringLiteral("Consulta")
                                << QStringLiteral("09:30");
        // An end that cannot be read is treated like a missing one: the start stands alone,
        // without a dash.
        QTest::newRow("unreadable end") << appointment(QStringLiteral("2026-03-11 09:30:00"), QStringLiteral("logo"))
                                        << QStringLiteral("Consulta") << QStringLiteral("09:30");
        // Without a readable start no time is shown, even though the end could be read.
        QTest::newRow("unreadable start") << appointment(QStringLiteral("amanhã"), QStringLiteral("2026-03-11 10:15:00"))
                                          << QStringLiteral("Consulta") << QString();
        // Written out by hand because appointment() always puts a name in the row.
        QTest::newRow("no name") << Row{{QStringLiteral("Inicio"), QStringLiteral("2026-03-11 14:00:00")}}
                                 << QStringLiteral("Sem descrição") << QStringLiteral("14:00");
    }

    void tileTexts()
    {
        QFETCH(Row, row);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QCOMPARE(AgendaCalendar::tileTitle(row), title);
        QCOMPARE(AgendaCalendar::tileSubtitle(row), subtitle);
    }

    void cellsShowTheFirstAndCountTheRest_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("more");
        // The limits come from the code under test, so these rows also pin them: two in a month
        // cell, five in a week cell. With 5 appointments a month cell shows 2 and leaves +3.
        QTest::newRow("month, 5") << 5 << AgendaCalendar::monthCellLimit << 2 << QStringLiteral("+3");
        // Exactly at the limit nothing is left over, and the text is empty instead of "+0".
        QTest::newRow("month, 2") << 2 << AgendaCalendar::monthCellLimit << 2 << QString();
        QTest::newRow("week, 7") << 7 << AgendaCalendar::weekCellLimit << 5 << QStringLiteral("+2");
        QTest::newRow("week, 0") << 0 << AgendaCalendar::weekCellLimit << 0 << QString();
    }

    void cellsShowTheFirstAndCountTheRest()
    {
        QFETCH(int, count);
        QFETCH(int, limit);
        QFETCH(int, shown);
        QFETCH(QString, more);
        Rows rows;
        for (int i = 0; i < count; ++i) {
            // Each row gets its own number, so the comparison below shows that the first ones are
            // kept, in their order, and not just the right amount.
            rows.append(Row{{QStringLiteral("Agenda"), QString::number(i)}});
        }
        const AgendaCalendar::CellContent content = AgendaCalendar::cellContent(rows, limit);
        QCOMPARE(content.shown, rows.mid(0, shown));
        QCOMPARE(content.moreText(), more);
    }

    // A day of the month or week grid, as narrow as a column gets: the appointment's title is
    // drawn in whole rows within its room, never a row cut at its top or bottom.
    void aCellDrawsItsAppointmentInWholeRows_data()
    {
        // Only the width varies: the narrower the cell, the sooner the title has to be wrapped or
        // cut.
        QTest::addColumn<int>("width");
        QTest::newRow("a narrow column") << 110;
        QTest::newRow("a month column on a small screen") << 150;
        QTest::newRow("a wide column") << 400;
    }

    void aCellDrawsItsAppointmentInWholeRows()
    {
        QFETCH(int, width);
        const QString title = QStringLiteral("Carla Sousa — orçamento de impressora");
        Row event = appointment(QStringLiteral("2026-12-19 10:00:00"), QStringLiteral("2026-12-19 10:30:00"));
        event.insert(QStringLiteral("Nome"), title);
        // The cell is a real widget holding one appointment, as what is drawn depends on font and
        // layout and cannot be worked out from the row alone.
        AgendaDayCell cell(QDate(2026, 12, 19), {event}, AgendaCalendar::monthCellLimit, false);
        cell.setFixedWidth(width);
        cell.setMinimumHeight(96);
        cell.show();
        // The label gets its final size when the cell is laid out for showing, so its room is
        // measured only after this.
        QVERIFY(QTest::qWaitForWindowExposed(&cell));
        auto *label = cell.findChild<QLabel *>(QStringLiteral("agendaCellEvent"));
        QVERIFY(label);
        // The tooltip carries the full title, so a cut one can still be read there.
        QCOMPARE(label->toolTip(), title);
        const QRect room = label->contentsRect();
        const QStringList rows = AgendaDayCell::shownRows(label);
        QVERIFY(!rows.isEmpty());
        // The height rule: rows times line spacing must fit the label's room. With a spacing of 16
        // px, for example, three rows need 48 px.
        QVERIFY2(rows.size() * label->fontMetrics().lineSpacing() <= room.height(),
                 qPrintable(QStringLiteral("%1 rows in %2 px").arg(rows.size()).arg(room.height())));
        for (const QString &row : rows) {
            // The width rule, row by row, in the label's own font: a row that is too wide would be
            // cut at its side.
            QVERIFY2(label->fontMetrics().horizontalAdvance(row) <= room.width(), qPrintable(row));
        }
        // Whole when it fits, else its start and "…".
        const QString shown = rows.join(QLatin1Char(' '));
        if (shown.endsWith(QStringLiteral("…"))) {
            // For a shortened title the "…" is taken off and the first word left must begin the
            // real title. Where exactly it was cut is left open, as that depends on the font.
            QVERIFY(title.startsWith(shown.chopped(1).trimmed().section(QLatin1Char(' '), 0, 0)));
        } else {
            QCOMPARE(shown, title);
        }
        // Grabbing renders the label into a pixmap, so its painting code runs as well.
        QVERIFY(!label->grab().isNull());
    }

    void hourRowsTakeTheDaysAppointmentsByStartHour()
    {
        // Chosen around the edges of the hour: 09:30 and 09:59 belong to nine o'clock, 10:00 does
        // not, 09:00 is on the next day, and the last start cannot be read.
        const Rows rows{appointment(QStringLiteral("2026-03-11 09:30:00")), appointment(QStringLiteral("2026-03-12 09:00:00")),
                        appointment(QStringLiteral("2026-03-11 09:59:00")), appointment(QStringLiteral("2026-03-11 10:00:00")),
                        appointment(QStringLiteral("sem data"))};
        QCOMPARE(AgendaCalendar::eventsAt(rows, QDate(2026, 3, 11), 9), (Rows{rows.at(0), rows.at(2)}));
        // The whole day takes three: both of the nine o'clock row and the one at 10:00. The
        // unreadable start belongs to no day.
        QCOMPARE(AgendaCalendar::eventsOn(rows, QDate(2026, 3, 11)).size(), 3);
    }

    void theNextFreeSlotIsNeverPastNorTaken_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QDateTime>("expected");
        const QDate today(2026, 12, 16);
        // Opening is at 8:00, so 6:40 is moved up to it and not merely rounded to 7:00.
        QTest::newRow("today, before opening") << today << QDateTime(today, QTime(6, 40)) << QStringList()
                                               << QDateTime(today, QTime(8, 0));
        QTest::newRow("today, rounded up to the half hour")
            << today << QDateTime(today, QTime(11, 14)) << QStringList() << QDateTime(today, QTime(11, 30));
        // A time already on a half hour is itself offered; rounding up must not push it to 12:30.
        QTest::newRow("today, exactly on a half hour") << today << QDateTime(today, QTime(12, 0)) << QStringList()
                                                       << QDateTime(today, QTime(12, 0));
        // 9:05 rounds up to 9:30, which is taken. The 10:10 appointment falls within the half hour
        // from 10:00 and blocks that slot too, so 10:30 is the first one free.
        QTest::newRow("taken half hours are skipped")
            << today << QDateTime(today, QTime(9, 5))
            << QStringList{QStringLiteral("2026-12-16 09:30:00"), QStringLiteral("2026-12-16 10:10:00")}
            << QDateTime(today, QTime(10, 30));
        // 19:45 rounds up to 20:00, which is no longer offered, so the search goes on to 8:00 the
        // next day.
        QTest::newRow("after the last slot: the next morning")
            << today << QDateTime(today, QTime(19, 45)) << QStringList() << QDateTime(today.addDays(1), QTime(8, 0));
        // For a later day the present time plays no part: the search starts at 8:00, finds it
        // taken and gives 8:30.
        QTest::newRow("a later day starts at its opening")
            << today.addDays(2) << QDateTime(today, QTime(15, 0)) << QStringList{QStringLiteral("2026-12-18 08:00:00")}
            << QDateTime(today.addDays(2), QTime(8, 30));
        // The day asked for, 1 December, is already over, so the search starts from now on the
        // 16th: 16:20 becomes 16:30.
        QTest::newRow("a past day proposes from now") << QDate(2026, 12, 1) << QDateTime(today, QTime(16, 20))
                                                      << QStringList() << QDateTime(today, QTime(16, 30));
    }

    void theNextFreeSlotIsNeverPastNorTaken()
    {
        QFETCH(QDate, day);
        QFETCH(QDateTime, now);
        QFETCH(QStringList, taken);
        QFETCH(QDateTime, expected);
        Rows events;
        // Read through as_const so that the loop does not detach the list. The rows get no end
        // time, so a slot counts as taken from the start alone.
        for (const QString &start : std::as_const(taken)) {
            events.append(appointment(start));
        }
        // The present moment is passed in, so the test does not depend on the clock.
        QCOMPARE(AgendaCalendar::nextFreeSlot(day, now, events), expected);
    }
};

// In a build with Qt Widgets this main creates a QApplication, which the day cell needs as a
// widget.
QTEST_MAIN(TstAgendaCalendar)
#include "tst_agenda_calendar.moc"
