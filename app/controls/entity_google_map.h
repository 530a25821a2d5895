#pragma once

#include "platform/app_export.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class WebViewWidget;

// Where an address is: the public map's embed page in an in-app web view, or a prompt to
// fill in the address while it is blank.
class APP_EXPORT EntityGoogleMap : public QWidget
{
    Q_OBJECT
public:
    explicit EntityGoogleMap(const QString &address, QWidget *parent = nullptr);

    QString address() const { return m_address; }
    // A different (trimmed) address replaces the web view with a new one.
    void setAddress(const QString &address);

    // The page given to the web view for an address, the frame named by `title`.
    static QString pageHtml(const QString &title, const QString &address);

    WebViewWidget *webView() const;
    QLabel *prompt() const;

protected:
    // The web view's first showing (a tab opened) may make the window anew too.
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();

    QString m_address;
    QString m_shownAddress;
    QPointer<WebViewWidget> m_webView;
    QPointer<QLabel> m_prompt;
};
