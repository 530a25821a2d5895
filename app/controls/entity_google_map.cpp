#include "controls/entity_google_map.h"

#include "controls/entity_map_address.h"
#include "platform/plugins/plugin_registry.h"
#include "platform/plugins/web_view.h"

#include <QLabel>
#include <QVBoxLayout>

EntityGoogleMap::EntityGoogleMap(const QString &address, QWidget *parent)
    : QWidget(parent)
    , m_address(address)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_shownAddress = address.trimmed();
    rebuild();
}

void EntityGoogleMap::setAddress(const QString &address)
{
    m_address = address;
    const QString trimmed = address.trimmed();
    if (trimmed == m_shownAddress) {
        return;
    }
    m_shownAddress = trimmed;
    rebuild();
}

QString EntityGoogleMap::pageHtml(const QString &address)
{
    return mapEmbedPageHtml(QStringLiteral("Morada da entidade"), address);
}

void EntityGoogleMap::rebuild()
{
    delete m_webView;
    delete m_prompt;
    if (m_shownAddress.isEmpty()) {
        auto *prompt = new QLabel(QStringLiteral("Preencha a morada da entidade para apresentar o mapa."), this);
        prompt->setObjectName(QStringLiteral("entityMapPrompt"));
        prompt->setAlignment(Qt::AlignCenter);
        prompt->setWordWrap(true);
        prompt->setAutoFillBackground(true);
        QPalette white = prompt->palette();
        white.setColor(QPalette::Window, Qt::white);
        prompt->setPalette(white);
        m_prompt = prompt;
        layout()->addWidget(prompt);
        return;
    }
    WebViewWidget *view = nullptr;
    try {
        view = plugin<WebView>().createView(this);
    } catch (const PluginError &error) {
        qWarning("Map view unavailable: %s", error.what());
        return;
    }
    view->setObjectName(QStringLiteral("entityMapWebView"));
    m_webView = view;
    layout()->addWidget(view);
    view->setHtml(pageHtml(m_shownAddress));
}

WebViewWidget *EntityGoogleMap::webView() const
{
    return m_webView;
}

QLabel *EntityGoogleMap::prompt() const
{
    return m_prompt;
}
