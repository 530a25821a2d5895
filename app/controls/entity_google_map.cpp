/*
 * Shows a web view for an address or a prompt for a blank one, never both. rebuild() destroys what
 * is there and creates the one needed, working from the trimmed address, which therefore has to be
 * set first. As a new or newly shown web view can move the enclosing window, its position is
 * restored through DialogRoom afterwards.
 */
#include "controls/entity_google_map.h"

#include "controls/entity_map_address.h"
#include "controls/map_frame_parts.h"
#include "core/texts/pos_text.h"
#include "platform/plugins/web_view.h"
#include "platform/ui/dialog_room.h"

#include <QLabel>
#include <QVBoxLayout>

EntityGoogleMap::EntityGoogleMap(const QString &address, QWidget *parent)
    : QWidget(parent)
    , m_address(address)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Set here rather than through setAddress(), which would find a blank address equal to the
    // initial empty one and build no prompt.
    m_shownAddress = address.trimmed();
    rebuild();
}

void EntityGoogleMap::setAddress(const QString &address)
{
    // Kept as given even when only outer blanks differ, so address() returns the exact text while
    // the page stays.
    m_address = address;
    const QString trimmed = address.trimmed();
    if (trimmed == m_shownAddress) {
        return;
    }
    m_shownAddress = trimmed;
    rebuild();
}

QString EntityGoogleMap::pageHtml(const QString &title, const QString &address)
{
    return mapEmbedPageHtml(title, address);
}

void EntityGoogleMap::rebuild()
{
    // A new web view may make the platform create the dialog's window anew, at the screen's
    // left edge: the dialog is put back where the user had it.
    QWidget *top = window();
    const bool placed = top != this && top->isVisible();
    // Read before the children change, since afterwards it may already be the moved position.
    const QPoint at = top->pos();
    // Deleting through the QPointers also nulls them, so the accessor of the child that is not
    // created again returns null.
    delete m_webView;
    delete m_prompt;
    if (m_shownAddress.isEmpty()) {
        m_prompt = MapFrameParts::prompt(this, PosText::of(this).ui(QStringLiteral("addressMapHint")),
                                         QStringLiteral("entityMapPrompt"));
        layout()->addWidget(m_prompt);
    } else {
        m_webView = MapFrameParts::view(this, QStringLiteral("entityMapWebView"), pageHtml(PosText::of(this).ui(QStringLiteral("address")), m_shownAddress));
        if (m_webView) {
            layout()->addWidget(m_webView);
        }
    }
    if (placed) {
        DialogRoom::holdNativePlace(top);
        DialogRoom::keepPlace(top, at);
    }
}

void EntityGoogleMap::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    QWidget *top = window();
    // The prompt is a plain label and does not make the window anew, so only a web view needs
    // this.
    if (m_webView && top != this && top->isVisible()) {
        DialogRoom::holdNativePlace(top);
        DialogRoom::keepPlace(top, top->pos());
    }
}

WebViewWidget *EntityGoogleMap::webView() const
{
    return m_webView;
}

QLabel *EntityGoogleMap::prompt() const
{
    return m_prompt;
}
