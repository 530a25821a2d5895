// Built into its plug-in module only (see platform/plugins/modules).
#ifdef KIVO_PLUGIN_MODULE

#include "platform/plugins/linux/web_engine_web_view.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QVBoxLayout>
#include <QWebEngineView>

#include <unistd.h>

// Qt Gui's setter of the application's shared OpenGL context, private to Qt.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);

namespace {
// WebEngine draws through the application's shared OpenGL context and crashes on its first
// page without one. The public way, Qt::AA_ShareOpenGLContexts before the QApplication, makes
// it at start-up: that loads the GL driver before the sign-in window and more than doubles the
// time to it. No public call makes it later, so the first view does, through the private setter
// (no other OpenGL context exists yet to share with).
void shareOpenGLWithWebEngine()
{
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    if (!QOpenGLContext::globalShareContext()) {
        auto *context = new QOpenGLContext(QCoreApplication::instance());
        if (context->create()) {
            qt_gl_set_global_share_context(context);
        }
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

class WebEngineViewWidget : public WebViewWidget
{
public:
    explicit WebEngineViewWidget(QWidget *parent)
        : WebViewWidget(parent)
        , m_view(new QWebEngineView(this))
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_view);
        connect(m_view, &QWebEngineView::loadFinished, this, &WebViewWidget::loadFinished);
    }

    void setHtml(const QString &html, const QUrl &baseUrl) override { m_view->setHtml(html, baseUrl); }
    void load(const QUrl &url) override { m_view->load(url); }

private:
    QWebEngineView *m_view;
};
} // namespace

void WebEngineWebView::prepareSandboxForCurrentUser()
{
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
}

WebViewWidget *WebEngineWebView::createView(QWidget *parent)
{
    shareOpenGLWithWebEngine();
    prepareSandboxForCurrentUser();
    return new WebEngineViewWidget(parent);
}

// The module's entry point, found by PluginModule when the plug-in is first used.
extern "C" Q_DECL_EXPORT Plugin *kivoCreateWebView()
{
    return new WebEngineWebView();
}

#endif // KIVO_PLUGIN_MODULE
