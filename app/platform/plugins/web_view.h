/*
 * Separates showing a web page from the engine that renders it: the plug-in makes a widget,
 * callers give it HTML or an address, and loadFinished reports the outcome.
 */
#pragma once

#include "platform/plugins/plugin.h"

#include <QUrl>
#include <QWidget>

// A web page shown inside the application.
class APP_EXPORT WebViewWidget : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
    ~WebViewWidget() override;
    virtual void setHtml(const QString &html, const QUrl &baseUrl = {}) = 0;
    virtual void load(const QUrl &url) = 0;

Q_SIGNALS:
    void loadFinished(bool ok);
};

class APP_EXPORT WebView : public Plugin
{
public:
    QString pluginName() const override { return QStringLiteral("web_view"); }
    virtual WebViewWidget *createView(QWidget *parent) = 0;
};
