#pragma once

#include "platform/app_export.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class WebViewWidget;

// The map of the delivery page: the public map's embed page of the query in an in-app web
// view, made anew for every query, or a hint while the query is empty.
class APP_EXPORT ClassicDeliveryMap : public QWidget
{
    Q_OBJECT
public:
    explicit ClassicDeliveryMap(QWidget *parent = nullptr);

    QString query() const { return m_query; }
    void setQuery(const QString &query);

    // The page given to the web view for a query; `title` names the frame for screen readers.
    static QString pageHtml(const QString &title, const QString &query);

    WebViewWidget *webView() const;
    QLabel *hint() const;

private:
    void rebuild();

    QString m_query;
    QPointer<WebViewWidget> m_webView;
    QPointer<QLabel> m_hint;
};
