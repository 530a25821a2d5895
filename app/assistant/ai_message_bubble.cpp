/*
 * Draws one message as a framed column and reports clicks on its buttons as signals. The
 * constructor copies the message, splits its text once with parts() and hands the same split to
 * addActions(), so the shown body and the sources button agree. Only an answer gets thumbs and a
 * thanks label; for a question or the greeting those pointers stay null. A click on a thumb
 * changes nothing by itself: the owner answers rateRequested() with setRating(), which stores the
 * result in the copied message and redraws through showRating().
 */
#include "assistant/ai_message_bubble.h"

#include "assistant/ai_rich_text_view.h"
#include "assistant/client/jq_ai_service.h"
#include "assistant/jq_ai_chart.h"
#include "core/texts/pos_text.h"
#include "platform/ui/kivo_style.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString aiAssistantName = QStringLiteral("Ovrena");

// A thumb, up or down, filled or in outline.
QIcon aiThumb(bool up, bool filled, const QColor &colour)
{
    // The hand is drawn on a canvas of 48 by 48 and scaled down by the button's icon size.
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!up) {
        // Turns the hand about the centre of the canvas: a point (x, y) lands on (48 - x, 48 - y),
        // so the cuff's corner at (6, 22) goes to (42, 26). Both calls must come before drawing,
        // and the shift of 48 keeps the turned hand inside the pixmap.
        painter.translate(48, 48);
        painter.rotate(180);
    }
    QPainterPath hand;
    hand.addRoundedRect(QRectF(6, 22, 8, 20), 2, 2); // cuff
    QPainterPath fist;
    fist.moveTo(18, 22);
    fist.lineTo(25, 8);
    fist.quadTo(28, 4, 31, 8);
    fist.lineTo(29, 19);
    fist.lineTo(40, 19);
    fist.quadTo(44, 20, 43, 25);
    fist.lineTo(39, 40);
    fist.quadTo(38, 42, 35, 42);
    fist.lineTo(18, 42);
    fist.closeSubpath();
    hand.addPath(fist);
    painter.setPen(QPen(colour, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(filled ? QBrush(colour) : QBrush(Qt::NoBrush));
    painter.drawPath(hand);
    // Painting has to be finished before the pixmap is copied into the icon.
    painter.end();
    return QIcon(pixmap);
}

// The caller places the button in a layout and connects it; the parent owns it. The text doubles
// as tooltip, which keeps a button readable when it shows its icon only, as the thumbs do.
QToolButton *aiAction(const QString &name, const QString &text, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(text);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}
} // namespace

AiMessageBubble::AiMessageBubble(const AiMessage &message, const QString &userName, QWidget *parent)
    : QFrame(parent)
    , m_message(message)
{
    setObjectName(QStringLiteral("aiBubble"));
    setProperty("fromUser", message.fromUser);
    setFrameShape(QFrame::NoFrame);
    // The rule is bound to the object name, so the background and the rounded corners do not
    // spread to the child widgets.
    setStyleSheet(QStringLiteral("#aiBubble { background: %1; border-radius: %2px; }")
                      .arg((message.fromUser ? KivoStyle::primaryContainer() : KivoStyle::surfaceVariant()).name())
                      .arg(KivoStyle::cardRadius));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(KivoStyle::spaceM, KivoStyle::spaceS, KivoStyle::spaceM, KivoStyle::spaceS);
    layout->setSpacing(KivoStyle::spaceXs);

    auto *name = new QLabel(message.fromUser ? userName : aiAssistantName, this);
    name->setObjectName(QStringLiteral("aiBubbleName"));
    name->setStyleSheet(QStringLiteral("font-weight: bold; color: %1;").arg(KivoStyle::onSurfaceVariant().name()));
    layout->addWidget(name);

    const AiMessageParts parts = message.parts();
    if (parts.html) {
        layout->addWidget(new AiRichTextView(parts.body, this));
    } else {
        // Only an answer goes through plainText(); a question or the greeting is shown exactly as
        // it was written.
        auto *body = new QLabel(message.isAnswer() ? JqAiService::plainText(parts.body) : parts.body, this);
        body->setObjectName(QStringLiteral("aiBubbleBody"));
        // Without this the label would guess the format and could render a question holding tags
        // as rich text.
        body->setTextFormat(Qt::PlainText);
        body->setWordWrap(true);
        body->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        layout->addWidget(body);
    }
    if (message.reply && message.reply->chartDescription) {
        layout->addWidget(new JqAiChart(*message.reply->chartDescription, this));
    }
    addActions(layout, parts);
}

// Adds the rows below the text according to the kind of message. A question gets the button that
// puts it back in the field, the greeting gets nothing, and an answer gets copy, SQL, sources,
// file and thumbs, then the time line and the thanks note. The SQL, sources and file buttons
// appear only when there is something behind them.
void AiMessageBubble::addActions(QVBoxLayout *layout, const AiMessageParts &parts)
{
    const PosText texts = PosText::of(this);
    if (m_message.fromUser) {
        auto *row = new QHBoxLayout;
        row->addStretch();
        QToolButton *put = aiAction(QStringLiteral("aiPutQuestionButton"), texts.ui(QStringLiteral("aiPutQuestion")), this);
        connect(put, &QToolButton::clicked, this, [this] { Q_EMIT putInField(m_message.bubbleText); });
        row->addWidget(put);
        layout->addLayout(row);
        return;
    }
    if (!m_message.reply) {
        return; // the greeting
    }
    const JqAiResponse &reply = *m_message.reply;
    auto *row = new QHBoxLayout;
    row->setSpacing(KivoStyle::spaceXs);
    QToolButton *copy = aiAction(QStringLiteral("aiCopyButton"), texts.ui(QStringLiteral("aiCopyAnswer")), this);
    // Copies the whole answer, including the sources part that the bubble has cut from its body.
    connect(copy, &QToolButton::clicked, this,
            [this] { QApplication::clipboard()->setText(JqAiService::plainText(m_message.bubbleText)); });
    row->addWidget(copy);
    if (!reply.sqlUsed.isEmpty()) {
        QToolButton *sql = aiAction(QStringLiteral("aiSqlButton"), texts.ui(QStringLiteral("aiShowSql")), this);
        const QString title = texts.ui(QStringLiteral("aiSqlTitle"));
        // The reply is read at the time of the click. That holds because nothing in this class
        // resets it: setRating() touches only the rating and the note.
        connect(sql, &QToolButton::clicked, this, [this, title] { Q_EMIT detailsRequested(title, m_message.reply->sqlUsed); });
        row->addWidget(sql);
    }
    if (!parts.sources.isEmpty()) {
        QToolButton *sources = aiAction(QStringLiteral("aiSourcesButton"), texts.ui(QStringLiteral("aiShowSources")), this);
        const QString title = texts.ui(QStringLiteral("aiSourcesTitle"));
        // The text is copied for the lambda, because parts is a local of the constructor and is
        // gone by the time of a click.
        const QString text = parts.sources;
        connect(sources, &QToolButton::clicked, this, [this, title, text] { Q_EMIT detailsRequested(title, text); });
        row->addWidget(sources);
    }
    if (m_message.hasFile()) {
        const QString fallback = texts.ui(QStringLiteral("aiSaveFile"));
        QToolButton *file = aiAction(QStringLiteral("aiFileButton"), m_message.fileLabel(fallback), this);
        // The button shows the file's own name, so the tooltip has to say what a click does.
        file->setToolTip(fallback);
        file->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
        file->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        connect(file, &QToolButton::clicked, this, &AiMessageBubble::saveFileRequested);
        row->addWidget(file);
    }
    m_like = aiAction(QStringLiteral("aiLikeButton"), texts.ui(QStringLiteral("aiLike")), this);
    m_dislike = aiAction(QStringLiteral("aiDislikeButton"), texts.ui(QStringLiteral("aiDislike")), this);
    for (QToolButton *thumb : {m_like, m_dislike}) {
        thumb->setToolButtonStyle(Qt::ToolButtonIconOnly);
        thumb->setIconSize(QSize(20, 20));
        row->addWidget(thumb);
    }
    // The thumbs only ask. They stay as they are until setRating() is called, so a rating that
    // fails leaves no filled thumb behind.
    connect(m_like, &QToolButton::clicked, this, [this] { Q_EMIT rateRequested(true); });
    connect(m_dislike, &QToolButton::clicked, this, [this] { Q_EMIT rateRequested(false); });
    row->addStretch();
    layout->addLayout(row);

    // The trace id has no line of its own: it is shown only next to a time, as in "850 ms • id
    // abc".
    if (reply.elapsedMs) {
        QString line = QStringLiteral("%1 ms").arg(*reply.elapsedMs);
        if (!reply.traceId.isEmpty()) {
            line += QStringLiteral(" • id ") + reply.traceId;
        }
        // The timer is a shipped picture: an emoji needs a font a plain desktop may not have.
        auto *timeRow = new QHBoxLayout;
        timeRow->setSpacing(4);
        auto *timer = new QLabel(this);
        timer->setObjectName(QStringLiteral("aiTimeIcon"));
        timer->setPixmap(QIcon(QStringLiteral(":/assets/icons/timer.svg")).pixmap(QSize(12, 12)));
        timeRow->addWidget(timer);
        auto *time = new QLabel(line, this);
        time->setObjectName(QStringLiteral("aiTimeLine"));
        time->setTextFormat(Qt::PlainText);
        time->setStyleSheet(QStringLiteral("font-size: 8pt; color: %1;").arg(KivoStyle::onSurfaceVariant().name()));
        time->setTextInteractionFlags(Qt::TextSelectableByMouse);
        timeRow->addWidget(time);
        timeRow->addStretch();
        layout->addLayout(timeRow);
    }
    m_thanks = new QLabel(this);
    m_thanks->setObjectName(QStringLiteral("aiThanksNote"));
    m_thanks->setTextFormat(Qt::PlainText);
    m_thanks->setWordWrap(true);
    m_thanks->setStyleSheet(QStringLiteral("font-style: italic; color: %1;").arg(KivoStyle::primary().name()));
    layout->addWidget(m_thanks);
    // Runs last because it needs both thumbs and the label, and it also draws a rating that the
    // message already carried.
    showRating();
}

// Changes the bubble's own copy of the message, so message() reports the rating from here on. A
// second call replaces both the rating and the note.
void AiMessageBubble::setRating(bool liked, const QString &thanksNote)
{
    m_message.rating = liked;
    m_message.thanksNote = thanksNote;
    showRating();
}

void AiMessageBubble::showRating()
{
    // Questions and the greeting return from addActions() before the thumbs are made.
    if (!m_like) {
        return;
    }
    const QColor colour = KivoStyle::primary();
    // The rating has three states: an empty optional equals neither true nor false, so an unrated
    // answer shows two outlines.
    const bool liked = m_message.rating == true;
    const bool disliked = m_message.rating == false;
    m_like->setIcon(aiThumb(true, liked, colour));
    m_like->setProperty("filled", liked);
    m_dislike->setIcon(aiThumb(false, disliked, colour));
    m_dislike->setProperty("filled", disliked);
    m_thanks->setText(m_message.thanksNote.value_or(QString()));
    m_thanks->setVisible(m_message.thanksNote.has_value());
}
