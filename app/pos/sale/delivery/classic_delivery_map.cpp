/*
 * Shows either a hint or a web page with a map, depending on whether the query is empty.
 * setQuery() stores a changed query and rebuild() then replaces the child widget; the constructor
 * calls rebuild() with the query still empty, so the hint comes first.
 */
#include "pos/sale/delivery/classic_delivery_map.h"

#include "controls/entity_map_address.h"
#include "controls/map_frame_parts.h"
#include "core/texts/pos_text.h"
#include "platform/plugins/web_view.h"

#include <QLabel>
#include <QVBoxLayout>

ClassicDeliveryMap::ClassicDeliveryMap(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("delivery-map"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

void ClassicDeliveryMap::setQuery(const QString &query)
{
    // Without this check an unchanged address would throw away the loaded page and load it again.
    if (query == m_query) {
        return;
    }
    m_query = query;
    rebuild();
}

QString ClassicDeliveryMap::pageHtml(const QString &title, const QString &query)
{
    return mapEmbedPageHtml(title, query);
}

void ClassicDeliveryMap::rebuild()
{
    // Deleting a widget sets its QPointer to null, so at most one of the two is set afterwards and
    // the accessors never return a dead widget.
    delete m_webView;
    delete m_hint;
    if (m_query.isEmpty()) {
        m_hint = MapFrameParts::prompt(this, PosText::of(this).ui(QStringLiteral("addressMapHint")),
                                       QStringLiteral("delivery-map-hint"));
        layout()->addWidget(m_hint);
        return;
    }
    m_webView = MapFrameParts::view(this, QStringLiteral("delivery-map-view"),
                                    pageHtml(PosText::of(this).ui(QStringLiteral("deliveryAddress")), m_query));
    // With no view to add, the area stays empty and webView() returns null.
    if (m_webView) {
        layout()->addWidget(m_webView);
    }
}

WebViewWidget *ClassicDeliveryMap::webView() const
{
    return m_webView;
}

QLabel *ClassicDeliveryMap::hint() const
{
    return m_hint;
}
