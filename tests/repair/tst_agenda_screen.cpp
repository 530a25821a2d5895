// The agenda page and its editor against the sample back end in-process, on a fixed day
// (Wednesday 11 March 2026): what it sends, the views, refused ranges, stale and late replies,
// and bookings that reach the sample database.
#include "repair/agenda/agenda_screen.h"

#include "core/client/office_pending_writes.h"
#include "core/client/quenzor_service.h"
#include "platform/seams.h"
#include "platform/ui/field_sentence.h"
#include "platform/ui/navigator.h"
#include "platform/ui/page_bar.h"
#include "platform/ui/task_runner.h"
#include "platform/ui/unsaved_edits_guard.h"
#include "repair/agenda/agenda_day_cell.h"
#include "repair/agenda/agenda_day_view.h"
#include "repair/agenda/agenda_editor.h"
#include "repair/agenda/agenda_event_tile.h"
#include "repair/agenda/agenda_grid_view.h"
#include "repair/agenda/agenda_list_model.h"
#include "repair/agenda/agenda_list_view.h"
#include "repair/agenda/agenda_screen_state.h"

#include "fake_backend.h"
#include "fake_plugins.h"
#include "model_tester.h"
#include "office_backend_fixture.h"
#include "sample_backend.h"
#include "sample_sign_in.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <utility>

namespace {
const QString unconfirmed = QStringLiteral("A marcação não foi confirmada. Consulte a Agenda antes de repetir.");
const QString advice = QStringLiteral(" Consulte a Agenda antes de repetir a gravação.");

// The fields of a request after its page, in order.
QList<std::pair<QString, QString>> agendaSentFields(const FakeBackend::Request &request)
{
    QList<std::pair<QString, QString>> out;
    bool afterPage = false;
    for (const auto &[name, value] : OfficeBackendFixture::requestFields(request)) {
        if (afterPage) {
            out.append({name, value});
        }
        afterPage = afterPage || name == QLatin1String("Page");
    }
    return out;
}

QStringList subtitles(QWidget *row)
{
    QStringList out;
    for (const AgendaEventTile *tile : row->findChildren<AgendaEventTile *>()) {
        if (tile->isVisible()) {
            out.append(tile->findChild<QLabel *>(QStringLiteral("agendaTileSubtitle"))->text());
        }
    }
    return out;
}

AgendaEventTile *tileNamed(QWidget *root, const QString &name)
{
    for (AgendaEventTile *tile : root->findChildren<AgendaEventTile *>()) {
        if (tile->isVisible() && tile->event().value(QStringLiteral("Nome")) == name) {
            return tile;
        }
    }
    return nullptr;
}

AgendaDayCell *cellOf(AgendaScreen *page, const QDate &day)
{
    for (AgendaDayCell *cell : page->findChild<AgendaGridView *>()->cells()) {
        if (cell->day() == day) {
            return cell;
        }
    }
    return nullptr;
}

QStringList cellTexts(AgendaDayCell *cell)
{
    QStringList out;
    for (const QLabel *label : cell->findChildren<QLabel *>()) {
        if (label->objectName() != QLatin1String("agendaCellDate")) {
            out.append(label->text());
        }
    }
    return out;
}
} // namespace

class TstAgendaScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeBackend> m_backend;
    std::unique_ptr<QNetworkAccessManager> m_client;
    std::unique_ptr<QuenzorService> m_service;
    std::unique_ptr<QWidget> m_window;
    Navigator *m_navigator = nullptr;

    SampleBackend &sample() { return m_backend->useSampleBackend(); }

    // An appointment of company "x" stored as the back end stores them; its id.
    QString addAppointment(const QString &name, const QString &start, const QString &end = QString(),
                           const QString &colour = QString())
    {
        QSqlQuery query(sample().database());
        query.prepare(QStringLiteral(
            "INSERT INTO agenda_appointments (company, day, hour, starts_at, ends_at, attendant, position, state, name, "
            "phone, mobile, email, card, key_id, notes, colour, stamp) VALUES ('x', ?, ?, ?, ?, '2', '1', 'M', ?, '', "
            "'', '', '', '', '', ?, '2026-03-01 08:00:00.000')"));
        query.addBindValue(start.left(10));
        query.addBindValue(start.mid(11, 5));
        query.addBindValue(start);
        // Stored texts are never NULL.
        query.addBindValue(end.isNull() ? QStringLiteral("") : end);
        query.addBindValue(name);
        query.addBindValue(colour.isNull() ? QStringLiteral("") : colour);
        if (!query.exec()) {
            qFatal("fixture: %s", qPrintable(query.lastError().text()));
        }
        return query.lastInsertId().toString();
    }

    QString storedValue(const QString &sql, const QString &value)
    {
        QSqlQuery query(sample().database());
        query.prepare(sql);
        query.addBindValue(value);
        return query.exec() && query.next() ? query.value(0).toString() : QString();
    }

    AgendaScreen *open()
    {
        auto *page = new AgendaScreen(m_service.get(), officeSampleSession(m_client.get(), m_backend->url()));
        TaskRunner::run(m_navigator, [](Navigator *n, QWidget *p) -> QCoro::Task<void> { co_await n->push(p); }(
                                         m_navigator, page));
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!page->state()->loading(), 10000); }();
        return page;
    }

    int sent(const QString &action) const { return int(m_backend->requestsFor(action).size()); }

    template <typename T = QPushButton>
    static T *part(QWidget *root, const QString &name)
    {
        T *found = root->findChild<T *>(name);
        if (!found) {
            qFatal("no %s", qPrintable(name));
        }
        return found;
    }

    AgendaEditor *waitForEditor()
    {
        AgendaEditor *editor = nullptr;
        [&] { QTRY_VERIFY((editor = m_window->findChild<AgendaEditor *>())); }();
        return editor;
    }

    static void setText(QLineEdit *edit, const QString &text)
    {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }

    void init()
    {
        Clock::setForTesting([] { return QDateTime(QDate(2026, 3, 11), QTime(12, 0)).toMSecsSinceEpoch() * 1000; });
        DeviceLocale::setForTesting(QStringLiteral("pt-PT"));
        m_backend = std::make_unique<FakeBackend>();
        m_backend->useSampleBackend();
        addAppointment(QStringLiteral("Revisão"), QStringLiteral("2026-03-11 09:30:00"),
                       QStringLiteral("2026-03-11 10:15:00"), QStringLiteral("#ff8800"));
        addAppointment(QStringLiteral("Sem fim"), QStringLiteral("2026-03-11 09:30:00"));
        m_client = std::make_unique<QNetworkAccessManager>();
        m_service = std::make_unique<QuenzorService>(m_client.get(), m_backend->url());
        m_window = std::make_unique<QWidget>();
        m_window->resize(1400, 900);
        m_navigator = new Navigator(m_window.get());
        m_navigator->resetTo(new QWidget);
        m_window->show();
    }

    void cleanup()
    {
        m_window.reset();
        m_service.reset();
        m_client.reset();
        m_backend.reset();
        OfficePendingWrites::forgetRunForTesting();
        Clock::setForTesting({});
        DeviceLocale::setForTesting(QString());
    }

    void opensTodayInTheDayView()
    {
        m_backend->clearRequests();
        AgendaScreen *page = open();
        QStringList actions;
        for (const FakeBackend::Request &request : m_backend->requests()) {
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
        for (int i = 0; i < 5; ++i) {
            addAppointment(QStringLiteral("Dia 18 n.º %1").arg(i + 1), QStringLiteral("2026-03-18 1%1:00:00").arg(i));
        }
        for (int i = 0; i < 7; ++i) {
            addAppointment(QStringLiteral("Dia 19 n.º %1").arg(i + 1), QStringLiteral("2026-03-19 1%1:00:00").arg(i));
        }
        AgendaScreen *page = open();
        QTest::mouseClick(part(page, QStringLiteral("agendaChipMês")), Qt::LeftButton);
        QTRY_VERIFY(!page->state()->loading());
        const QList<std::pair<QString, QString>> month = agendaSentFields(m_backend->requestsFor(QStringLiteral("Agenda.Query")).last());
        QCOMPARE(month.mid(0, 2), (QList<std::pair<QString, QString>>{{QStringLiteral("Data_Inicio"), QStringLiteral("2026-03-01")},
                                                                      {QStringLiteral("Data_Fim"), QStringLiteral("2026-03-31")}}));
        const QList<AgendaDayCell *> cells = page->findChild<AgendaGridView *>()->cells();
        QCOMPARE(cells.size(), 42);
        QCOMPARE(cells.first()->day(), QDate(2026, 2, 23));
        QCOMPARE(cellTexts(cellOf(page, QDate(2026, 3, 18))),
                 (QStringList{QStringLiteral("Dia 18 n.º 1"), QStringLiteral("Dia 18 n.º 2"), QStringLiteral("+3")}));
        QCOMPARE(cellTexts(cellOf(page, QDate(2026, 3, 11))), (QStringList{QStringLiteral("Revisão"), QStringLiteral("Sem fim")}));

        // A tap on a day opens it in the day view; from there, its week.
        QTest::mouseClick(cellOf(page, QDate(2026, 3, 19)), Qt::LeftButton, {}, QPoint(5, 90));
        QTRY_VERIFY(!page->state()->loading());
        QCOMPARE(page->state()->view(), AgendaView::day);
        QCOMPARE(part<QLabel>(page, QStringLiteral("agendaPeriodTitle"))->text(), QStringLiteral("19 de março de 2026"));
        QTest::mouseClick(part(page, QStringLiteral("agendaChipSemana")), Qt::LeftButton);
        QTRY_VERIFY(!page->state()->loading());
        QCOMPARE(part<QLabel>(page, QStringLiteral("agendaPeriodTitle"))->text(), QStringLiteral("Semana de 2026-03-16"));
        QCOMPARE(page->findChild<AgendaGridView *>()->cells().size(), 7);
        const QStringList week = cellTexts(cellOf(page, QDate(2026, 3, 19)));
        QCOMPARE(week.size(), 6);
        QCOMPARE(week.last(), QStringLiteral("+2"));
        QCOMPARE(cellTexts(cellOf(page, QDate(2026, 3, 18))).size(), 5);
    }

    void appointmentsAtOneHourStayReadable()
    {
        addAppointment(QStringLiteral("Terceira"), QStringLiteral("2026-03-11 09:00:00"));
        addAppointment(QStringLiteral("Quarta"), QStringLiteral("2026-03-11 09:45:00"));
        AgendaScreen *page = open();
        auto *day = part<AgendaDayView>(page, QStringLiteral("agendaDayView"));
        QCoreApplication::processEvents();
        const QList<AgendaEventTile *> tiles = day->hourRow(9)->findChildren<AgendaEventTile *>();
        QCOMPARE(tiles.size(), 4);
        for (int i = 0; i < tiles.size(); ++i) {
            QTRY_VERIFY(tiles[i]->height() >= tiles[i]->minimumSizeHint().height());
            for (int j = i + 1; j < tiles.size(); ++j) {
                QVERIFY(!tiles[i]->geometry().intersects(tiles[j]->geometry()));
            }
        }
        QVERIFY(day->hourRow(9)->height() > day->hourRow(10)->height());
    }

    void switchingViewsKeepsTheChosenDay()
    {
        AgendaScreen *page = open();
        // A Thursday, neither a Monday nor the 1st: the days each view's range starts on.
        QTest::mouseClick(part(page, QStringLiteral("agendaChipSemana")), Qt::LeftButton);
        QTRY_VERIFY(!page->state()->loading());
        TaskRunner::run(page->state(), page->state()->openDay(QDate(2026, 3, 19)));
        QTRY_VERIFY(!page->state()->loading());
        QCOMPARE(page->state()->reference(), QDate(2026, 3, 19));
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
        QTest::newRow("reversed") << QStringLiteral("2026-03-10") << QStringLiteral("2026-03-09");
        QTest::newRow("unreadable") << QStringLiteral("2026-13-01") << QStringLiteral("2026-03-11");
        QTest::newRow("empty end") << QStringLiteral("2026-03-10") << QString();
    }

    void aBadRangeSendsNothingAndKeepsTheRows()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        AgendaScreen *page = open();
        const int queries = sent(QStringLiteral("Agenda.Query"));
        setText(part<QLineEdit>(page, QStringLiteral("agendaFrom")), from);
        setText(part<QLineEdit>(page, QStringLiteral("agendaTo")), to);
        QTest::mouseClick(part(page, QStringLiteral("agendaSearchButton")), Qt::LeftButton);
        QCOMPARE(part<QLabel>(page, QStringLiteral("agendaError"))->text(), QStringLiteral("Indique um intervalo de datas válido."));
        QVERIFY(part<QLabel>(page, QStringLiteral("agendaError"))->isVisible());
        QCoreApplication::processEvents();
        QCOMPARE(sent(QStringLiteral("Agenda.Query")), queries);
        QCOMPARE(page->state()->events().size(), 2);
        QVERIFY(!page->state()->loading());

        // A good range afterwards loads and clears the error.
        setText(part<QLineEdit>(page, QStringLiteral("agendaFrom")), QStringLiteral("2026-03-11"));
        setText(part<QLineEdit>(page, QStringLiteral("agendaTo")), QStringLiteral("2026-03-11"));
        QTest::mouseClick(part(page, QStringLiteral("agendaSearchButton")), Qt::LeftButton);
        QTRY_COMPARE(sent(QStringLiteral("Agenda.Query")), queries + 1);
        QTRY_VERIFY(!page->state()->loading());
        QVERIFY(!page->state()->error().has_value());
    }

    void ofTwoQuickStepsOnlyTheSecondApplies()
    {
        addAppointment(QStringLiteral("Dia 12"), QStringLiteral("2026-03-12 10:00:00"));
        addAppointment(QStringLiteral("Dia 13"), QStringLiteral("2026-03-13 10:00:00"));
        AgendaScreen *page = open();
        SampleBackend &backend = sample();
        bool holdNext = true;
        m_backend->on(QStringLiteral("JQ"), QStringLiteral("Agenda.Query"),
                      [&backend, &holdNext](const FakeBackend::Request &request) {
                          SoapReply reply = backend.handle(request);
                          reply.hold = std::exchange(holdNext, false);
                          return reply;
                      });
        QTest::mouseClick(part<QToolButton>(page, QStringLiteral("agendaNext")), Qt::LeftButton);
        QTRY_COMPARE(m_backend->heldCount(), 1);
        QTest::mouseClick(part<QToolButton>(page, QStringLiteral("agendaNext")), Qt::LeftButton);
        QTRY_VERIFY(!page->state()->loading());
        QCOMPARE(page->state()->events().size(), 1);
        QCOMPARE(page->state()->events().first().value(QStringLiteral("Nome")), QStringLiteral("Dia 13"));
        QCOMPARE(part<QLabel>(page, QStringLiteral("agendaPeriodTitle"))->text(), QStringLiteral("13 de março de 2026"));

        QSignalSpy changes(page->state(), &AgendaScreenState::changed);
        QSignalSpy finished(m_client.get(), &QNetworkAccessManager::finished);
        m_backend->releaseHeld(backend.handle(m_backend->requestsFor(QStringLiteral("Agenda.Query")).at(1)));
        QVERIFY(finished.wait());
        QCoreApplication::processEvents();
        QCOMPARE(changes.size(), 0);
        QCOMPARE(page->state()->events().first().value(QStringLiteral("Nome")), QStringLiteral("Dia 13"));
    }

    void closingDropsALateReply()
    {
        // The state alone, so what a late reply would do stays visible after the close.
        AgendaScreenState state(m_service.get(), officeSampleSession(m_client.get(), m_backend->url()));
        SampleBackend &backend = sample();
        bool hold = true;
        m_backend->on(QStringLiteral("JQ"), QStringLiteral("Agenda.Query"),
                      [&backend, &hold](const FakeBackend::Request &request) {
                          SoapReply reply = backend.handle(request);
                          reply.hold = hold;
                          return reply;
                      });
        TaskRunner::run(&state, state.load());
        QTRY_COMPARE(m_backend->heldCount(), 1);
        state.close();
        QSignalSpy changes(&state, &AgendaScreenState::changed);
        QSignalSpy finished(m_client.get(), &QNetworkAccessManager::finished);
        m_backend->releaseHeld(backend.handle(m_backend->requestsFor(QStringLiteral("Agenda.Query")).first()));
        QVERIFY(finished.wait());
        QCoreApplication::processEvents();
        QCOMPARE(changes.size(), 0);
        QVERIFY(state.events().isEmpty());

        // And a page popped while its read is held goes away without touching anything.
        hold = false;
        AgendaScreen *page = open();
        hold = true;
        QPointer<AgendaScreen> guard(page);
        QTest::mouseClick(part<QToolButton>(page, QStringLiteral("agendaNext")), Qt::LeftButton);
        QTRY_COMPARE(m_backend->heldCount(), 1);
        QTest::mouseClick(part<PageBar>(page, QString())->backButton(), Qt::LeftButton);
        QTRY_VERIFY(guard.isNull());
        m_backend->releaseHeld(backend.handle(m_backend->requestsFor(QStringLiteral("Agenda.Query")).last()));
        QVERIFY(finished.wait());
        QCoreApplication::processEvents();
    }

    void theListShowsTilesOrTheEmptyText()
    {
        AgendaScreen *page = open();
        auto *list = part<AgendaListView>(page, QStringLiteral("agendaListView"));
        attachModelTester(list->model());
        QTest::mouseClick(part(page, QStringLiteral("agendaChipAgenda")), Qt::LeftButton);
        QTRY_VERIFY(!page->state()->loading());
        QCOMPARE(part<QLabel>(page, QStringLiteral("agendaPeriodTitle"))->text(), QStringLiteral("2026-03-09 – 2026-03-15"));
        QCOMPARE(list->model()->rowCount(), 2);
        QCOMPARE(list->model()->index(0, 0).data(AgendaListModel::subtitleRole).toString(), QStringLiteral("09:30–10:15"));
        QVERIFY(list->list()->isVisible());

        setText(part<QLineEdit>(page, QStringLiteral("agendaFrom")), QStringLiteral("2026-05-01"));
        setText(part<QLineEdit>(page, QStringLiteral("agendaTo")), QStringLiteral("2026-05-02"));
        QTest::mouseClick(part(page, QStringLiteral("agendaSearchButton")), Qt::LeftButton);
        QTRY_VERIFY(!page->state()->loading());
        QCOMPARE(list->model()->rowCount(), 0);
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
        QCOMPARE(part<QLineEdit>(editor, QStringLiteral("agendaEditorId"))->text(), QStringLiteral("0"));
        QCOMPARE(part<QComboBox>(editor, QStringLiteral("agendaEditorState"))->currentData().toString(), QStringLiteral("M"));
        QCOMPARE(part<QComboBox>(editor, QStringLiteral("agendaEditorAttendant"))->currentText(), QStringLiteral("Demonstração"));
        QCOMPARE(editor->width(), 530);
        // "Fechar" saves nothing and loads nothing.
        QTest::mouseClick(part(editor, QStringLiteral("agendaEditorClose")), Qt::LeftButton);
        QTRY_VERIFY(!m_window->findChild<AgendaEditor *>());
        QCoreApplication::processEvents();
        QCOMPARE(sent(QStringLiteral("Agenda.Query")), queries);
        QCOMPARE(sent(QStringLiteral("Agenda.Create")), 0);
    }

    void aBookingFromThe15RowIsStoredAndCanBeChanged()
    {
        AgendaScreen *page = open();
        const int queries = sent(QStringLiteral("Agenda.Query"));
        QTest::mouseClick(part<QWidget>(page, QStringLiteral("agendaHour15")), Qt::LeftButton, {}, QPoint(200, 10));
        AgendaEditor *editor = waitForEditor();
        QVERIFY(editor);
        // Without a name nothing is sent; the sentences take room kept for them, so the
        // buttons stay under the pointer.
        QPushButton *save = part(editor, QStringLiteral("agendaEditorSave"));
        const QRect saveAt(save->mapTo(editor, QPoint(0, 0)), save->size());
        const auto saveWhereItWas = [editor, save, saveAt] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
            return QRect(save->mapTo(editor, QPoint(0, 0)), save->size()) == saveAt;
        };
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(editor->errorText(), std::optional<QString>(QStringLiteral("Indique o nome e uma data válida.")));
        auto *name = part<QLineEdit>(editor, QStringLiteral("agendaEditorName"));
        QCOMPARE(FieldSentence::of(name), QStringLiteral("Indique o nome."));
        QVERIFY(FieldSentence::label(name) && FieldSentence::label(name)->isVisible());
        QVERIFY(saveWhereItWas());
        QTest::keyClicks(name, QStringLiteral("Rita Alves"));
        QCOMPARE(FieldSentence::of(name), QString());
        QVERIFY(saveWhereItWas());
        QTest::keyClicks(part<QLineEdit>(editor, QStringLiteral("agendaEditorPhone")), QStringLiteral("211000111"));
        QTest::mouseClick(part(editor, QStringLiteral("agendaEditorSave")), Qt::LeftButton);
        QTRY_VERIFY(!m_window->findChild<AgendaEditor *>());
        QCOMPARE(sent(QStringLiteral("Agenda.Create")), 1);
        // An editor's write keeps its empty fields.
        const QList<std::pair<QString, QString>> create = agendaSentFields(m_backend->requestsFor(QStringLiteral("Agenda.Create")).first());
        QCOMPARE(create.size(), 12);
        QCOMPARE(create.at(1), (std::pair<QString, QString>{QStringLiteral("Hora_Agenda"), QStringLiteral("15:00")}));
        QCOMPARE(create.at(7), (std::pair<QString, QString>{QStringLiteral("eMail"), QString()}));
        QTRY_COMPARE(sent(QStringLiteral("Agenda.Query")), queries + 1);
        QTRY_VERIFY(!page->state()->loading());
        auto *day = part<AgendaDayView>(page, QStringLiteral("agendaDayView"));
        AgendaEventTile *tile = tileNamed(day->hourRow(15), QStringLiteral("Rita Alves"));
        QVERIFY(tile);
        QCOMPARE(subtitles(day->hourRow(15)), QStringList{QStringLiteral("15:00–15:30")});
        QCOMPARE(storedValue(QStringLiteral("SELECT starts_at FROM agenda_appointments WHERE name = ?"), QStringLiteral("Rita Alves")),
                 QStringLiteral("2026-03-11 15:00:00"));

        // Opened again, it is read afresh; the update carries the stamp that read returned.
        const QString stamp = storedValue(QStringLiteral("SELECT stamp FROM agenda_appointments WHERE name = ?"),
                                          QStringLiteral("Rita Alves"));
        QTest::mouseClick(tile, Qt::LeftButton);
        editor = waitForEditor();
        QVERIFY(editor);
        QCOMPARE(part<QLabel>(editor, QStringLiteral("agendaEditorTitle"))->text(), QStringLiteral("Marcação"));
        QCOMPARE(part<QLineEdit>(editor, QStringLiteral("agendaEditorPhone"))->text(), QStringLiteral("211000111"));
        QVERIFY(part<QLineEdit>(editor, QStringLiteral("agendaEditorId"))->text() != QLatin1String("0"));
        setText(part<QLineEdit>(editor, QStringLiteral("agendaEditorName")), QStringLiteral("Rita Alves Lima"));
        QTest::mouseClick(part(editor, QStringLiteral("agendaEditorSave")), Qt::LeftButton);
        QTRY_VERIFY(!m_window->findChild<AgendaEditor *>());
        const QList<std::pair<QString, QString>> update = agendaSentFields(m_backend->requestsFor(QStringLiteral("Agenda.Update")).first());
        QCOMPARE(update.last(), (std::pair<QString, QString>{QStringLiteral("Data"), stamp}));
        QTRY_COMPARE(sent(QStringLiteral("Agenda.Query")), queries + 2);
        QTRY_VERIFY(!page->state()->loading());
        QVERIFY(tileNamed(day->hourRow(15), QStringLiteral("Rita Alves Lima")));
    }

    void anAddressThatIsNotOneIsRefusedBesideItsField()
    {
        AgendaScreen *page = open();
        QTest::mouseClick(part(page, QStringLiteral("agendaNew")), Qt::LeftButton);
        AgendaEditor *editor = waitForEditor();
        QVERIFY(editor);
        QTest::keyClicks(part<QLineEdit>(editor, QStringLiteral("agendaEditorName")), QStringLiteral("Rita Alves"));
        auto *email = part<QLineEdit>(editor, QStringLiteral("agendaEditorEmail"));
        QTest::keyClicks(email, QStringLiteral("nao-e-email"));
        QTest::mouseClick(part(editor, QStringLiteral("agendaEditorSave")), Qt::LeftButton);
        QCOMPARE(FieldSentence::of(email), QStringLiteral("Escreva um endereço de e-mail como nome@dominio.pt."));
        QVERIFY(FieldSentence::label(email) && FieldSentence::label(email)->isVisible());
        QCOMPARE(sent(QStringLiteral("Agenda.Create")), 0);
        QCOMPARE(email->text(), QStringLiteral("nao-e-email"));
        // Mended, it is sent.
        email->clear();
        QTest::keyClicks(email, QStringLiteral("rita@example.pt"));
        QCOMPARE(FieldSentence::of(email), QString());
        QTest::mouseClick(part(editor, QStringLiteral("agendaEditorSave")), Qt::LeftButton);
        QTRY_COMPARE(sent(QStringLiteral("Agenda.Create")), 1);
    }

    void anUnconfirmedWriteKeepsTheEditorOpen()
    {
        m_backend->on(QStringLiteral("JQ"), QStringLiteral("Agenda.Create"), [](const FakeBackend::Request &) {
            return FakeBackend::rows({{{QStringLiteral("Erro"), QStringLiteral("0")}, {QStringLiteral("Confirmado"), QStringLiteral("true")}}});
        });
        AgendaScreen *page = open();
        const int queries = sent(QStringLiteral("Agenda.Query"));
        QTest::mouseClick(part(page, QStringLiteral("agendaNew")), Qt::LeftButton);
        AgendaEditor *editor = waitForEditor();
        QVERIFY(editor);
        QTest::keyClicks(part<QLineEdit>(editor, QStringLiteral("agendaEditorName")), QStringLiteral("Rita Alves"));
        QTest::mouseClick(part(editor, QStringLiteral("agendaEditorSave")), Qt::LeftButton);
        QVERIFY(editor->isSaving());
        QVERIFY(!part(editor, QStringLiteral("agendaEditorSave"))->isEnabled());
        QTRY_VERIFY(!editor->isSaving());
        QCOMPARE(editor->errorText(), std::optional<QString>(unconfirmed + advice));
        QCOMPARE(part<QLabel>(editor, QStringLiteral("agendaEditorError"))->text(), unconfirmed + advice);
        QVERIFY(part(editor, QStringLiteral("agendaEditorSave"))->isEnabled());
        QCOMPARE(part<QLineEdit>(editor, QStringLiteral("agendaEditorName"))->text(), QStringLiteral("Rita Alves"));
        QCOMPARE(m_window->findChild<AgendaEditor *>(), editor);
        QCOMPARE(sent(QStringLiteral("Agenda.Query")), queries);
    }

    void aRetryAfterALostReplyMakesOneAppointment()
    {
        AgendaScreen *page = open();
        const int queries = sent(QStringLiteral("Agenda.Query"));
        QTest::mouseClick(part(page, QStringLiteral("agendaNew")), Qt::LeftButton);
        AgendaEditor *editor = waitForEditor();
        QVERIFY(editor);
        QTest::keyClicks(part<QLineEdit>(editor, QStringLiteral("agendaEditorName")), QStringLiteral("Rui Perdido"));
        const QString stored = QStringLiteral("SELECT COUNT(*) FROM agenda_appointments WHERE name = ?");

        m_backend->loseNextReplies(1);
        QTest::mouseClick(part(editor, QStringLiteral("agendaEditorSave")), Qt::LeftButton);
        QTRY_VERIFY(!editor->isSaving());
        QVERIFY(editor->errorText().has_value());
        QCOMPARE(m_window->findChild<AgendaEditor *>(), editor);
        QCOMPARE(storedValue(stored, QStringLiteral("Rui Perdido")), QStringLiteral("1")); // applied, reply lost

        QTest::mouseClick(part(editor, QStringLiteral("agendaEditorSave")), Qt::LeftButton);
        QTRY_VERIFY(!m_window->findChild<AgendaEditor *>());
        QCOMPARE(storedValue(stored, QStringLiteral("Rui Perdido")), QStringLiteral("1"));
        const QList<FakeBackend::Request> creates = m_backend->requestsFor(QStringLiteral("Agenda.Create"));
        QCOMPARE(creates.size(), 2);
        QVERIFY(!creates.first().comId.isEmpty());
        QCOMPARE(creates.last().comId, creates.first().comId);

        // The next appointment is another action of the user: another id.
        QTRY_COMPARE(sent(QStringLiteral("Agenda.Query")), queries + 1);
        QTRY_VERIFY(!page->state()->loading());
        QTest::mouseClick(part(page, QStringLiteral("agendaNew")), Qt::LeftButton);
        editor = waitForEditor();
        QVERIFY(editor);
        QTest::keyClicks(part<QLineEdit>(editor, QStringLiteral("agendaEditorName")), QStringLiteral("Rui Perdido"));
        QTest::mouseClick(part(editor, QStringLiteral("agendaEditorSave")), Qt::LeftButton);
        QTRY_VERIFY(!m_window->findChild<AgendaEditor *>());
        QCOMPARE(storedValue(stored, QStringLiteral("Rui Perdido")), QStringLiteral("2"));
        QVERIFY(m_backend->requestsFor(QStringLiteral("Agenda.Create")).last().comId != creates.first().comId);
    }

    void aChangeWhoseReplyWasLostIsAppliedOnce()
    {
        AgendaScreen *page = open();
        QTest::mouseClick(part<QWidget>(page, QStringLiteral("agendaHour15")), Qt::LeftButton, {}, QPoint(200, 10));
        AgendaEditor *editor = waitForEditor();
        QVERIFY(editor);
        QTest::keyClicks(part<QLineEdit>(editor, QStringLiteral("agendaEditorName")), QStringLiteral("Rita Alves"));
        QTest::mouseClick(part(editor, QStringLiteral("agendaEditorSave")), Qt::LeftButton);
        QTRY_VERIFY(!m_window->findChild<AgendaEditor *>());
        QTRY_VERIFY(!page->state()->loading());
        auto *day = part<AgendaDayView>(page, QStringLiteral("agendaDayView"));
        AgendaEventTile *tile = nullptr;
        QTRY_VERIFY((tile = tileNamed(day->hourRow(15), QStringLiteral("Rita Alves"))));
        QTest::mouseClick(tile, Qt::LeftButton);
        editor = waitForEditor();
        QVERIFY(editor);
        setText(part<QLineEdit>(editor, QStringLiteral("agendaEditorName")), QStringLiteral("Rita Alves Lima"));
        const QString named = QStringLiteral("SELECT COUNT(*) FROM agenda_appointments WHERE name = ?");

        m_backend->loseNextReplies(1);
        QTest::mouseClick(part(editor, QStringLiteral("agendaEditorSave")), Qt::LeftButton);
        QTRY_VERIFY(!editor->isSaving());
        QVERIFY(editor->errorText().has_value());
        QCOMPARE(m_window->findChild<AgendaEditor *>(), editor);
        QCOMPARE(storedValue(named, QStringLiteral("Rita Alves Lima")), QStringLiteral("1")); // applied, reply lost

        // The change carries the stamp it was read with: sent as a new action it would be
        // refused as changed by someone else; as the same action it gets its first answer.
        QTest::mouseClick(part(editor, QStringLiteral("agendaEditorSave")), Qt::LeftButton);
        QTRY_VERIFY(!m_window->findChild<AgendaEditor *>());
        QCOMPARE(storedValue(named, QStringLiteral("Rita Alves Lima")), QStringLiteral("1"));
        QCOMPARE(storedValue(named, QStringLiteral("Rita Alves")), QStringLiteral("0"));
        const QList<FakeBackend::Request> updates = m_backend->requestsFor(QStringLiteral("Agenda.Update"));
        QCOMPARE(updates.size(), 2);
        QVERIFY(!updates.first().comId.isEmpty());
        QCOMPARE(updates.last().comId, updates.first().comId);
    }

    // The clerk adds a phone after the lost reply and saves again: the retry goes under the
    // first id, the phone follows as a change of the appointment made (or changed), and one
    // appointment holds it.
    void anEditedRetryAfterALostReplyMakesOneAppointmentHoldingTheEdit_data()
    {
        QTest::addColumn<bool>("change");
        QTest::newRow("new appointment") << false;
        QTest::newRow("changed appointment") << true;
    }
    void anEditedRetryAfterALostReplyMakesOneAppointmentHoldingTheEdit()
    {
        QFETCH(bool, change);
        AgendaScreen *page = open();
        const QString action = change ? QStringLiteral("Agenda.Update") : QStringLiteral("Agenda.Create");
        AgendaEditor *editor = nullptr;
        if (change) {
            QTest::mouseClick(part<QWidget>(page, QStringLiteral("agendaHour15")), Qt::LeftButton, {}, QPoint(200, 10));
            QVERIFY((editor = waitForEditor()));
            QTest::keyClicks(part<QLineEdit>(editor, QStringLiteral("agendaEditorName")), QStringLiteral("Rui Editado"));
            QTest::mouseClick(part(editor, QStringLiteral("agendaEditorSave")), Qt::LeftButton);
            QTRY_VERIFY(!m_window->findChild<AgendaEditor *>());
            QTRY_VERIFY(!page->state()->loading());
            auto *day = part<AgendaDayView>(page, QStringLiteral("agendaDayView"));
            AgendaEventTile *tile = nullptr;
            QTRY_VERIFY((tile = tileNamed(day->hourRow(15), QStringLiteral("Rui Editado"))));
            QTest::mouseClick(tile, Qt::LeftButton);
            QVERIFY((editor = waitForEditor()));
            setText(part<QLineEdit>(editor, QStringLiteral("agendaEditorMobile")), QStringLiteral("912345678"));
        } else {
            QTest::mouseClick(part(page, QStringLiteral("agendaNew")), Qt::LeftButton);
            QVERIFY((editor = waitForEditor()));
            QTest::keyClicks(part<QLineEdit>(editor, QStringLiteral("agendaEditorName")), QStringLiteral("Rui Editado"));
        }
        const QString named = QStringLiteral("SELECT COUNT(*) FROM agenda_appointments WHERE name = ?");
        const QString holding = QStringLiteral("SELECT COUNT(*) FROM agenda_appointments WHERE phone = '219876543' "
                                               "AND name = ?");

        m_backend->loseNextReplies(1);
        QTest::mouseClick(part(editor, QStringLiteral("agendaEditorSave")), Qt::LeftButton);
        QTRY_VERIFY(!editor->isSaving());
        QVERIFY(editor->errorText().has_value());
        QCOMPARE(storedValue(named, QStringLiteral("Rui Editado")), QStringLiteral("1"));

        setText(part<QLineEdit>(editor, QStringLiteral("agendaEditorPhone")), QStringLiteral("219876543"));
        QTest::mouseClick(part(editor, QStringLiteral("agendaEditorSave")), Qt::LeftButton);
        QTRY_VERIFY(!m_window->findChild<AgendaEditor *>());
        qInfo("%s: %s appointment(s), %s holding the edit", QTest::currentDataTag(),
              qPrintable(storedValue(named, QStringLiteral("Rui Editado"))),
              qPrintable(storedValue(holding, QStringLiteral("Rui Editado"))));
        QCOMPARE(storedValue(named, QStringLiteral("Rui Editado")), QStringLiteral("1"));
        QCOMPARE(storedValue(holding, QStringLiteral("Rui Editado")), QStringLiteral("1"));
        const QList<FakeBackend::Request> sent = m_backend->requestsFor(action);
        QVERIFY(sent.size() >= 2);
        const FakeBackend::Request &retry = sent.at(sent.size() - (change ? 2 : 1));
        const FakeBackend::Request &lost = sent.at(sent.size() - (change ? 3 : 2));
        QCOMPARE(retry.comId, lost.comId);
        const QRegularExpression form(QStringLiteral("^[0-9]{13,}-[1-9][0-9]*$"));
        QVERIFY2(form.match(lost.comId).hasMatch(), qPrintable(lost.comId));
    }

    // The save's reply is lost and the clerk closes the editor, or the program starts anew (the
    // run's memory gone, only the secure store left). The next editor of that appointment, or the
    // next new one, opens with what was sent and says so; saved with an edit, it goes under its id
    // and one appointment holds the edit.
    void aLostSaveOutlivesItsEditor_data()
    {
        QTest::addColumn<bool>("change");
        QTest::addColumn<bool>("restart");
        QTest::newRow("new appointment, editor closed") << false << false;
        QTest::newRow("new appointment, restart") << false << true;
        QTest::newRow("changed appointment, editor closed") << true << false;
        QTest::newRow("changed appointment, restart") << true << true;
    }
    void aLostSaveOutlivesItsEditor()
    {
        QFETCH(bool, change);
        QFETCH(bool, restart);
        FakePlugins plugins;
        plugins.install();
        AgendaScreen *page = open();
        const QString name = QStringLiteral("Rui Guardado");
        const QString action = change ? QStringLiteral("Agenda.Update") : QStringLiteral("Agenda.Create");
        const auto reopen = [&]() -> AgendaEditor * {
            if (!change) {
                QTest::mouseClick(part(page, QStringLiteral("agendaNew")), Qt::LeftButton);
                return waitForEditor();
            }
            AgendaEventTile *tile = nullptr;
            auto *day = part<AgendaDayView>(page, QStringLiteral("agendaDayView"));
            [&] { QTRY_VERIFY((tile = tileNamed(day->hourRow(15), name))); }();
            QTest::mouseClick(tile, Qt::LeftButton);
            return waitForEditor();
        };
        AgendaEditor *editor = nullptr;
        if (change) {
            QTest::mouseClick(part<QWidget>(page, QStringLiteral("agendaHour15")), Qt::LeftButton, {}, QPoint(200, 10));
            QVERIFY((editor = waitForEditor()));
            QTest::keyClicks(part<QLineEdit>(editor, QStringLiteral("agendaEditorName")), name);
            QTest::mouseClick(part(editor, QStringLiteral("agendaEditorSave")), Qt::LeftButton);
            QTRY_VERIFY(!m_window->findChild<AgendaEditor *>());
            QTRY_VERIFY(!page->state()->loading());
            QVERIFY((editor = reopen()));
            setText(part<QLineEdit>(editor, QStringLiteral("agendaEditorMobile")), QStringLiteral("912345678"));
        } else {
            QVERIFY((editor = reopen()));
            QTest::keyClicks(part<QLineEdit>(editor, QStringLiteral("agendaEditorName")), name);
        }
        const QString named = QStringLiteral("SELECT COUNT(*) FROM agenda_appointments WHERE name = ?");
        const QString holding = QStringLiteral("SELECT COUNT(*) FROM agenda_appointments WHERE phone = '219876543' "
                                               "AND mobile = '%1' AND name = ?")
                                    .arg(change ? QStringLiteral("912345678") : QString());

        m_backend->loseNextReplies(1);
        QTest::mouseClick(part(editor, QStringLiteral("agendaEditorSave")), Qt::LeftButton);
        QTRY_VERIFY(!editor->isSaving());
        QVERIFY(editor->errorText().has_value());
        QCOMPARE(storedValue(named, name), QStringLiteral("1"));
        QTest::mouseClick(part(editor, QStringLiteral("agendaEditorClose")), Qt::LeftButton);
        QTRY_VERIFY(editor->guard()->question());
        editor->guard()->question()->findChild<QPushButton *>(QStringLiteral("unsavedEditsDiscard"))->click();
        QTRY_VERIFY(!m_window->findChild<AgendaEditor *>());
        if (restart) {
            OfficePendingWrites::forgetRunForTesting();
        }

        QVERIFY((editor = reopen()));
        const QString kept =
            QStringLiteral("Esta gravação ficou sem resposta e pode já estar feita. Guardar confirma-a sem a repetir.");
        QCOMPARE(editor->errorText(), std::optional<QString>(kept));
        QCOMPARE(part<QLineEdit>(editor, QStringLiteral("agendaEditorName"))->text(), name);
        QCOMPARE(part<QLineEdit>(editor, QStringLiteral("agendaEditorMobile"))->text(),
                 change ? QStringLiteral("912345678") : QString());
        setText(part<QLineEdit>(editor, QStringLiteral("agendaEditorPhone")), QStringLiteral("219876543"));
        QTest::mouseClick(part(editor, QStringLiteral("agendaEditorSave")), Qt::LeftButton);
        QTRY_VERIFY(!m_window->findChild<AgendaEditor *>());
        qInfo("%s: %s appointment(s), %s holding the edit", QTest::currentDataTag(),
              qPrintable(storedValue(named, name)), qPrintable(storedValue(holding, name)));
        QCOMPARE(storedValue(named, name), QStringLiteral("1"));
        QCOMPARE(storedValue(holding, name), QStringLiteral("1"));
        const QList<FakeBackend::Request> sent = m_backend->requestsFor(action);
        // The lost one and its resend, then (for a change) the edit as a change of its own.
        QCOMPARE(sent.size(), change ? 3 : 2);
        const FakeBackend::Request &lost = sent.at(sent.size() - (change ? 3 : 2));
        QCOMPARE(sent.at(sent.size() - (change ? 2 : 1)).comId, lost.comId);
        const QRegularExpression form(QStringLiteral("^[0-9]{13,}-[1-9][0-9]*$"));
        QVERIFY2(form.match(lost.comId).hasMatch(), qPrintable(lost.comId));

        // Confirmed, it is no longer kept: the next new appointment opens blank.
        QTRY_VERIFY(!page->state()->loading());
        QTest::mouseClick(part(page, QStringLiteral("agendaNew")), Qt::LeftButton);
        QVERIFY((editor = waitForEditor()));
        QVERIFY(!editor->errorText().has_value());
        QVERIFY(part<QLineEdit>(editor, QStringLiteral("agendaEditorName"))->text().isEmpty());
    }

    void typedValuesAreNotThrownAwayWithoutAsking()
    {
        AgendaScreen *page = open();
        QTest::mouseClick(part(page, QStringLiteral("agendaNew")), Qt::LeftButton);
        AgendaEditor *editor = waitForEditor();
        QVERIFY(editor);
        QTest::keyClicks(part<QLineEdit>(editor, QStringLiteral("agendaEditorName")), QStringLiteral("Rita Alves"));
        const auto answer = [editor](const char *button) {
            QTRY_VERIFY(editor->guard()->question());
            QCOMPARE(editor->guard()->question()->text(), UnsavedEditsGuard::questionText);
            editor->guard()->question()->findChild<QPushButton *>(QLatin1String(button))->click();
        };
        QTest::mouseClick(part(editor, QStringLiteral("agendaEditorClose")), Qt::LeftButton);
        answer("unsavedEditsKeep");
        QCoreApplication::processEvents();
        QCOMPARE(m_window->findChild<AgendaEditor *>(), editor);
        QCOMPARE(part<QLineEdit>(editor, QStringLiteral("agendaEditorName"))->text(), QStringLiteral("Rita Alves"));

        QTest::keyClick(part<QLineEdit>(editor, QStringLiteral("agendaEditorName")), Qt::Key_Escape);
        answer("unsavedEditsDiscard");
        QTRY_VERIFY(!m_window->findChild<AgendaEditor *>());
        QCOMPARE(sent(QStringLiteral("Agenda.Create")), 0);
    }

    void anAppointmentGoneSinceTheLoadIsNotFound()
    {
        AgendaScreen *page = open();
        QSqlQuery(sample().database()).exec(QStringLiteral("DELETE FROM agenda_appointments WHERE name = 'Revisão'"));
        auto *day = part<AgendaDayView>(page, QStringLiteral("agendaDayView"));
        AgendaEventTile *tile = tileNamed(day->hourRow(9), QStringLiteral("Revisão"));
        QVERIFY(tile);
        QTest::mouseClick(tile, Qt::LeftButton);
        QTRY_COMPARE(page->state()->error(), std::optional<QString>(QStringLiteral("Marcação não encontrada.")));
        QVERIFY(!m_window->findChild<AgendaEditor *>());
    }
};

QTEST_MAIN(TstAgendaScreen)
#include "tst_agenda_screen.moc"
