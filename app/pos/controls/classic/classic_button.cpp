/*
 * Draws a push button as a sprite face clipped to rounded corners, with either a caption or a
 * content widget on top. Setters store state and ask for a repaint; the stored action also decides
 * whether the button is enabled, and a click runs it through runAction(). The caption size is
 * worked out at paint time from the box and the canvas scale, then remembered until one of its
 * inputs changes. Measuring, line breaking and drawing share one text style, so they agree with
 * each other.
 */
#include "pos/controls/classic/classic_button.h"

#include "core/texts/pos_text.h"
#include "pos/controls/classic/classic_canvas.h"
#include "pos/controls/classic/classic_text.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QResizeEvent>
#include <QSet>

#include <cmath>

namespace {
const QColor labelColour(0x33, 0x33, 0x33);
const QColor flatFace(0xc8, 0xcd, 0xd2);
constexpr double labelInset = 4.0;
} // namespace

ClassicButton::ClassicButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setEnabled(false);
    connect(this, &QAbstractButton::clicked, this, &ClassicButton::runAction);
}

void ClassicButton::setLabel(const QString &label)
{
    // The accessible name is empty until a caption has been given, so a first call still goes
    // through when the label equals the initial empty text.
    if (label == text() && !accessibleName().isEmpty()) {
        return;
    }
    setText(label);
    setAccessibleName(label);
    const PosText texts = PosText::of(this);
    // These captions are held to one line and can only shrink; other captions may also wrap
    // between words.
    m_singleLine = label == QStringLiteral("Fechar") || label == texts.ui(QStringLiteral("close"))
                   || label == texts.ui(QStringLiteral("closeEntry"));
    update();
}

void ClassicButton::setSprite(const QString &sprite)
{
    if (sprite == m_spriteName) {
        return;
    }
    m_spriteName = sprite;
    m_sprite = spritePixmap(sprite);
    update();
}

void ClassicButton::setAction(std::function<void()> action)
{
    m_action = std::move(action);
    // An empty function disables the button, so clicks stop when the action is taken away.
    setEnabled(static_cast<bool>(m_action));
}

void ClassicButton::setSelected(bool selected)
{
    if (selected != m_selected) {
        m_selected = selected;
        update();
    }
}

void ClassicButton::setFontSize(double size)
{
    if (!qFuzzyCompare(size, m_fontSize)) {
        m_fontSize = size;
        update();
    }
}

void ClassicButton::setContent(QWidget *content)
{
    if (m_content == content) {
        return;
    }
    if (m_content) {
        // The button owns its content. Deletion waits for the event loop, so content replaced from
        // within its own event handler is not destroyed while that handler runs.
        m_content->deleteLater();
    }
    m_content = content;
    if (content) {
        content->setParent(this);
        content->setAttribute(Qt::WA_TransparentForMouseEvents);
        content->setGeometry(rect());
        content->show();
    }
    update();
}

QPixmap ClassicButton::spritePixmap(const QString &sprite)
{
    const QString path = QStringLiteral(":/assets/classic/") + sprite;
    QPixmap pixmap;
    if (QPixmapCache::find(path, &pixmap)) {
        return pixmap;
    }
    if (!pixmap.load(path)) {
        static QSet<QString> warned;
        if (!warned.contains(sprite)) {
            warned.insert(sprite);
            qWarning("classic button: sprite %s is missing, drawing a flat face", qPrintable(sprite));
        }
        // The failure is not cached, so a later call tries to load the file again; paintFace()
        // draws a flat colour for the null pixmap.
        return QPixmap();
    }
    QPixmapCache::insert(path, pixmap);
    return pixmap;
}

void ClassicButton::runAction()
{
    if (m_action) {
        // A copy: the action may replace this button's action (or the button) while it runs.
        const std::function<void()> action = m_action;
        action();
    }
}

void ClassicButton::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    if (m_content) {
        m_content->setGeometry(rect());
    }
}

void ClassicButton::paintFace(QPainter &painter) const
{
    if (m_sprite.isNull()) {
        painter.fillRect(rect(), m_selected ? flatFace.darker(130) : flatFace);
        return;
    }
    // The sprite stretched to the width and three heights, from the top; the selected face
    // is the second third.
    const QRectF target(0, m_selected ? -height() : 0, width(), 3.0 * height());
    // With height 40 and the button selected, the target runs from -40 to 80, so the widget shows
    // the sprite's 40 to 80 band, its middle face.
    painter.drawPixmap(target, m_sprite, QRectF(m_sprite.rect()));
}

namespace {
ClassicTextStyle classicButtonText(const ClassicButton &button, double size, bool singleLine)
{
    ClassicTextStyle style;
    style.font = ClassicCanvas::font(&button, size, true);
    style.colour = labelColour;
    style.shadow = true;
    style.maxLines = singleLine ? 1 : 0;
    style.wrap = !singleLine;
    style.wholeWords = true;
    return style;
}
} // namespace

// Painting and drawnLines() both come through here, so the search is skipped while text, box,
// scale and requested size are unchanged. A new input that affects the fit must join this
// comparison, or a stale size is returned.
double ClassicButton::drawnFontSize() const
{
    const double scale = ClassicCanvas::scaleFor(this);
    const double inset = labelInset * scale;
    const QSizeF box(width() - 2 * inset, height() - 2 * inset);
    if (m_shrink.text == text() && m_shrink.box == box && qFuzzyCompare(m_shrink.scale, scale)
        && qFuzzyCompare(m_shrink.requested, m_fontSize)) {
        return m_shrink.size;
    }
    // A word is never cut: the caption gets smaller until each word fits its line.
    double size = m_fontSize;
    // The test looks one step ahead: 8.5 may still drop to 8.0, but 8.0 stops because 7.5 is below
    // the limit. A requested size already under 8 is used as it is.
    while (size - 0.5 >= smallestFontSize
           && !ClassicText::fits(box.width(), box.height(), text(), classicButtonText(*this, size, m_singleLine))) {
        size -= 0.5;
    }
    m_shrink = {text(), box, scale, m_fontSize, size};
    return size;
}

QStringList ClassicButton::drawnLines() const
{
    const double inset = labelInset * ClassicCanvas::scaleFor(this);
    return ClassicText::lines(width() - 2 * inset, text(), classicButtonText(*this, drawnFontSize(), m_singleLine));
}

void ClassicButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.setClipPath(clip);
    paintFace(painter);
    // The content is a child widget and paints itself over the face, so the caption is left out.
    if (m_content) {
        return;
    }
    const double inset = labelInset * ClassicCanvas::scaleFor(this);
    ClassicText::draw(painter, QRectF(rect()).adjusted(inset, inset, -inset, -inset), text(),
                      classicButtonText(*this, drawnFontSize(), m_singleLine));
}
