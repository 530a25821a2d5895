/*
 * Shows an answer's HTML in a read-only text view that is exactly as tall as its content. Its own
 * document answers resource requests with blanks and counts them. The height is set again when the
 * layout reports a new size or the width changes, and the size hints repeat that height to the
 * surrounding layout.
 */
#include "assistant/ai_rich_text_view.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QResizeEvent>
#include <QTextDocument>

#include <cmath>

namespace {
// A document that answers every resource with nothing: the base class would otherwise read
// local files and data URLs by itself when the view declines.
class AiClosedDocument : public QTextDocument
{
public:
    using QTextDocument::QTextDocument;
    int refused = 0;

protected:
    QVariant loadResource(int type, const QUrl &) override
    {
        ++refused;
        // An image request gets a real picture of one transparent pixel, so nothing visible stands
        // in its place.
        if (type == QTextDocument::ImageResource) {
            QImage blank(1, 1, QImage::Format_ARGB32);
            blank.fill(Qt::transparent);
            return blank;
        }
        return QByteArray();
    }
};
} // namespace

AiRichTextView::AiRichTextView(const QString &html, QWidget *parent)
    : QTextEdit(parent)
{
    setObjectName(QStringLiteral("aiRichText"));
    // Must be in place before setHtml(), and must stay the view's document: refusedResources()
    // casts to this type unchecked.
    setDocument(new AiClosedDocument(this));
    setReadOnly(true);
    // Selectable, but links are plain text: no Qt::LinksAccessibleByMouse.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    viewport()->setAutoFillBackground(false);
    setHtml(html);
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &AiRichTextView::fitHeight);
    fitHeight();
}

int AiRichTextView::refusedResources() const
{
    return static_cast<const AiClosedDocument *>(document())->refused;
}

QSize AiRichTextView::sizeHint() const
{
    return {QTextEdit::sizeHint().width(), height()};
}

QSize AiRichTextView::minimumSizeHint() const
{
    return {40, height()};
}

void AiRichTextView::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    // fitHeight() changes the height and so causes another resize; reacting to the width alone
    // ends that circle.
    if (event->oldSize().width() != event->size().width()) {
        fitHeight();
    }
}

void AiRichTextView::fitHeight()
{
    // Rounded up so that the last line is not cut: a text 40.2 high without a frame gives 41 + 0 +
    // 2 = 43.
    const int height = int(std::ceil(document()->size().height())) + 2 * frameWidth() + 2;
    if (height != this->height()) {
        setFixedHeight(height);
    }
}
