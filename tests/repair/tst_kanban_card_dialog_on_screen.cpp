// The card dialog on a real X screen (Xvfb, no window manager) with the real web view: the window
// the user sees, not only the widget's idea of it, stays where the dialog opened on every tab.
// Elsewhere (offscreen) it skips: a stand-in there cannot make the platform remake the window.
#include "repair/board/card/kanban_card_dialog.h"

#include "controls/entity_google_map.h"
#include "platform/plugins/lazy_web_view.h"
#include "platform/plugins/plugin_registry.h"
#include "platform/plugins/web_view.h"
#include "platform/ui/navigator.h"
#include "repair/board/card/kanban_card_dialog_state.h"

#include "fake_backend.h"
#include "kanban_card_test_base.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <QWindow>

#include <memory>

namespace {
// The strip of the screen left of the dialog, where the window would land if it jumped.
QImage leftOfDialog(const QRect &placed)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    const QRect strip(0, placed.top() + 40, qMax(1, placed.left() - 10), placed.height() - 80);
    return screen->grabWindow(0, strip.x(), strip.y(), strip.width(), strip.height()).toImage();
}
} // namespace

class TstKanbanCardDialogOnScreen : public KanbanCardTestBase
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }

    void init()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            QSKIP("needs a real X screen (run through scripts/with-xvfb)");
        }
        setUpBackEnd(true);
        PluginRegistry::instance().add(std::make_shared<LazyWebView>());
        m_window->move(0, 0);
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup()
    {
        if (m_backend) {
            tearDownBackEnd();
        }
    }

    void theDialogStaysWhereItOpenedOnEveryTab()
    {
        KanbanCardDialog *dialog = openOn(KanbanCardDialogState::data);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        const QRect placed = dialog->geometry();
        QVERIFY2(placed.x() > 100, "the dialog opens centred, away from the screen's edge");
        QTRY_COMPARE(dialog->windowHandle()->position(), placed.topLeft());
        const QImage before = leftOfDialog(placed);
        auto *tabs = dialog->findChild<QTabBar *>(QStringLiteral("kanbanCardTabs"));
        for (int tab = 1; tab < KanbanCardDialogState::tabCount; ++tab) {
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center());
            QTRY_VERIFY(dialog->state()->rows(tab).has_value() && !dialog->state()->loading(tab));
            if (tab == KanbanCardDialogState::maps) {
                auto *map = dialog->findChild<EntityGoogleMap *>();
                QTRY_VERIFY(map->webView() && map->webView()->isVisible());
            }
            // The native window, where X draws it, and the screen beside it.
            QTRY_COMPARE(dialog->windowHandle()->position(), placed.topLeft());
            QCOMPARE(dialog->geometry(), placed);
            QTRY_COMPARE(leftOfDialog(placed), before);
        }
    }
};

QTEST_MAIN(TstKanbanCardDialogOnScreen)
#include "tst_kanban_card_dialog_on_screen.moc"
