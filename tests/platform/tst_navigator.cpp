/*
 * Drives a navigator whose routes, pages and dialogs alike, form one stack, and checks that
 * whoever opened a route gets an answer however it ends. Opening a route gives a task; the tests
 * hand it to a small coroutine that stores the outcome in a shared record, then act on the stack
 * and wait for that record. A value passed to pop arrives as the result, and the other ways of
 * closing give an empty one. Dimming, clicks outside a dialog and the snack bar are checked on a
 * shown window.
 */
#include "platform/ui/navigator.h"
#include "platform/ui/snack_bar.h"

#include "await_task.h"

#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QPointer>
#include <QTest>

#include <algorithm>

namespace {
// A dialog that may be told to refuse closing, as one does while it saves.
class RefusingDialog : public QDialog
{
public:
    bool refuse = false;
    // Escape and closing the window both reach a QDialog through this virtual, so holding back the
    // base call keeps the dialog open on those paths too.
    void reject() override
    {
        if (!refuse) {
            QDialog::reject();
        }
    }
};
} // namespace

class TestNavigator : public QObject
{
    Q_OBJECT

private:
    // A started push whose outcome is collected when it completes.
    struct Watch
    {
        bool done = false;
        RouteResult result;
    };
    // Callers drop the returned task and look only at the record. The shared pointer is copied
    // into the coroutine, so the record stays alive even if the test function has already
    // returned.
    static QCoro::Task<void> watch(QCoro::Task<RouteResult> task, std::shared_ptr<Watch> out)
    {
        out->result = co_await std::move(task);
        // Set after the result, so a test that sees done can read the result.
        out->done = true;
    }

private Q_SLOTS:
    void pushThenPopWithValueResumesWithIt()
    {
        QWidget window;
        Navigator nav(&window);
        nav.resetTo(new QLabel(QStringLiteral("home")));
        auto *page = new QLabel(QStringLiteral("second"));
        auto w = std::make_shared<Watch>();
        // The push takes effect during this call: the new page is expected on top right after it,
        // with no event loop in between.
        watch(nav.push(page), w);
        QCOMPARE(nav.currentPage(), page);
        QCOMPARE(nav.routeCount(), 2);
        QVERIFY(nav.canPop());
        nav.pop(QVariant(42));
        // The waiter may resume only from the event loop, so its end is waited for, while the
        // stack itself is checked directly.
        QVERIFY(KivoTest::waitFor([&] { return w->done; }));
        QVERIFY(w->result.has_value());
        QCOMPARE(w->result->toInt(), 42);
        QCOMPARE(nav.routeCount(), 1);
        QVERIFY(!nav.canPop());
    }

    void pageClosedByAnyPathCompletesWithNone_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("pop without value") << "pop";
        QTest::newRow("page destroyed") << "delete";
        QTest::newRow("stack reset") << "reset";
    }

    void pageClosedByAnyPathCompletesWithNone()
    {
        QFETCH(QString, how);
        QWidget window;
        Navigator nav(&window);
        auto *home = new QLabel(QStringLiteral("home"));
        nav.resetTo(home);
        auto *page = new QLabel(QStringLiteral("page"));
        auto w = std::make_shared<Watch>();
        watch(nav.push(page), w);
        if (how == u"pop") {
            nav.pop();
        } else if (how == u"delete") {
            // The page goes away without the navigator being told; its route must still leave the
            // stack and its waiter must still end.
            delete page;
        } else {
            // The whole stack is replaced, so the count of 1 checked below is the new page here
            // and the home page in the other two rows.
            nav.resetTo(new QLabel(QStringLiteral("sign-in")));
        }
        QVERIFY(KivoTest::waitFor([&] { return w->done; }));
        QVERIFY(!w->result.has_value());
        QCOMPARE(nav.routeCount(), 1);
    }

    void resetToAPageOnTheStackKeepsIt_data()
    {
        QTest::addColumn<int>("position"); // of the page re-added, from the bottom
        QTest::newRow("root page") << 0;
        QTest::newRow("middle page") << 1;
        QTest::newRow("top page") << 2;
    }

    void resetToAPageOnTheStackKeepsIt()
    {
        QFETCH(int, position);
        QWidget window;
        Navigator nav(&window);
        QList<QPointer<QLabel>> pages;
        QList<std::shared_ptr<Watch>> watches;
        // The bottom page comes from resetTo and has no waiter, so there are three pages but only
        // two watches.
        nav.resetTo(new QLabel(QStringLiteral("page 0")));
        pages.append(qobject_cast<QLabel *>(nav.currentPage()));
        for (int i = 1; i < 3; ++i) {
            auto *page = new QLabel(QStringLiteral("page %1").arg(i));
            pages.append(page);
            watches.append(std::make_shared<Watch>());
            watch(nav.push(page), watches.last());
        }
        QLabel *kept = pages.at(position);
        // For positions 1 and 2 the kept page was itself pushed, and its waiter must end with none
        // although the page lives on as the root.
        nav.resetTo(kept);
        // Pending deletions run; every pushed page's waiter ends with none.
        QVERIFY(KivoTest::waitFor([&] {
            return std::all_of(watches.cbegin(), watches.cend(), [](const auto &w) { return w->done; });
        }));
        // An ordinary pass over the event queue can leave deferred deletions pending, so they are
        // sent explicitly before the pointers are checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY2(pages.at(position), "the re-added page was deleted");
        QCOMPARE(nav.routeCount(), 1);
        QCOMPARE(nav.currentPage(), kept);
        QCOMPARE(nav.stack()->currentWidget(), kept);
        for (int i = 0; i < pages.size(); ++i) {
            if (i != position) {
                QVERIFY(pages.at(i).isNull());
            }
        }
        // The kept page is still a route: popping to it or deleting it behaves as for any root.
        QVERIFY(!nav.canPop());
        delete kept;
        QCOMPARE(nav.routeCount(), 0);
    }

    void poppingRoutesAboveAPageClosesItsDialogs()
    {
        QWidget window;
        window.resize(400, 300);
        window.show();
        Navigator nav(&window);
        auto *home = new QLabel(QStringLiteral("home"));
        nav.resetTo(home);
        auto *page = new QLabel(QStringLiteral("page"));
        auto pageWatch = std::make_shared<Watch>();
        watch(nav.push(page), pageWatch);
        // The navigator deletes the dialog after closing it; the QPointer turns null then, which
        // the last check of this test relies on.
        QPointer<QDialog> dialog = new QDialog;
        auto dialogWatch = std::make_shared<Watch>();
        watch(nav.showDialog(dialog), dialogWatch);
        QVERIFY(dialog->isVisible());
        QCOMPARE(nav.topRoute(), dialog.data());

        // The target itself stays. Of home, page and dialog, the upper two are closed and home
        // remains.
        nav.popUntil(home);
        QVERIFY(KivoTest::waitFor([&] { return dialogWatch->done && pageWatch->done; }));
        QVERIFY(!dialogWatch->result.has_value());
        QVERIFY(!pageWatch->result.has_value());
        QCOMPARE(nav.routes(), QList<QWidget *>{home});
        // Waited for separately, since the waiter can end before the dialog object is deleted.
        QVERIFY(KivoTest::waitFor([&] { return dialog.isNull(); }));
    }

    void dialogReturnsPoppedValueAndRejectGivesNone()
    {
        QWidget window;
        window.show();
        Navigator nav(&window);
        nav.resetTo(new QLabel(QStringLiteral("home")));

        auto *accepted = new QDialog;
        auto first = std::make_shared<Watch>();
        watch(nav.showDialog(accepted), first);
        QCOMPARE(Navigator::of(accepted), &nav);
        // The dialog is the top route, so pop closes it, and not the home page, and hands over the
        // value.
        nav.pop(QStringLiteral("chosen"));
        QVERIFY(KivoTest::waitFor([&] { return first->done; }));
        QCOMPARE(first->result.value_or(QVariant()).toString(), QStringLiteral("chosen"));

        auto *rejected = new QDialog;
        auto second = std::make_shared<Watch>();
        watch(nav.showDialog(rejected), second);
        // Closed from the dialog's own side, without a call to the navigator, which must still
        // drop the route.
        rejected->reject();
        QVERIFY(KivoTest::waitFor([&] { return second->done; }));
        QVERIFY(!second->result.has_value());
        QCOMPARE(nav.routeCount(), 1);
    }

    // While any dialog route is open the window behind is dimmed, over its whole size, and
    // only then: closing the last dialog (by pop, reject or deletion) takes the dimming away.
    void dialogsDimTheWindowBehindThem()
    {
        QWidget window;
        window.resize(500, 300);
        window.show();
        Navigator nav(&window);
        nav.resetTo(new QLabel(QStringLiteral("home")));
        // Looked up by object name on every call, so the answer follows a scrim that is created or
        // deleted along the way. No scrim and a hidden one both count as not dimmed.
        const auto scrim = [&window] { return window.findChild<QWidget *>(QStringLiteral("dialogScrim")); };
        const auto dimmed = [&] { return scrim() && scrim()->isVisible(); };
        QVERIFY(!dimmed());

        auto *first = new QDialog;
        watch(nav.showDialog(first), std::make_shared<Watch>());
        QVERIFY(dimmed());
        QCOMPARE(scrim()->geometry(), window.rect());
        window.resize(640, 420);
        // Retries while events run, because the scrim may follow the new window size a little
        // later.
        QTRY_COMPARE(scrim()->geometry(), window.rect());
        // The dimming is drawn over the page, not under it.
        const QImage shot = window.grab().toImage();
        QVERIFY(qGray(shot.pixel(5, 5)) < 200);

        QPointer<QDialog> second = new QDialog;
        watch(nav.showDialog(second), std::make_shared<Watch>());
        // Closing one of two dialogs must not take the dimming away, so the navigator has to look
        // at the routes left and not merely react to a close.
        second->reject();
        QTRY_VERIFY(second.isNull());
        QVERIFY2(dimmed(), "the first dialog is still open");
        nav.pop();
        QVERIFY(!dimmed());

        QPointer<QDialog> third = new QDialog;
        watch(nav.showDialog(third), std::make_shared<Watch>());
        QVERIFY(dimmed());
        // Deletion bypasses both pop and reject, yet the dimming must be gone as soon as delete
        // returns.
        delete third;
        QVERIFY(!dimmed());
        // A page pushed without a dialog is never dimmed.
        watch(nav.push(new QLabel(QStringLiteral("page"))), std::make_shared<Watch>());
        QVERIFY(!dimmed());
    }

    void outsideClickClosesOnlyADialogThatAllowsIt_data()
    {
        QTest::addColumn<bool>("closeOnOutsideClick");
        QTest::addColumn<bool>("refuses");
        QTest::addColumn<bool>("closes");
        QTest::newRow("allowed") << true << false << true;
        QTest::newRow("not asked") << false << false << false;
        QTest::newRow("dialog refuses") << true << true << false;
    }

    void outsideClickClosesOnlyADialogThatAllowsIt()
    {
        QFETCH(bool, closeOnOutsideClick);
        QFETCH(bool, refuses);
        QFETCH(bool, closes);
        QWidget window;
        window.resize(600, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Navigator nav(&window);
        auto *page = new QPushButton(QStringLiteral("behind"));
        nav.resetTo(page);
        QSignalSpy pageClicks(page, &QPushButton::clicked);

        QPointer<RefusingDialog> dialog = new RefusingDialog;
        // Set before the dialog opens. The outside click has to ask the dialog through reject(),
        // so a refusing one stays open even though the option allows closing.
        dialog->refuse = refuses;
        dialog->resize(100, 80);
        auto outcome = std::make_shared<Watch>();
        watch(nav.showDialog(dialog, DialogOptions{closeOnOutsideClick}), outcome);
        QVERIFY(dialog->isVisible());
        // Through the window, as the platform delivers it, at the page's centre.
        const QPoint behind = page->mapTo(&window, page->rect().center());
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, behind);
        QCoreApplication::processEvents();

        // No further waiting here: one pass over the events has to be enough for the dialog to
        // close and its waiter to end.
        QCOMPARE(outcome->done, closes);
        if (closes) {
            QVERIFY(!outcome->result.has_value());
            QCOMPARE(nav.routeCount(), 1);
            QVERIFY(page->isEnabled());
        } else {
            QVERIFY(dialog && dialog->isVisible());
        }
        // In all three rows the click is swallowed. A click that closes the dialog must not also
        // press the button behind it.
        QCOMPARE(pageClicks.count(), 0);
    }

    void snackBarReplacesThePreviousOne()
    {
        QWidget window;
        window.resize(600, 400);
        window.show();
        SnackBar::show(&window, QStringLiteral("first"));
        // Shown with no pause after the first, so the second must take its place at once and not
        // queue behind it.
        SnackBar::show(&window, QStringLiteral("second"));
        QCOMPARE(SnackBar::currentText(&window), QStringLiteral("second"));
    }
};

QTEST_MAIN(TestNavigator)
#include "test_wait.h"
#include "tst_navigator.moc"
