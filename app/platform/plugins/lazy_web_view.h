#pragma once

#include "platform/plugins/plugin_module.h"
#include "platform/plugins/web_view.h"

// In-app web pages from the WebEngine module, loaded when the first page is made.
class APP_EXPORT LazyWebView : public WebView
{
public:
    LazyWebView();
    WebViewWidget *createView(QWidget *parent) override;
    PluginModule &module() { return m_module; }

private:
    PluginModule m_module;
};
