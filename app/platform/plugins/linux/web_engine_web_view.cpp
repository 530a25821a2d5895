// Built into its plug-in module only (see platform/plugins/modules).
#ifdef KIVO_PLUGIN_MODULE

#include "platform/plugins/linux/web_engine_web_view.h"

#include <QVBoxLayout>
#include <QWebEngineView>

#include <unistd.h>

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
