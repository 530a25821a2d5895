/*
 * Builds the two widgets a map frame can show: a centred text on white, or a web view loaded with
 * the given HTML.
 */
#include "controls/map_frame_parts.h"

#include "platform/plugins/plugin_registry.h"
#include "platform/plugins/web_view.h"

#include <QLabel>
#include <QPalette>

namespace MapFrameParts {

QLabel *prompt(QWidget *parent, const QString &text, const QString &objectName)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    // Without this the label would not paint its background, and the white set below would not
    // show.
    label->setAutoFillBackground(true);
    QPalette white = label->palette();
    white.setColor(QPalette::Window, Qt::white);
    label->setPalette(white);
    return label;
}

WebViewWidget *view(QWidget *parent, const QString &objectName, const QString &html)
{
    WebViewWidget *view = nullptr;
    try {
        // A PluginError becomes a null result, so callers must check it; other exceptions pass
        // through.
        view = plugin<WebView>().createView(parent);
    } catch (const PluginError &error) {
        qWarning("Map view unavailable: %s", error.what());
        return nullptr;
    }
    view->setObjectName(objectName);
    view->setHtml(html);
    return view;
}

} // namespace MapFrameParts
