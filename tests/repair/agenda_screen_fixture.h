/*
 * Prepares an agenda page with two stored appointments and gives tests the means to act on it and
 * read it back. setUpFixture() fixes clock and locale, builds the window and stores the
 * appointments; open() then pushes the page and waits for its first read. The free functions read
 * the visible result from the widgets, while storedValue() and agendaSentFields() show what
 * reached the database and the server. tearDownFixture() must follow, since clock and locale are
 * global.
 */
#pragma once

// The agenda page against the sample back end in-process, on a fixed day (Wednesday 11 March
// 2026): what its tests share.
#include "repair_page_fixture.h"

#include "core/texts/pos_locale_controller.h"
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
#include "repair/agenda/agenda_screen.h"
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

namespace AgendaScreenTest {
inline const QString unconfirmed =
    QStringLiteral("O servidor não confirmou a marcação. Gravar de novo não a grava duas vezes.");

// The fields of a request after its page, in order.
inline QList<std::pair<QString, QString>> agendaSentFields(const FakeBackend::Request &request)
{
    QList<std::pair<QString, QString>> out;
    bool afterPage = false;
    for (const auto &[name, value] : OfficeBackendFixture::requestFields(request)) {
        if (afterPage) {
            out.append({name, value});
        }
        // Set after the append, so Page itself is left out: A, Page, B, C gives B, C. A request
        // without Page gives an empty list.
        afterPage = afterPage || name == QLatin1String("Page");
    }
    return out;
}

// Hidden tiles are skipped. Each visible tile must have its subtitle label, as the lookup is not
// checked.
inline QStringList subtitles(QWidget *row)
{
    QStringList out;
    for (const AgendaEventTile *tile : row->findChildren<AgendaEventTile *>()) {
        if (tile->isVisible()) {
            out.append(tile->findChild<QLabel *>(QStringLiteral("agendaTileSubtitle"))->text());
        }
    }
    return out;
}

// Null when no visible tile carries the name; with duplicates the first one found wins.
inline AgendaEventTile *tileNamed(QWidget *root, const QString &name)
{
    for (AgendaEventTile *tile : root->findChildren<AgendaEventTile *>()) {
        if (tile->isVisible() && tile->event().value(QStringLiteral("Nome")) == name) {
            return tile;
        }
    }
    return nullptr;
}

// Null for a day the grid has no cell for.
inline AgendaDayCell *cellOf(AgendaScreen *page, const QDate &day)
{
    for (AgendaDayCell *cell : page->findChild<AgendaGridView *>()->cells()) {
        if (cell->day() == day) {
            return cell;
        }
    }
    return nullptr;
}

// Unlike subtitles(), this includes hidden labels; only the date is left out.
inline QStringList cellTexts(AgendaDayCell *cell)
{
    QStringList out;
    for (const QLabel *label : cell->findChildren<QLabel *>()) {
        if (label->objectName() != QLatin1String("agendaCellDate")) {
            out.append(label->text());
        }
    }
    return out;
}
} // namespace AgendaScreenTest

// The page on its fixed day, with two appointments of that day stored.
class AgendaScreenFixture : public RepairPageFixture
{
protected:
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
        // The start must read like "2026-03-11 09:30:00": the first 10 characters give the day,
        // and 5 from position 11 give 09:30.
        query.addBindValue(start.left(10));
        query.addBindValue(start.mid(11, 5));
        query.addBindValue(start);
        // Stored texts are never NULL.
        query.addBindValue(end.isNull() ? QStringLiteral("") : end);
        // The placeholders are positional, so values are bound in the column order: day, hour,
        // start, end, name, colour.
        query.addBindValue(name);
        query.addBindValue(colour.isNull() ? QStringLiteral("") : colour);
        if (!query.exec()) {
            qFatal("fixture: %s", qPrintable(query.lastError().text()));
        }
        return query.lastInsertId().toString();
    }

    // The statement takes one placeholder. A failed query, no row and a NULL all come back as an
    // empty string.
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
        // The lambda takes its values as parameters because they are copied into the coroutine
        // frame. Captures would sit in the temporary closure, which is gone after this statement
        // while the push may still be running.
        TaskRunner::run(m_navigator, [](Navigator *n, QWidget *p) -> QCoro::Task<void> { co_await n->push(p); }(
                                         m_navigator, page));
        // QTRY_VERIFY leaves with a bare return, which a function returning a value does not
        // allow, hence the void lambda. After a timeout the test is marked failed, but the page is
        // still returned.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!page->state()->loading(), 10000); }();
        return page;
    }

    int sent(const QString &action) const { return int(m_backend->requestsFor(action).size()); }

    // Ends the whole run when the part is missing, so callers may use the result unchecked.
    template <typename T = QPushButton>
    static T *part(QWidget *root, const QString &name)
    {
        T *found = root->findChild<T *>(name);
        if (!found) {
            qFatal("no %s", qPrintable(name));
        }
        return found;
    }

    // Null if no editor appears in time; the failure is recorded, but the caller goes on.
    AgendaEditor *waitForEditor()
    {
        AgendaEditor *editor = nullptr;
        [&] { QTRY_VERIFY((editor = m_window->findChild<AgendaEditor *>())); }();
        return editor;
    }

    // Goes through key events, so the field reacts as to a user, including textEdited, which
    // QLineEdit::setText() does not emit.
    static void setText(QLineEdit *edit, const QString &text)
    {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }

    void setUpFixture()
    {
        // Noon local time, in microseconds. Set before the page exists, so that it opens on this
        // day.
        Clock::setForTesting([] { return QDateTime(QDate(2026, 3, 11), QTime(12, 0)).toMSecsSinceEpoch() * 1000; });
        DeviceLocale::setForTesting(QStringLiteral("pt-PT"));
        setUpPage();
        addAppointment(QStringLiteral("Revisão"), QStringLiteral("2026-03-11 09:30:00"),
                       QStringLiteral("2026-03-11 10:15:00"), QStringLiteral("#ff8800"));
        // Same start as the one above but no end and no colour, which are stored as empty texts.
        addAppointment(QStringLiteral("Sem fim"), QStringLiteral("2026-03-11 09:30:00"));
    }

    void tearDownFixture()
    {
        // The page goes first, while clock and locale are still the fixed ones.
        tearDownPage();
        Clock::setForTesting({});
        DeviceLocale::setForTesting(QString());
        PosLocaleController::followDevice();
    }
};
