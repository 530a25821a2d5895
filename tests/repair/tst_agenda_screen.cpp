// The agenda page and its editor against the sample back end in-process, on a fixed day
// (Wednesday 11 March 2026): what it sends, the views, refused ranges, stale and late replies,
// and bookings that reach the sample database.
#include "agenda_screen_fixture.h"

#include <QTest>

using namespace AgendaScreenTest;

// The tests drive the real page with clicks and keys and then look at three places: the requests
// the back end recorded, the page's state and widgets, and the sample database. Loads are
// asynchronous, so after each click that starts one a test waits until loading() is false before
// it reads the outcome.
class TstAgendaScreen : public AgendaScreenFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    void init() { setUpFixture(); }
    void cleanup() { tearDownFixture(); }

    void opensTodayInTheDayView()
    {
        // Forgets what was requested up to here, so that the list collected below holds only what
        // opening the page sends.
        m_backend->clearRequests();
        AgendaScreen *page = open();
        QStringList actions;
        for (const FakeBackend::Request &request : m_backend->requests()) {
            // Requests that are not the agenda's own are passed over. The order of the rest
            // matters: the look-ups are asked for before the appointments.
            if (request.field(QStringLiteral("Action")).startsWith(QLatin1String("Agenda."))) {
                actions.append(request.field(QStringLiteral("Action")));
            }
        }
        QCOMPARE(actions, (QStringList{QStringLiteral("Agenda.Lookup"), QStringLiteral("Agenda.Query")}));
        // The blank search is left out.
        const QList<std::pair<QString, QString>> expected{
            {QStringLiteral("Data_Inicio"), QStringLiteral("2026-03-11")}, {QStringLiteral("Data_Fim"), QStringLiteral("2026-03-11")},
            {QStringLiteral("Estado"), QStringLiteral("%")},               {QStringLiteral("Posicao"), QStringLiteral("%")},
            {QStringLiteral("Atendente"), QStringLiteral("%")}};
        QCOMPARE(agendaSentFields(m_backend->requestsFor(QStringLiteral("Agenda.Query")).first()), expected);

        QCOMPARE(part<PageBar>(page, QString())->title(), QStringLiteral("Agenda · Restaurante Demonstração"));
        QCOMPARE(part<QLabel>(page, QStringLiteral("agendaPeriodTitle"))->text(), QStringLiteral("11 de março de 2026"));
        QVERIFY(part(page, QStringLiteral("agendaChipDia"))->isChecked());
        auto *day = part<AgendaDayView>(page, QStringLiteral("agendaDayView"));
        QVERIFY(day->isVisible());
        // Both sample appointments of the day start at 09:30. The one with an end shows a range,
        // the one without shows its start alone.
        QCOMPARE(subtitles(day->hourRow(9)), (QStringList{QStringLiteral("09:30–10:15"), QStringLiteral("09:30")}));
        QVERIFY(subtitles(day->hourRow(10)).isEmpty());
        // The filters list the look-ups after "<Todos>".
        auto *states = part<QComboBox>(page, QStringLiteral("agendaFilterState"));
        QCOMPARE(states->itemText(0), QStringLiteral("<Todos>"));
        QCOMPARE(states->itemText(1), QStringLiteral("Marcada"));
        QCOMPARE(states->count(), 5);
    }

    void monthAndWeekCellsShowTheFirstAndCountTheRest()
    {
        // The time is built from the counter: "1%1:00:00" gives 10:00 to 14:00 for i from 0 to 4,
        // so the names run in the order of the hours. The seven of the next loop go from 10:00 to
        // 16:00.
        for (int i = 0; i < 5; ++i) {
            addAppointment(QStringLiteral("Dia 18 n.º %1").arg(i + 1), QStringLiteral("2026-03-18 1%1:00:00").arg(i));
        }
        for (int i = 0; i < 7; ++i) {
            addAppointment(QStringLiteral("Dia 19 n.º %1").arg(i + 1), QStringLiteral("2026-03-19 1%1:00:00").arg(i));
        }
        AgendaScreen *page = open();
        QTest::mouseClick(part(page, QStringLiteral("agendaChipMês")), Qt::LeftButton);
        QTRY_VERIFY(!page->state()->loading());
        // Opening the page has already sent one query, for the day view, so the month's is the
        // last one.
        const QList<std::pair<QString, QString>> month = agendaSentFields(m_backend->requestsFor(QStringLiteral("Agenda.Query")).last());
        // Only the first two fields, the range, are of interest. The query covers 1 to 31 March
        // although the grid also shows days of the neighbouring months.
        QCOMPARE(month.mid(0, 2), (QList<std::pair<QString, QString>>{{QStringLiteral("Data_Inicio"), QStringLiteral("2026-03-01")},
                                                                      {QStringLiteral("Data_Fim"), QStringLiteral("2026-03-31")}}));
        const QList<AgendaDayCell *> cells = page->findChild<AgendaGridView *>()->cells();
        // Six weeks of seven days.
        QCOMPARE(cells.size(), 42);
        // Each column is headed by its weekday, Monday first, over its days.
        QStringList weekdays;
        const QList<QLabel *> headings =
            page->findChild<AgendaGridView *>()->findChildren<QLabel *>(QStringLiteral("agendaWeekday"));
        // The headings are checked for being visible as well as for their number and text, since a
        // hidden label would still be found by findChildren.
        for (QLabel *heading : headings) {
            QVERIFY(heading->isVisible());
            weekdays.append(heading->text());
        }
        QCOMPARE(weekdays.size(), 7);
        // In the words of the month's title above.
        QCOMPARE(weekdays.first(), AgendaCalendar::dateLocale().dayName(Qt::Monday, QLocale::ShortFormat));
        QCOMPARE(weekdays.last(), AgendaCalendar::dateLocale().dayName(Qt::Sunday, QLocale::ShortFormat));
        // The headings have to stand above the first row of cells, and the third heading over the
        // third column. One pixel of difference between the centres is allowed for rounding.
        QVERIFY(headings.first()->geometry().bottom() < cells.first()->geometry().top());
        QVERIFY(qAbs(headings.at(2)->geometry().center().x() - cells.at(2)->geometry().center().x()) <= 1);
        // 1 March 2026 is a Sunday, so a grid that begins on Monday has to start six days earlier,
        // on 23 February.
        QCOMPARE(cells.first()->day(), QDate(2026, 2, 23));
        // A month cell shows two names and counts the others: five appointments make two names and
        // "+3". The day checked next has exactly two and so gets no counter.
        QCOMPARE(cellTexts(cellOf(page, QDate(2026, 3, 18))),
                 (QStringList{QStringLiteral("Dia 18 n.º 1"), QStringLiteral("Dia 18 n.º 2"), QStringLiteral("+3")}));
        QCOMPARE(cellTexts(cellOf(page, QDate(2026, 3, 11))), (QStringList{QStringLiteral("Revisão"), QStringLiteral("Sem fim")}));

        // A tap on a day opens it in the day view; from there, its week.
        QTest::mouseClick(cellOf(page, QDate(2026, 3, 19)), Qt::LeftButton, {}, QPoint(5, 90));
        QTRY_VERIFY(!page->state()->loading());
        // Besides loading the 19th, the tap must also change the view, and the week opened below
        // is then the one around that day.
        QCOMPARE(page->state()->view(), AgendaView::day);
        QCOMPARE(part<QLabel>(page, QStringLiteral("agendaPeriodTitle"))->text(), QStringLiteral("19 de março de 2026"));
        QTest::mouseClick(part(page, QStringLiteral("agendaChipSemana")), Qt::LeftButton);
        QTRY_VERIFY(!page->state()->loading());
        // The week is named after its Monday: the 19th is a Thursday, so the title says the 16th.
        QCOMPARE(part<QLabel>(page, QStringLiteral("agendaPeriodTitle"))->text(), QStringLiteral("Semana de 16 de março de 2026"));
        QCOMPARE(page->findChild<AgendaGridView *>()->cells().size(), 7);
        const QStringList week = cellTexts(cellOf(page, QDate(2026, 3, 19)));
        // A week cell has room for five names. The seven appointments of the 19th give five names
        // and "+2", six texts in all.
        QCOMPARE(week.size(), 6);
        QCOMPARE(week.last(), QStringLiteral("+2"));
        // Exactly five fit without a counter, which is the edge of that limit.
        QCOMPARE(cellTexts(cellOf(page, QDate(2026, 3, 18))).size(), 5);
    }

    // An English company sets the till's language to English; the agenda keeps its own, that of
    // its captions: the month's name, the week's title, an appointment without a name and the
    // empty list are Portuguese.
    void anEnglishTillLeavesTheAgendaPortuguese()
    {
        // Set before the page is opened, so everything the page builds and formats is made while
        // the till's language is English.
        PosLocaleController::useConfiguredCode(QStringLiteral("en-GB"));
        // The empty name is there for the week view below, where the cell has to show "Sem
        // descrição" in its place.
        addAppointment(QStringLiteral(""), QStringLiteral("2026-03-11 15:00:00"));
        AgendaScreen *page = open();
        QTest::mouseClick(part(page, QStringLiteral("agendaChipMês")), Qt::LeftButton);
        QTRY_VERIFY(!page->state()->loading());
        QCOMPARE(part<QLabel>(page, QStringLiteral("agendaPeriodTitle"))->text(), QStringLiteral("março 2026"));
        QTest::mouseClick(part(page, QStringLiteral("agendaChipSemana")), Qt::LeftButton);
        QTRY_VERIFY(!page->state()->loading());
        QCOMPARE(part<QLabel>(page, QStringLiteral("agendaPeriodTitle"))->text(),
                 QStringLiteral("Semana de 9 de março de 2026"));
        // The cell's texts are joined into the failure message, as a failing contains() alone
        // would not show what the cell said instead.
        QVERIFY2(cellTexts(cellOf(page, QDate(2026, 3, 11))).contains(QStringLiteral("Sem descrição")),
                 qPrintable(cellTexts(cellOf(page, QDate(2026, 3, 11))).join(u'|')));
        QTest::mouseClick(part(page, QStringLiteral("agendaChipAgenda")), Qt::LeftButton);
        QTRY_VERIFY(!page->state()->loading());
        // No appointment is added in May, so the search comes back empty and the list has to show
        // its empty text.
        setText(part<QLineEdit>(page, QStringLiteral("agendaFrom")), QStringLiteral("2026-05-01"));
        setText(part<QLineEdit>(page, QStringLiteral("agendaTo")), QStringLiteral("2026-05-02"));
        QTest::mouseClick(part(page, QStringLiteral("agendaSearchButton")), Qt::LeftButton);
        QTRY_VERIFY(!page->state()->loading());
        QCOMPARE(part<QLabel>(page, QStringLiteral("agendaListEmpty"))->text(),
                 QStringLiteral("Sem eventos neste período."));
    }

    void appointmentsAtOneHourStayReadable()
    {
        // Together with the two sample appointments at 09:30 these make four in the row of 9
        // o'clock, one at the full hour and one at 09:45, so the row has to hold different times
        // within the same hour.
        addAppointment(QStringLiteral("Terceira"), QStringLiteral("2026-03-11 09:00:00"));
        addAppointment(QStringLiteral("Quarta"), QStringLiteral("2026-03-11 09:45:00"));
        AgendaScreen *page = open();
        auto *day = part<AgendaDayView>(page, QStringLiteral("agendaDayView"));
        QCoreApplication::processEvents();
        const QList<AgendaEventTile *> tiles = day->hourRow(9)->findChildren<AgendaEventTile *>();
        QCOMPARE(tiles.size(), 4);
        for (int i = 0; i < tiles.size(); ++i) {
            // minimumSizeHint is the least height the tile itself asks for; below that its text
            // would be cut. The check is retried because the layout may need further events to
            // reach its final size.
            QTRY_VERIFY(tiles[i]->height() >= tiles[i]->minimumSizeHint().height());
            // Starting at i + 1 compares each pair once and keeps a tile from being compared with
            // itself, which would always intersect.
            for (int j = i + 1; j < tiles.size(); ++j) {
                QVERIFY(!tiles[i]->geometry().intersects(tiles[j]->geometry()));
            }
        }
        // The room has to come from a taller row and not from smaller tiles. The row of 10 o'clock
        // is empty and shows the usual height.
        QVERIFY(day->hourRow(9)->height() > day->hourRow(10)->height());
    }

    void switchingViewsKeepsTheChosenDay()
    {
        AgendaScreen *page = open();
        // A Thursday, neither a Monday nor the 1st: the days each view's range starts on.
        QTest::mouseClick(part(page, QStringLiteral("agendaChipSemana")), Qt::LeftButton);
        QTRY_VERIFY(!page->state()->loading());
        // Goes to the day through the state, with no tap on a cell, while the week view is open.
        // Afterwards the reference must be the 19th itself and not the Monday of its week.
        TaskRunner::run(page->state(), page->state()->openDay(QDate(2026, 3, 19)));
        QTRY_VERIFY(!page->state()->loading());
        QCOMPARE(page->state()->reference(), QDate(2026, 3, 19));
        // Each chip is pressed from a different view than the one before it, and each step waits
        // for its load and checks the day again, so a view that swaps the day for the start of its
        // range is caught at once. The round ends in the day view, whose title names the day.
        for (const QString &chip : {QStringLiteral("agendaChipSemana"), QStringLiteral("agendaChipDia"),
                                    QStringLiteral("agendaChipMês"), QStringLiteral("agendaChipAgenda"),
                                    QStringLiteral("agendaChipDia")}) {
            QTest::mouseClick(part(page, chip), Qt::LeftButton);
            QTRY_VERIFY(!page->state()->loading());
            QCOMPARE(page->state()->reference(), QDate(2026, 3, 19));
        }
        QCOMPARE(part<QLabel>(page, QStringLiteral("agendaPeriodTitle"))->text(), QStringLiteral("19 de março de 2026"));
    }

    void aBadRangeSendsNothingAndKeepsTheRows_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        // Each of these is refused for another reason: both dates are good but in the wrong order,
        // the month 13 does not exist, and the end is missing.
        QTest::newRow("reversed") << QStringLiteral("2026-03-10") << QStringLiteral("2026-03-09");
        QTest::newRow("unreadable") << QStringLiteral("2026-13-01") << QStringLiteral("2026-03-11");
        QTest::newRow("empty end") << QStringLiteral("2026-03-10") << QString();
    }

    void aBadRangeSendsNothingAndKeepsTheRows()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        AgendaScreen *page = open();
        // The number of queries after opening is the base line: it must stay the same through the
        // refused search and rise by one with the good one.
        const int queries = sent(QStringLiteral("Agenda.Query"));
        setText(part<QLineEdit>(page, QStringLiteral("agendaFrom")), from);
        setText(part<QLineEdit>(page, QStringLiteral("agendaTo")), to);
        QTest::mouseClick(part(page, QStringLiteral("agendaSearchButton")), Qt::LeftButton);
        // The sentence is read right after the click, with no waiting, since the range is refused
        // on the page without asking the back end.
        QCOMPARE(part<QLabel>(page, QStringLiteral("agendaError"))->text(), QStringLiteral("Indique um intervalo de datas válido."));
        QVERIFY(part<QLabel>(page, QStringLiteral("agendaError"))->isVisible());
        // Lets queued work run first, so that a query sent by mistake would be counted in the next
        // line.
        QCoreApplication::processEvents();
        QCOMPARE(sent(QStringLiteral("Agenda.Query")), queries);
        // The two rows of the opening load are still there: a refused range must not empty the
        // view.
        QCOMPARE(page->state()->events().size(), 2);
        QVERIFY(!page->state()->loading());

        // A good range afterwards loads and clears the error.
        setText(part<QLineEdit>(page, QStringLiteral("agendaFrom")), QStringLiteral("2026-03-11"));
        setText(part<QLineEdit>(page, QStringLiteral("agendaTo")), QStringLiteral("2026-03-11"));
        QTest::mouseClick(part(page, QStringLiteral("agendaSearchButton")), Qt::LeftButton);
        QTRY_COMPARE(sent(QStringLiteral("Agenda.Query")), queries + 1);
        QTRY_VERIFY(!page->state()->loading());
        // The count above proves that the good range was sent; this proves that the old error does
        // not stay beside the new rows.
        QVERIFY(!page->state()->error().has_value());
    }

    void ofTwoQuickStepsOnlyTheSecondApplies()
    {
        // The two days have one appointment each with different names, so the name on the page
        // tells which of the two replies was applied.
        addAppointment(QStringLiteral("Dia 12"), QStringLiteral("2026-03-12 10:00:00"));
        addAppointment(QStringLiteral("Dia 13"), QStringLiteral("2026-03-13 10:00:00"));
        AgendaScreen *page = open();
        SampleBackend &backend = sample();
        // Holds the first query after this point and no other: std::exchange hands back true once
        // and leaves false behind. The handler is put in after the page has opened, so the opening
        // query is not the one that is held.
        bool holdNext = true;
        m_backend->on(QStringLiteral("JQ"), QStringLiteral("Agenda.Query"),
                      [&backend, &holdNext](const FakeBackend::Request &request) {
                          SoapReply reply = backend.handle(request);
                          reply.hold = std::exchange(holdNext, false);
                          return reply;
                      });
        QTest::mouseClick(part<QToolButton>(page, QStringLiteral("agendaNext")), Qt::LeftButton);
        // The second step is taken only when the first query is known to be waiting at the back
        // end. Otherwise the two could arrive in either order and the test would not show an
        // overtaken reply.
        QTRY_COMPARE(m_backend->heldCount(), 1);
        QTest::mouseClick(part<QToolButton>(page, QStringLiteral("agendaNext")), Qt::LeftButton);
        // Loading ends with the second reply although the first is still outstanding.
        QTRY_VERIFY(!page->state()->loading());
        QCOMPARE(page->state()->events().size(), 1);
        QCOMPARE(page->state()->events().first().value(QStringLiteral("Nome")), QStringLiteral("Dia 13"));
        // Opened on the 11th, two steps lead to the 13th: the second counts from the 12th even
        // though that day was not loaded yet.
        QCOMPARE(part<QLabel>(page, QStringLiteral("agendaPeriodTitle"))->text(), QStringLiteral("13 de março de 2026"));

        // Both spies start after the second load is done, so they see only what the late reply
        // causes.
        QSignalSpy changes(page->state(), &AgendaScreenState::changed);
        QSignalSpy finished(m_client.get(), &QNetworkAccessManager::finished);
        // The queries are numbered from the opening: 0 is the 11th, 1 the held 12th and 2 the
        // 13th. The answer released here is therefore the one for the 12th.
        m_backend->releaseHeld(backend.handle(m_backend->requestsFor(QStringLiteral("Agenda.Query")).at(1)));
        // Makes sure that the late reply has really reached the client. Without this, no change
        // could simply mean that it had not arrived yet.
        QVERIFY(finished.wait());
        QCoreApplication::processEvents();
        // The overtaken reply must be dropped silently: not even a change signal with the same
        // rows is wanted.
        QCOMPARE(changes.size(), 0);
        QCOMPARE(page->state()->events().first().value(QStringLiteral("Nome")), QStringLiteral("Dia 13"));
    }

    void closingDropsALateReply()
    {
        // The state alone, so what a late reply would do stays visible after the close.
        AgendaScreenState state(m_service.get(), officeSampleSession(m_client.get(), m_backend->url()));
        SampleBackend &backend = sample();
        // Captured by reference, so the test can switch holding on and off while the handler stays
        // in place. Unlike a switch that works once, it holds each query as long as it is true.
        bool hold = true;
        m_backend->on(QStringLiteral("JQ"), QStringLiteral("Agenda.Query"),
                      [&backend, &hold](const FakeBackend::Request &request) {
                          SoapReply reply = backend.handle(request);
                          reply.hold = hold;
                          return reply;
                      });
        TaskRunner::run(&state, state.load());
        // The state is closed only when its query is waiting at the back end, so that a reply is
        // sure to come in after the close.
        QTRY_COMPARE(m_backend->heldCount(), 1);
        state.close();
        // Created after close(), so a signal sent by closing itself would not be counted; the
        // count below is about the late reply alone.
        QSignalSpy changes(&state, &AgendaScreenState::changed);
        QSignalSpy finished(m_client.get(), &QNetworkAccessManager::finished);
        m_backend->releaseHeld(backend.handle(m_backend->requestsFor(QStringLiteral("Agenda.Query")).first()));
        QVERIFY(finished.wait());
        QCoreApplication::processEvents();
        QCOMPARE(changes.size(), 0);
        // The rows of the late reply must not be stored either, which a missing signal alone would
        // not prove.
        QVERIFY(state.events().isEmpty());

        // And a page popped while its read is held goes away without touching anything.
        hold = false;
        // The page has to open with holding off, since its opening load would otherwise wait for a
        // reply that nobody releases. Holding goes on again just before the step whose reply is to
        // come late.
        AgendaScreen *page = open();
        hold = true;
        // A QPointer becomes null when its object is destroyed, so the test can see the page go
        // without touching a deleted widget.
        QPointer<AgendaScreen> guard(page);
        QTest::mouseClick(part<QToolButton>(page, QStringLiteral("agendaNext")), Qt::LeftButton);
        // The reply held for the first part has been released by now, so the one counted here is
        // the page's own.
        QTRY_COMPARE(m_backend->heldCount(), 1);
        QTest::mouseClick(part<PageBar>(page, QString())->backButton(), Qt::LeftButton);
        // The reply is released only after the page is gone; earlier, it would still find a
        // receiver and the case would not be covered.
        QTRY_VERIFY(guard.isNull());
        m_backend->releaseHeld(backend.handle(m_backend->requestsFor(QStringLiteral("Agenda.Query")).last()));
        // The spy from the first part is used again. wait() looks for a new signal from the moment
        // it is called, so replies that finished before do not satisfy it.
        QVERIFY(finished.wait());
        QCoreApplication::processEvents();
    }

    void theListShowsTilesOrTheEmptyText()
    {
        AgendaScreen *page = open();
        auto *list = part<AgendaListView>(page, QStringLiteral("agendaListView"));
        // Attached before the chip is pressed, so the tester is in place while the model takes in
        // the rows of the list view and later loses them.
        attachModelTester(list->model());
        QTest::mouseClick(part(page, QStringLiteral("agendaChipAgenda")), Qt::LeftButton);
        QTRY_VERIFY(!page->state()->loading());
        // The list opens on the week of the chosen day, Monday the 9th to Sunday the 15th, and its
        // title gives both ends.
        QCOMPARE(part<QLabel>(page, QStringLiteral("agendaPeriodTitle"))->text(), QStringLiteral("2026-03-09 – 2026-03-15"));
        QCOMPARE(list->model()->rowCount(), 2);
        // The model forms the subtitle itself, in the same words as the tile of the day view for
        // this appointment.
        QCOMPARE(list->model()->index(0, 0).data(AgendaListModel::subtitleRole).toString(), QStringLiteral("09:30–10:15"));
        QVERIFY(list->list()->isVisible());

        setText(part<QLineEdit>(page, QStringLiteral("agendaFrom")), QStringLiteral("2026-05-01"));
        setText(part<QLineEdit>(page, QStringLiteral("agendaTo")), QStringLiteral("2026-05-02"));
        QTest::mouseClick(part(page, QStringLiteral("agendaSearchButton")), Qt::LeftButton);
        QTRY_VERIFY(!page->state()->loading());
        QCOMPARE(list->model()->rowCount(), 0);
        // The list and the empty text take turns: with no rows the list is hidden and not just
        // left blank, and the label stands in its place.
        QVERIFY(!list->list()->isVisible());
        auto *empty = part<QLabel>(page, QStringLiteral("agendaListEmpty"));
        QVERIFY(empty->isVisible());
        QCOMPARE(empty->text(), QStringLiteral("Sem eventos neste período."));
    }

    void aNewAppointmentStartsFromTheSlot_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("time");
        // At 12:00 today the first free half hour is now, not a past morning hour.
        QTest::newRow("Nova marcação") << QStringLiteral("agendaNew") << QStringLiteral("12:00");
        QTest::newRow("14:00 row") << QStringLiteral("agendaHour14") << QStringLiteral("14:00");
        // The first row of the day begins at midnight, which the draft takes as no chosen hour, so
        // the editor offers 08:00.
        QTest::newRow("00:00 row") << QStringLiteral("agendaHour00") << QStringLiteral("08:00");
    }

    void aNewAppointmentStartsFromTheSlot()
    {
        QFETCH(QString, control);
        QFETCH(QString, time);
        AgendaScreen *page = open();
        const int queries = sent(QStringLiteral("Agenda.Query"));
        // A row is tapped beside its hour, a button in its middle.
        const QPoint at = control.startsWith(QLatin1String("agendaHour")) ? QPoint(200, 10) : QPoint();
        QTest::mouseClick(part<QWidget>(page, control), Qt::LeftButton, {}, at);
        AgendaEditor *editor = waitForEditor();
        QVERIFY(editor);
        QCOMPARE(part<QLabel>(editor, QStringLiteral("agendaEditorTitle"))->text(), QStringLiteral("Nova marcação"));
        QCOMPARE(part<QLineEdit>(editor, QStringLiteral("agendaEditorDate"))->text(), QStringLiteral("2026-03-11"));
        QCOMPARE(part<QComboBox>(editor, QStringLiteral("agendaEditorTime"))->currentText(), time);
        // "0" stands for an appointment that is not stored yet; the booking test below checks that
        // a stored one shows another number.
        QCOMPARE(part<QLineEdit>(editor, QStringLiteral("agendaEditorId"))->text(), QStringLiteral("0"));
        // The code is kept as the item's data, so it is read from there, whereas the attendant in
        // the next line is compared by the text the user sees.
        QCOMPARE(part<QComboBox>(editor, QStringLiteral("agendaEditorState"))->currentData().toString(), QStringLiteral("M"));
        QCOMPARE(part<QComboBox>(editor, QStringLiteral("agendaEditorAttendant"))->currentText(), QStringLiteral("Demonstração"));
        QCOMPARE(editor->width(), 530);
        // "Fechar" saves nothing and loads nothing.
        QTest::mouseClick(part(editor, QStringLiteral("agendaEditorClose")), Qt::LeftButton);
        // Waits until no editor is found in the window any more, since it does not have to be gone
        // by the time the click returns.
        QTRY_VERIFY(!m_window->findChild<AgendaEditor *>());
        QCoreApplication::processEvents();
        // Closing without saving must not make the page load again; only a write does that, as the
        // booking test shows.
        QCOMPARE(sent(QStringLiteral("Agenda.Query")), queries);
        QCOMPARE(sent(QStringLiteral("Agenda.Create")), 0);
    }

    void aBookingFromThe15RowIsStoredAndCanBeChanged()
    {
        AgendaScreen *page = open();
        // Base line for the reloads: one more query is expected after the booking and two more
        // after the change.
        const int queries = sent(QStringLiteral("Agenda.Query"));
        QTest::mouseClick(part<QWidget>(page, QStringLiteral("agendaHour15")), Qt::LeftButton, {}, QPoint(200, 10));
        AgendaEditor *editor = waitForEditor();
        QVERIFY(editor);
        // Without a name nothing is sent; the sentences take room kept for them, so the
        // buttons stay under the pointer.
        QPushButton *save = part(editor, QStringLiteral("agendaEditorSave"));
        // The button's place is kept in the editor's coordinates, because its own geometry is
        // relative to its parent and would not change if the parent moved.
        const QRect saveAt(save->mapTo(editor, QPoint(0, 0)), save->size());
        // Sends the pending layout requests before it measures. A sentence that appears only asks
        // for a new layout, so without this step the button would still be at its old place and
        // the check would pass for the wrong reason.
        const auto saveWhereItWas = [editor, save, saveAt] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
            return QRect(save->mapTo(editor, QPoint(0, 0)), save->size()) == saveAt;
        };
        QTest::mouseClick(save, Qt::LeftButton);
        // An incomplete draft is reported twice: in one sentence for the whole editor and in
        // another beside the field that is at fault.
        QCOMPARE(editor->errorText(), std::optional<QString>(QStringLiteral("Indique o nome e uma data válida.")));
        auto *name = part<QLineEdit>(editor, QStringLiteral("agendaEditorName"));
        QCOMPARE(FieldSentence::of(name), QStringLiteral("Indique o nome."));
        QVERIFY(FieldSentence::label(name) && FieldSentence::label(name)->isVisible());
        QVERIFY(saveWhereItWas());
        QTest::keyClicks(name, QStringLiteral("Rita Alves"));
        // Typing alone takes the sentence away; no second save is needed. The button must not move
        // then either.
        QCOMPARE(FieldSentence::of(name), QString());
        QVERIFY(saveWhereItWas());
        QTest::keyClicks(part<QLineEdit>(editor, QStringLiteral("agendaEditorPhone")), QStringLiteral("211000111"));
        QTest::mouseClick(part(editor, QStringLiteral("agendaEditorSave")), Qt::LeftButton);
        QTRY_VERIFY(!m_window->findChild<AgendaEditor *>());
        QCOMPARE(sent(QStringLiteral("Agenda.Create")), 1);
        // An editor's write keeps its empty fields.
        const QList<std::pair<QString, QString>> create = agendaSentFields(m_backend->requestsFor(QStringLiteral("Agenda.Create")).first());
        // The same twelve fields, in the same order, as the draft gives. That is why position 1 is
        // the hour and position 7 the e-mail, which was left empty and is sent all the same.
        QCOMPARE(create.size(), 12);
        QCOMPARE(create.at(1), (std::pair<QString, QString>{QStringLiteral("Hora_Agenda"), QStringLiteral("15:00")}));
        QCOMPARE(create.at(7), (std::pair<QString, QString>{QStringLiteral("eMail"), QString()}));
        QTRY_COMPARE(sent(QStringLiteral("Agenda.Query")), queries + 1);
        // The query is counted when it is sent, so the test has to wait for its reply too before
        // the new tile can be looked for.
        QTRY_VERIFY(!page->state()->loading());
        auto *day = part<AgendaDayView>(page, QStringLiteral("agendaDayView"));
        AgendaEventTile *tile = tileNamed(day->hourRow(15), QStringLiteral("Rita Alves"));
        QVERIFY(tile);
        // No end was entered or sent, yet the stored appointment comes back with one, half an hour
        // after its start.
        QCOMPARE(subtitles(day->hourRow(15)), QStringList{QStringLiteral("15:00–15:30")});
        // The day and the hour, sent as two fields, are stored as one time with seconds.
        QCOMPARE(storedValue(QStringLiteral("SELECT starts_at FROM agenda_appointments WHERE name = ?"), QStringLiteral("Rita Alves")),
                 QStringLiteral("2026-03-11 15:00:00"));

        // Opened again, it is read afresh; the update carries the stamp that read returned.
        const QString stamp = storedValue(QStringLiteral("SELECT stamp FROM agenda_appointments WHERE name = ?"),
                                          QStringLiteral("Rita Alves"));
        QTest::mouseClick(tile, Qt::LeftButton);
        // The pointer has to be fetched anew: the editor of the booking has been destroyed, and
        // this is another one.
        editor = waitForEditor();
        QVERIFY(editor);
        QCOMPARE(part<QLabel>(editor, QStringLiteral("agendaEditorTitle"))->text(), QStringLiteral("Marcação"));
        QCOMPARE(part<QLineEdit>(editor, QStringLiteral("agendaEditorPhone"))->text(), QStringLiteral("211000111"));
        QVERIFY(part<QLineEdit>(editor, QStringLiteral("agendaEditorId"))->text() != QLatin1String("0"));
        setText(part<QLineEdit>(editor, QStringLiteral("agendaEditorName")), QStringLiteral("Rita Alves Lima"));
        QTest::mouseClick(part(editor, QStringLiteral("agendaEditorSave")), Qt::LeftButton);
        QTRY_VERIFY(!m_window->findChild<AgendaEditor *>());
        const QList<std::pair<QString, QString>> update = agendaSentFields(m_backend->requestsFor(QStringLiteral("Agenda.Update")).first());
        // The stamp is the last field of the update and has to be the one that is stored,
        // unchanged.
        QCOMPARE(update.last(), (std::pair<QString, QString>{QStringLiteral("Data"), stamp}));
        QTRY_COMPARE(sent(QStringLiteral("Agenda.Query")), queries + 2);
        QTRY_VERIFY(!page->state()->loading());
        // The page has loaded again and shows the new name in the same row, so the change altered
        // the appointment and left its hour alone.
        QVERIFY(tileNamed(day->hourRow(15), QStringLiteral("Rita Alves Lima")));
    }

    // The editor's captions are Portuguese whatever the session's language, and so is what it
    // says beside a field: one language per screen.
    void anAddressThatIsNotOneIsRefusedBesideItsField_data()
    {
        // The only thing that varies is the session's language; the sentence expected in the test
        // is the same for each row.
        QTest::addColumn<QString>("session");
        QTest::newRow("Portuguese session") << "pt-PT";
        QTest::newRow("German session") << "de";
        QTest::newRow("Irish session") << "ga";
    }

    void anAddressThatIsNotOneIsRefusedBesideItsField()
    {
        QFETCH(QString, session);
        // Has to come before the page and the editor are opened, so that both are built under the
        // session's language.
        PosLocaleController::useConfiguredCode(session);
        AgendaScreen *page = open();
        QTest::mouseClick(part(page, QStringLiteral("agendaNew")), Qt::LeftButton);
        AgendaEditor *editor = waitForEditor();
        QVERIFY(editor);
        QTest::keyClicks(part<QLineEdit>(editor, QStringLiteral("agendaEditorName")), QStringLiteral("Rita Alves"));
        auto *email = part<QLineEdit>(editor, QStringLiteral("agendaEditorEmail"));
        QTest::keyClicks(email, QStringLiteral("nao-e-email"));
        QTest::mouseClick(part(editor, QStringLiteral("agendaEditorSave")), Qt::LeftButton);
        // The name is filled in, so the address is the only thing left to refuse, and the sentence
        // must stand at this field.
        QCOMPARE(FieldSentence::of(email), QStringLiteral("Escreva um endereço de e-mail como nome@dominio.pt."));
        QVERIFY(FieldSentence::label(email) && FieldSentence::label(email)->isVisible());
        QCOMPARE(sent(QStringLiteral("Agenda.Create")), 0);
        // The refused text stays in the field, so the user can mend it and need not type it again.
        QCOMPARE(email->text(), QStringLiteral("nao-e-email"));
        // Mended, it is sent.
        email->clear();
        QTest::keyClicks(email, QStringLiteral("rita@example.pt"));
        // The sentence is gone as soon as the text has been retyped, before the next save.
        QCOMPARE(FieldSentence::of(email), QString());
        QTest::mouseClick(part(editor, QStringLiteral("agendaEditorSave")), Qt::LeftButton);
        // Shows that the refusal leaves nothing behind: the same editor sends its booking once the
        // address is right.
        QTRY_COMPARE(sent(QStringLiteral("Agenda.Create")), 1);
    }

    void typedValuesAreNotThrownAwayWithoutAsking()
    {
        AgendaScreen *page = open();
        QTest::mouseClick(part(page, QStringLiteral("agendaNew")), Qt::LeftButton);
        AgendaEditor *editor = waitForEditor();
        QVERIFY(editor);
        QTest::keyClicks(part<QLineEdit>(editor, QStringLiteral("agendaEditorName")), QStringLiteral("Rita Alves"));
        // Waits for the question, checks its words and presses the button with the given object
        // name. The question does not block the caller, so the test can answer it after the click
        // that raised it has returned.
        const auto answer = [editor](const char *button) {
            QTRY_VERIFY(editor->guard()->question());
            QCOMPARE(editor->guard()->question()->text(), UnsavedEditsGuard::questionText);
            editor->guard()->question()->findChild<QPushButton *>(QLatin1String(button))->click();
        };
        QTest::mouseClick(part(editor, QStringLiteral("agendaEditorClose")), Qt::LeftButton);
        answer("unsavedEditsKeep");
        QCoreApplication::processEvents();
        // After "keep" it must be the same editor and not a new one opened in its place, and the
        // typed name must still be in it.
        QCOMPARE(m_window->findChild<AgendaEditor *>(), editor);
        QCOMPARE(part<QLineEdit>(editor, QStringLiteral("agendaEditorName"))->text(), QStringLiteral("Rita Alves"));

        // Escape has to lead to the same question as the close button, otherwise the typed values
        // would be lost by a single key.
        QTest::keyClick(part<QLineEdit>(editor, QStringLiteral("agendaEditorName")), Qt::Key_Escape);
        answer("unsavedEditsDiscard");
        QTRY_VERIFY(!m_window->findChild<AgendaEditor *>());
        // Discarding closes the editor without writing what had been typed.
        QCOMPARE(sent(QStringLiteral("Agenda.Create")), 0);
    }

    void anAppointmentGoneSinceTheLoadIsNotFound()
    {
        AgendaScreen *page = open();
        // Deletes the row behind the page's back, after the load, so the tile is still shown
        // although its appointment no longer exists.
        QSqlQuery(sample().database()).exec(QStringLiteral("DELETE FROM agenda_appointments WHERE name = 'Revisão'"));
        auto *day = part<AgendaDayView>(page, QStringLiteral("agendaDayView"));
        AgendaEventTile *tile = tileNamed(day->hourRow(9), QStringLiteral("Revisão"));
        QVERIFY(tile);
        QTest::mouseClick(tile, Qt::LeftButton);
        // The tap reads the appointment afresh, and only that read finds out that it is gone. The
        // error goes to the page, since there is no editor that could show it.
        QTRY_COMPARE(page->state()->error(), std::optional<QString>(QStringLiteral("Marcação não encontrada.")));
        QVERIFY(!m_window->findChild<AgendaEditor *>());
    }
};

QTEST_MAIN(TstAgendaScreen)
#include "tst_agenda_screen.moc"
