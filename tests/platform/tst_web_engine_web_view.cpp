#include "platform/plugins/linux/web_engine_web_view.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineView>

#include <memory>

#include <unistd.h>

// Runs the real WebEngine plug-in offscreen.
class TestWebEngineWebView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsALocalPage()
    {
        WebEngineWebView plugin;
        QWidget window;
        window.resize(400, 300);
        std::unique_ptr<WebViewWidget> view(plugin.createView(&window));
        view->resize(400, 300);
        window.show();
        QSignalSpy finished(view.get(), &WebViewWidget::loadFinished);
        view->setHtml(QStringLiteral("<!DOCTYPE html><html><head><title>Mapa</title></head>"
                                     "<body><p id=\"m\">Morada da entidade</p></body></html>"));
        QVERIFY(finished.wait(60000) || !finished.isEmpty());
        QCOMPARE(finished.first().first().toBool(), true);

        auto *engineView = view->findChild<QWebEngineView *>();
        QVERIFY(engineView);
        QCOMPARE(engineView->title(), QStringLiteral("Mapa"));
        QString text;
        engineView->page()->toPlainText([&text](const QString &t) { text = t; });
        QTRY_COMPARE_WITH_TIMEOUT(text.trimmed(), QStringLiteral("Morada da entidade"), 10000);
    }

    void rootRunsWithoutTheSandbox()
    {
        // This test runs without --no-sandbox from outside: as root the page above could only
        // load because the plug-in turned the sandbox off for this process.
        if (::geteuid() != 0) {
            QSKIP("not running as root");
        }
        QVERIFY(!qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").contains("--no-sandbox"));
        QVERIFY(qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"));
    }
};

int main(int argc, char *argv[])
{
    // As in the program: no shared OpenGL contexts, WebEngine loaded after the application.
    QApplication app(argc, argv);
    TestWebEngineWebView test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_web_engine_web_view.moc"
