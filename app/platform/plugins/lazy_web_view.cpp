/*
 * Makes web page widgets through a plug-in module; a missing plug-in's exception reaches the
 * caller of createView().
 */
#include "platform/plugins/lazy_web_view.h"

LazyWebView::LazyWebView()
    : m_module(QStringLiteral("kivo_web_view"), QByteArrayLiteral("kivoCreateWebView"),
               QStringLiteral("In-app web pages are not available on this system"))
{
}

WebViewWidget *LazyWebView::createView(QWidget *parent)
{
    return m_module.get<WebView>().createView(parent);
}
