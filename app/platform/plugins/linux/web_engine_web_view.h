#pragma once

#include "platform/plugins/web_view.h"

// In-app web pages on Qt WebEngine.
class APP_EXPORT WebEngineWebView : public WebView
{
public:
    WebViewWidget *createView(QWidget *parent) override;

    // Chromium refuses to start its sandbox as root; there, and only there, it runs without
    // one. Must happen before the first page exists; later calls do nothing.
    static void prepareSandboxForCurrentUser();
};
