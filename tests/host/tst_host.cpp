/*
 * Checks the main window and the started program from the outside. The plug-in order and the
 * window sizes are tested inside this process, with the size cases fed from data tables, while the
 * last test starts the real program as a child process and watches that it stays up. Each test
 * builds its own registry, window or process, so they share no state and do not depend on each
 * other's order.
 */
#include "main_window.h"

#include "platform/plugins/plugin_registry.h"
#include "platform/plugins/register_platform_plugins.h"

#include <QProcess>
#include <QTest>

class TestHost : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void registersTheNinePluginsInOrder()
    {
        PluginRegistry registry;
        registerPlatformPlugins(registry);
        // The list is compared as a whole, so a plug-in that is added, dropped or moved fails
        // here.
        QCOMPARE(registry.registrationOrder(),
                 (QStringList{QStringLiteral("file_chooser"), QStringLiteral("web_view"),
                              QStringLiteral("secure_storage"), QStringLiteral("text_to_speech"),
                              QStringLiteral("barcode_scanner"), QStringLiteral("bluetooth_printer"),
                              QStringLiteral("printing"), QStringLiteral("preferences_store"),
                              QStringLiteral("url_launcher")}));
    }

    void windowHasTheSpecifiedSizesAndKeepsContentAt16By10_data()
    {
        QTest::addColumn<QSize>("windowSize");
        QTest::addColumn<QSize>("contentSize");
        QTest::newRow("initial") << QSize(1280, 800) << QSize(1280, 800);
        // The shorter side decides the content size: a height of 800 allows 800 x 16 / 10 = 1280
        // of width, and the remaining 320 stay outside the content.
        QTest::newRow("wider") << QSize(1600, 800) << QSize(1280, 800);
        QTest::newRow("taller") << QSize(1280, 1000) << QSize(1280, 800);
        // The window stops at its minimum of 1024 x 640, which is itself 16 by 10, so the content
        // fills it.
        QTest::newRow("below minimum") << QSize(800, 500) << QSize(1024, 640);
    }

    void windowHasTheSpecifiedSizesAndKeepsContentAt16By10()
    {
        QFETCH(QSize, windowSize);
        QFETCH(QSize, contentSize);
        MainWindow window;
        QCOMPARE(window.minimumSize(), QSize(1024, 640));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The "initial" row does not resize, so it tests the size the window opens with by itself.
        if (windowSize != QSize(1280, 800)) {
            window.resize(windowSize);
        }
        // The content gets its new size once the resize events are handled, so the check waits for
        // it instead of comparing at once.
        QVERIFY(KivoTest::waitFor([&] { return window.content()->size() == contentSize; }, 2000));
    }

    void windowFitsTheScreenItOpensOn_data()
    {
        QTest::addColumn<QSize>("available");
        QTest::addColumn<QSize>("window");
        QTest::newRow("large screen") << QSize(1920, 1040) << QSize(1280, 800);
        // The 30 pixels of frame height come off first: 738 - 30 = 708, which is below 800, while
        // the width of 1280 still fits in 1366.
        QTest::newRow("1366 x 768 laptop") << QSize(1366, 738) << QSize(1280, 708);
        // The minimum wins over the screen, even though the window is then larger than the space
        // available.
        QTest::newRow("smaller than the minimum") << QSize(800, 600) << QSize(1024, 640);
    }

    void windowFitsTheScreenItOpensOn()
    {
        QFETCH(QSize, available);
        QFETCH(QSize, window);
        QCOMPARE(MainWindow::sizeFor(available, QSize(0, 30)), window);
    }

    void programStartsAndShowsItsWindow()
    {
        QProcess host;
        host.setProcessChannelMode(QProcess::MergedChannels);
        host.start(QStringLiteral(KIVO_HOST_BINARY), QStringList{});
        QVERIFY(host.waitForStarted(10000));
        // Still running after start-up: no crash, no early exit.
        QVERIFY(!host.waitForFinished(2000));
        // terminate only asks the program to end. Waiting for that matters, because destroying a
        // QProcess that still runs kills it.
        host.terminate();
        QVERIFY(host.waitForFinished(10000));
    }
};

QTEST_MAIN(TestHost)
#include "test_wait.h"
#include "tst_host.moc"
