/*
 * Shows a delivery address as an embedded map page, or a hint while there is no address. A changed
 * query throws away the current child widget and builds the fitting one in the same layout.
 */
#include "pos/screen/classic/delivery/classic_delivery_map.h"

#include "controls/entity_map_address.h"
#include "platform/plugins/plugin_registry.h"
#include "platform/plugins/web_view.h"
#include "pos/functions/i18n/pos_text.h"

#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>

ClassicDeliveryMap::ClassicDeliveryMap(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("delivery-map"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Must follow the creation of the layout, because rebuild() adds its widget through layout().
    rebuild();
}

void ClassicDeliveryMap::setQuery(const QString &query)
{
    // An unchanged query keeps the present view, which would otherwise be destroyed and its page
    // loaded again.
    if (query == m_query) {
        return;
    }
    m_query = query;
    rebuild();
}

QString ClassicDeliveryMap::pageHtml(const QString &query)
{
    return mapEmbedPageHtml(QStringLiteral("Morada de entrega"), query);
}

void ClassicDeliveryMap::rebuild()
{
    // Deleting a child widget also takes it out of the layout, so the hint and the map never stand
    // side by side.
    delete m_webView;
    delete m_hint;
    if (m_query.isEmpty()) {
        auto *hint = new QLabel(PosText::of(this).ui(QStringLiteral("addressMapHint")), this);
        hint->setObjectName(QStringLiteral("delivery-map-hint"));
        hint->setAlignment(Qt::AlignCenter);
        hint->setWordWrap(true);
        // A label does not fill its background by default, so the white palette colour would not
        // show without this.
        hint->setAutoFillBackground(true);
        QPalette white = hint->palette();
        white.setColor(QPalette::Window, Qt::white);
        hint->setPalette(white);
        m_hint = hint;
        layout()->addWidget(hint);
        return;
    }
    WebViewWidget *view = nullptr;
    try {
        view = plugin<WebView>().createView(this);
    } catch (const PluginError &error) {
        qWarning("Map view unavailable: %s", error.what());
        return;
    }
    view->setObjectName(QStringLiteral("delivery-map-view"));
    m_webView = view;
    layout()->addWidget(view);
    view->setHtml(pageHtml(m_query));
}

WebViewWidget *ClassicDeliveryMap::webView() const
{
    return m_webView;
}

QLabel *ClassicDeliveryMap::hint() const
{
    return m_hint;
}
