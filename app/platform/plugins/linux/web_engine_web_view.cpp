// Built into its plug-in module only (see platform/plugins/modules).
#ifdef KIVO_PLUGIN_MODULE

#include "platform/plugins/linux/web_engine_web_view.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QVBoxLayout>
#include <QWebEngineView>

#include <unistd.h>

// Qt's global shared context, which QCoreApplication makes at start-up only when asked to.
Q_GUI_EXPORT QOpenGLContext *qt_gl_global_share_context();
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);

namespace {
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
    // WebEngine draws through the application's shared OpenGL context, which the program
    // does not make at start-up (it would load the GL driver before the sign-in window). It
    // is made here, before the first view: no other OpenGL context exists yet to share with.
    if (!qt_gl_global_share_context()) {
        auto *context = new QOpenGLContext(QCoreApplication::instance());
        if (context->create()) {
            qt_gl_set_global_share_context(context);
        }
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
}

WebViewWidget *WebEngineWebView::createView(QWidget *parent)
{
    prepareSandboxForCurrentUser();
    return new WebEngineViewWidget(parent);
}

// The module's entry point, found by PluginModule when the plug-in is first used.
extern "C" Q_DECL_EXPORT Plugin *kivoCreateWebView()
{
    return new WebEngineWebView();
}

#endif // KIVO_PLUGIN_MODULE
