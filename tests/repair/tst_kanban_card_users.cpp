// The card dialog's users tab and the permissions dialog against the sample back end
// in-process (scripted replies only for the shapes it never gives): the row of all users and
// rows without their key, the permission lines, and a dialog with no lines or no reply.
#include "repair/board/card/kanban_card_dialog.h"

#include "platform/ui/navigator.h"
#include "platform/ui/task_runner.h"
#include "repair/board/card/kanban_card_dialog_state.h"
#include "repair/board/card/kanban_permissions_dialog.h"
#include "repair/board/kanban_card_table.h"
#include "repair/records/kanban_service.h"

#include "fake_backend.h"
#include "kanban_card_test_base.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QTest>
#include <QToolButton>

// Each test drives the real dialogs with simulated clicks, then checks both what the widgets show
// and which requests reached the back end. Replies and window events arrive later, so positive
// checks wait with the QTRY macros, while a check that nothing happened first has to let pending
// events run. The table-driven tests cover how a reply becomes permission lines and what the
// dialog says when there are none.
class TstKanbanCardUsers : public KanbanCardTestBase
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once, ahead of the first init(), so the certificate authority is trusted before any
    // back end is set up.
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }

    // Qt Test calls init() and cleanup() around every data row, not just every test function, so
    // each row starts with its own set-up.
    void init() { setUpBackEnd(true); }
    void cleanup() { tearDownBackEnd(); }

    void theAllRowAndRowsWithoutTheirKey()
    {
        // The order of these three replies fixes the row numbers used below: 0 is the row of all
        // users, 1 has no UserID, 2 is an ordinary user.
        Fields all{{QStringLiteral("UserID"), QStringLiteral("All")}};
        Fields nameless{{QStringLiteral("Data_Criacao"), QStringLiteral("2026-12-01")}};
        Fields named{{QStringLiteral("UserID"), QStringLiteral("tecnico")}};
        // Registered before the dialog is opened so that its read of the users meets this reply.
        // The rows are captured by value because the handler runs later.
        m_backend->on(QStringLiteral("JQ"), QStringLiteral("Kanban.Users"), [all, nameless, named](const FakeBackend::Request &) {
            return SoapReply::jqRows({all, nameless, named});
        });
        KanbanCardDialog *dialog = openOn(KanbanCardDialogState::users);
        const int users = KanbanCardDialogState::users;
        // The two odd rows are treated differently: the row of all users has no buttons at all,
        // while the row without its key keeps its button but disabled.
        QVERIFY(tableOf(dialog, users)->buttons(0).isEmpty());
        QVERIFY(!rowButton(dialog, users, 1, QStringLiteral("Remover utilizador"))->isEnabled());
        QVERIFY(rowButton(dialog, users, 2, QStringLiteral("Remover utilizador"))->isEnabled());
        QTableView *view = tableOf(dialog, users)->view();
        // The back end's name of that row is a word of its own, not the desk's.
        QCOMPARE(view->model()->index(0, 0).data().toString(), QStringLiteral("Todos os utilizadores"));
        QCOMPARE(view->model()->index(2, 0).data().toString(), QStringLiteral("tecnico"));
        // The click goes to the viewport because that is the widget in an item view that receives
        // mouse events, and visualRect() gives its coordinates relative to it.
        const auto clickLine = [view](int row) {
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(row, 0)).center());
        };
        clickLine(0);
        clickLine(1);
        // Without this turn of the event loop, the two checks below could pass merely because a
        // dialog queued by the clicks had not been created yet.
        QCoreApplication::processEvents();
        QVERIFY(!m_window->findChild<KanbanPermissionsDialog *>());
        QCOMPARE(sent(QStringLiteral("Kanban.Permissions")), 0);
        clickLine(2);
        KanbanPermissionsDialog *permissions = nullptr;
        // The assignment inside the condition keeps the pointer once the wait succeeds; the extra
        // parentheses mark it as intended.
        QTRY_VERIFY((permissions = m_window->findChild<KanbanPermissionsDialog *>()));
        QTRY_COMPARE(sent(QStringLiteral("Kanban.Permissions")), 1);
        // The request has to carry both the card and the user, the latter being the key of the
        // clicked row.
        const FakeBackend::Request request = m_backend->requestsFor(QStringLiteral("Kanban.Permissions")).first();
        QCOMPARE(request.field(QStringLiteral("Query")), laptopId());
        QCOMPARE(request.field(QStringLiteral("User")), QStringLiteral("tecnico"));
        // Another user of the sample back end may only look.
        QTRY_COMPARE(permissions->findChildren<QWidget *>(QStringLiteral("kanbanPermission")).size(), 21);
        const QList<QWidget *> lines = permissions->findChildren<QWidget *>(QStringLiteral("kanbanPermission"));
        // The accessible name carries the answer as a word, so a line can be understood without
        // seeing its tick or cross.
        QCOMPARE(lines.first()->accessibleName(), QStringLiteral("Ficheiros — ver: sim"));
        QCOMPARE(lines.last()->accessibleName(), QStringLiteral("Cartão — mover: não"));
        // The pop-up grows from its progress bar to show the lines, within most of the window.
        auto *list = permissions->findChild<QScrollArea *>(QStringLiteral("kanbanPermissionsList"));
        QVERIFY(list);
        // The list must reach the smaller of its full content and half the window. With a window
        // of 1000, content of 300 needs 300, and content of 700 needs only 500.
        QTRY_VERIFY(list->viewport()->height() >= qMin(list->widget()->sizeHint().height(), m_window->height() / 2));
        // All of it on the screen, "Fechar" included, though the window is taller than the screen.
        const QRect screen = permissions->screen()->availableGeometry();
        // A precondition of the check below: if the window fitted on the screen, a dialog kept
        // merely within the window would pass as well.
        QVERIFY(m_window->height() > screen.height());
        // Once the window system has given it its grown size.
        QTRY_VERIFY(permissions->height() > list->viewport()->height());
        QVERIFY2(screen.contains(permissions->frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                             .arg(permissions->x())
                                                                             .arg(permissions->y())
                                                                             .arg(permissions->width())
                                                                             .arg(permissions->height())));
        auto *close = permissions->findChild<QPushButton *>(QStringLiteral("kanbanPermissionsClose"));
        QVERIFY(close->isVisible());
        // The screen's geometry is in global coordinates, so the button's corner is mapped to them
        // first; mapping leaves its size as it is.
        QVERIFY(screen.contains(QRect(close->mapToGlobal(QPoint(0, 0)), close->size())));
        // A click outside closes it (through the window, as the platform delivers it).
        QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
        // The search finds nothing only once the dialog has left the window's object tree, so the
        // pointers taken from it must not be used from here on.
        QTRY_VERIFY(!m_window->findChild<KanbanPermissionsDialog *>());
    }

    void permissionLines_data()
    {
        QTest::addColumn<Row>("row");
        QTest::addColumn<int>("line");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("TRUE in capitals ticks") << Row{{QStringLiteral("Change"), QStringLiteral("TRUE")}} << 19 << true;
        QTest::newRow("1 ticks") << Row{{QStringLiteral("State.Change"), QStringLiteral("1")}} << 20 << true;
        // Among the values tried here, only "true" in capitals and "1" tick; another affirmative
        // word counts as a refusal.
        QTest::newRow("yes crosses") << Row{{QStringLiteral("Change"), QStringLiteral("yes")}} << 19 << false;
        QTest::newRow("0 crosses") << Row{{QStringLiteral("Change"), QStringLiteral("0")}} << 19 << false;
        QTest::newRow("the usual spelling is not the reply's")
            << Row{{QStringLiteral("Permission.View"), QStringLiteral("1")}} << 12 << false;
        QTest::newRow("the reply's spelling") << Row{{QStringLiteral("Permisson.View"), QStringLiteral("1")}} << 12
                                             << true;
        QTest::newRow("a field missing crosses") << Row{{QStringLiteral("Change"), QStringLiteral("1")}} << 0 << false;
    }

    void permissionLines()
    {
        QFETCH(Row, row);
        QFETCH(int, line);
        QFETCH(bool, allowed);
        const std::optional<QList<KanbanPermissionsDialog::Line>> lines = KanbanPermissionsDialog::linesOf({row});
        QVERIFY(lines.has_value());
        // One field in the reply still gives all 21 lines, which is what makes fixed indexes
        // usable in the table.
        QCOMPARE(lines->size(), 21);
        QCOMPARE(lines->at(line).allowed, allowed);
        QCOMPARE(lines->at(12).label, QStringLiteral("Permissões — ver"));
        // No row at all and a row without fields both give no value, which keeps "nothing
        // returned" apart from a list in which everything is refused.
        QVERIFY(!KanbanPermissionsDialog::linesOf({}).has_value());
        QVERIFY(!KanbanPermissionsDialog::linesOf({Row()}).has_value());
    }

    void permissionsWithoutLinesOrAReply_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("text");
        // Nothing is scripted for this row, so the text follows from the sample back end's own
        // answer for a user it does not know.
        QTest::newRow("an unknown user") << false
                                         << "O servidor não devolveu permissões para este utilizador.";
        // The expected text is the general sentence, not the fault's own wording scripted below.
        QTest::newRow("a failed read") << true << "O servidor não aceitou o pedido.";
    }

    void permissionsWithoutLinesOrAReply()
    {
        QFETCH(bool, fails);
        QFETCH(QString, text);
        if (fails) {
            m_backend->on(QStringLiteral("JQ"), QStringLiteral("Kanban.Permissions"), [](const FakeBackend::Request &) {
                return FakeBackend::fault(QStringLiteral("Sem permissões agora"));
            });
        }
        // The dialog is opened directly rather than by clicking a row, so the user need not appear
        // in the users tab.
        TaskRunner::run(m_navigator, KanbanPermissionsDialog::show(m_navigator->currentPage(), m_api, laptopId(),
                                                                   QStringLiteral("ninguem")));
        KanbanPermissionsDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = m_window->findChild<KanbanPermissionsDialog *>()));
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("kanbanPermissionsTitle"))->text(),
                 QStringLiteral("Permissões · ninguem"));
        auto *shown = dialog->findChild<QLabel *>(QStringLiteral("kanbanPermissionsText"));
        // The text is read only once its label is visible, since the reply is handled after the
        // dialog has appeared.
        QTRY_VERIFY(shown->isVisible());
        QVERIFY2(shown->text().contains(text), qPrintable(shown->text()));
        // Neither case may leave permission lines behind, as crosses beside the message would read
        // as real refusals.
        QVERIFY(dialog->findChildren<QWidget *>(QStringLiteral("kanbanPermission")).isEmpty());
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("kanbanPermissionsClose")), Qt::LeftButton);
        QTRY_VERIFY(!m_window->findChild<KanbanPermissionsDialog *>());
    }
};

QTEST_MAIN(TstKanbanCardUsers)
#include "tst_kanban_card_users.moc"
