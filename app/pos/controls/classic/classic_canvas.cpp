/*
 * Maps a fixed design surface onto whatever size the widget has. place() records a design
 * rectangle for a child and applies it at once at the current scale; each resize works out a new
 * scale and applies the records again. Widgets that paint themselves read the same scale through
 * the static helpers, which search upwards for a canvas. Backgrounds live in a store shared by the
 * canvases, in decoded form and in a few scaled copies, and are scaled when a paint needs a new
 * size.
 */
#include "pos/controls/classic/classic_canvas.h"

#include <QColor>
#include <QCoreApplication>
#include <QList>
#include <QLoggingCategory>
#include <QPainter>
#include <QResizeEvent>
#include <QSize>
#include <QSizeF>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
const QColor marginColour(0x30, 0x30, 0x30);

// Every screen of the till draws the same large background: it is decoded once, and scaled
// once per size, while the application lasts (the shared pixmap cache is too small to keep it).
struct BackgroundStore
{
    QHash<QString, QPixmap> decoded;
    // The latest few scalings, by the decoded pixmap and the size in device pixels: a window
    // dragged to new sizes leaves only its last ones behind.
    QList<std::pair<QString, QPixmap>> scaled;
};

constexpr qsizetype scaledKept = 4;

BackgroundStore *backgroundStore = nullptr;

BackgroundStore &backgrounds()
{
    if (!backgroundStore) {
        backgroundStore = new BackgroundStore;
        // Pixmaps go with the application, not after it.
        qAddPostRoutine([] {
            delete backgroundStore;
            // Cleared so that a later backgrounds() call builds a new store instead of using the
            // deleted one.
            backgroundStore = nullptr;
        });
    }
    return *backgroundStore;
}

QString scaledKey(const QPixmap &background, const QSize &pixels)
{
    // cacheKey() identifies the pixmap's contents, so two backgrounds scaled to the same size get
    // different keys.
    return QString::number(background.cacheKey()) + u'@' + QString::number(pixels.width()) + u'x'
           + QString::number(pixels.height());
}
} // namespace

ClassicCanvas::ClassicCanvas(QWidget *parent)
    : QWidget(parent)
{
    // Qt skips erasing the widget first, which holds because paintEvent() fills the whole
    // rectangle before anything else.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ClassicCanvas::setBackground(const QString &resource)
{
    BackgroundStore &store = backgrounds();
    auto found = store.decoded.constFind(resource);
    if (found == store.decoded.cend()) {
        // A pixmap that fails to load is stored too, so a missing resource is not read again,
        // though each call still warns.
        found = store.decoded.insert(resource, QPixmap(resource));
    }
    m_background = *found;
    // paintEvent() compares sizes alone, so without this reset an equally large copy of the old
    // background would go on being drawn.
    m_scaledBackground = QPixmap();
    if (m_background.isNull()) {
        qWarning("classic canvas: background %s is missing", qPrintable(resource));
    }
    update();
}

void ClassicCanvas::place(QWidget *child, QRectF rect, std::optional<double> fontSize, bool bold)
{
    if (!child) {
        return;
    }
    if (child->parentWidget() != this) {
        // A child hidden on purpose stays hidden; any other one shows with the canvas.
        const bool hiddenOnPurpose = child->testAttribute(Qt::WA_WState_ExplicitShowHide) && child->isHidden();
        // setParent() hides a widget, so visibility has to be set again afterwards, from the state
        // read before the move.
        child->setParent(this);
        child->setVisible(!hiddenOnPurpose);
    }
    Placement placement{child, rect, fontSize, bold};
    m_placements.insert(child, placement);
    apply(placement);
}

QRectF ClassicCanvas::designRect(const QWidget *child) const
{
    // A child that was never placed gives an empty rectangle.
    return m_placements.value(child).rect;
}

QRect ClassicCanvas::canvasRect() const
{
    // In a 1200 x 700 widget the scale is 700 / 600, about 1.167, so the area is 1132 x 700 and
    // starts at x 34.
    const int w = static_cast<int>(std::lround(designWidth * m_scale));
    const int h = static_cast<int>(std::lround(designHeight * m_scale));
    return QRect((width() - w) / 2, (height() - h) / 2, w, h);
}

QRect ClassicCanvas::mapRect(const QRectF &design) const
{
    const QRect area = canvasRect();
    // Edges are rounded, not sizes, so neighbours keep their gaps at any scale.
    const int left = area.left() + static_cast<int>(std::lround(design.left() * m_scale));
    const int top = area.top() + static_cast<int>(std::lround(design.top() * m_scale));
    const int right = area.left() + static_cast<int>(std::lround(design.right() * m_scale));
    const int bottom = area.top() + static_cast<int>(std::lround(design.bottom() * m_scale));
    // This QRect constructor takes the last pixel inside, hence the - 1. At scale 1.5, design
    // edges 1 and 4 become 2 and 6, so the child covers pixels 2 to 5 and a neighbour starting at
    // 4 begins at 6.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

double ClassicCanvas::scaleFor(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (const auto *canvas = qobject_cast<const ClassicCanvas *>(w)) {
            return canvas->scale();
        }
    }
    return 1.0;
}

QFont ClassicCanvas::font(const QWidget *widget, double size, bool bold)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(size * scaleFor(widget)))));
    font.setBold(bold);
    return font;
}

void ClassicCanvas::apply(const Placement &placement) const
{
    if (!placement.widget) {
        return;
    }
    placement.widget->setGeometry(mapRect(placement.rect));
    if (placement.fontSize) {
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(*placement.fontSize * m_scale))));
        font.setBold(placement.bold);
        placement.widget->setFont(font);
    }
}

void ClassicCanvas::relayout()
{
    const double scale = std::min(width() / double(designWidth), height() / double(designHeight));
    const bool changed = !qFuzzyCompare(scale, m_scale);
    // The new scale must be stored before the loop below, because apply() and mapRect() read it. A
    // widget with no width or height falls back to 1, which keeps font sizes usable.
    m_scale = scale > 0 ? scale : 1.0;
    // Entries of deleted children are dropped here; a new child at the same address replaces its entry.
    m_placements.removeIf([](const auto &entry) { return entry.value().widget.isNull(); });
    for (const Placement &placement : std::as_const(m_placements)) {
        apply(placement);
    }
    if (changed) {
        // Emitted after the children have been moved, so receivers see the new geometry.
        Q_EMIT scaleChanged(m_scale);
    }
}

void ClassicCanvas::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void ClassicCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), marginColour);
    const QRect area = canvasRect();
    if (m_background.isNull()) {
        painter.fillRect(area, QColor(0xe4, 0xe8, 0xec));
        return;
    }
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(area.size()) * ratio).toSize();
    if (m_scaledBackground.size() != pixels) {
        QList<std::pair<QString, QPixmap>> &scaled = backgrounds().scaled;
        const QString key = scaledKey(m_background, pixels);
        // The ratio is compared as well, because the same pixel count at another ratio would be
        // drawn at a different logical size.
        const auto found = std::find_if(scaled.cbegin(), scaled.cend(), [&key, ratio](const auto &entry) {
            return entry.first == key && entry.second.devicePixelRatio() == ratio;
        });
        if (found != scaled.cend()) {
            m_scaledBackground = found->second;
        } else {
            m_scaledBackground = m_background.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            m_scaledBackground.setDevicePixelRatio(ratio);
            scaled.prepend({key, m_scaledBackground});
            // New copies go in front, so the one made longest ago is dropped; a canvas still
            // showing it keeps its own reference.
            if (scaled.size() > scaledKept) {
                scaled.removeLast();
            }
        }
    }
    painter.drawPixmap(area.topLeft(), m_scaledBackground);
}
