/*
 * Lets the operator type a question and announces it with submitted(), from the button or from
 * Enter. The signal carries no text, so the receiver reads text() itself. An event filter sees the
 * field's key presses first and handles Enter and sentence capitals there; other keys go on to the
 * field. Each text change runs fitLines(), which sets the field's height.
 */
#include "assistant/ai_screen_question_row.h"

#include "core/texts/pos_text.h"
#include "platform/ui/kivo_style.h"

#include <QHBoxLayout>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>

AiScreenQuestionRow::AiScreenQuestionRow(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("aiQuestionRow"));
    const PosText texts = PosText::of(this);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(KivoStyle::spaceM, KivoStyle::spaceS, KivoStyle::spaceM, KivoStyle::spaceM);
    layout->setSpacing(KivoStyle::spaceS);
    m_field = new QPlainTextEdit(this);
    m_field->setObjectName(QStringLiteral("aiQuestionField"));
    m_field->setPlaceholderText(texts.ui(QStringLiteral("aiQuestionHint")));
    m_field->setTabChangesFocus(true);
    m_field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_field->installEventFilter(this);
    connect(m_field, &QPlainTextEdit::textChanged, this, &AiScreenQuestionRow::fitLines);
    layout->addWidget(m_field, 1);
    m_send = new QPushButton(texts.ui(QStringLiteral("aiSend")), this);
    m_send->setObjectName(QStringLiteral("aiSendButton"));
    KivoStyle::setKind(m_send, KivoStyle::Kind::filledButton);
    connect(m_send, &QPushButton::clicked, this, &AiScreenQuestionRow::submitted);
    // Keeps the button beside the last line while the field grows upwards.
    layout->addWidget(m_send, 0, Qt::AlignBottom);
    // No textChanged has come yet, so the first height is set by hand.
    fitLines();
}

QString AiScreenQuestionRow::text() const
{
    return m_field->toPlainText();
}

void AiScreenQuestionRow::setText(const QString &text)
{
    m_field->setPlainText(text);
    // setPlainText() leaves the cursor at the start; moving it to the end lets the operator go on
    // typing after the inserted question.
    m_field->moveCursor(QTextCursor::End);
}

void AiScreenQuestionRow::setWaiting(bool waiting)
{
    m_send->setEnabled(!waiting);
}

bool AiScreenQuestionRow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Key_Return is the main key and Key_Enter the one on the keypad.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && !(key->modifiers() & Qt::ShiftModifier)) {
            Q_EMIT submitted();
            // Returning true consumes the key, so the field does not add a line break as well.
            return true;
        }
        // Sentences start with a capital, as a phone keyboard would type them.
        const QString typed = key->text();
        // Arrows and bare modifier keys carry no text, so the size check lets them pass.
        if (typed.size() == 1 && typed.at(0).isLower() && atSentenceStart()) {
            m_field->insertPlainText(typed.toUpper());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void AiScreenQuestionRow::fitLines()
{
    // One to four lines as the text grows; past four it scrolls.
    int lines = 0;
    for (QTextBlock block = m_field->document()->begin(); block.isValid(); block = block.next()) {
        // A block is one paragraph and may wrap over several lines. One that has no lines laid out
        // yet still counts as one.
        lines += qMax(1, block.layout() ? block.layout()->lineCount() : 1);
    }
    // Six lines give a height of four, and an empty field a height of one.
    lines = qBound(1, lines, 4);
    const QFontMetrics metrics(m_field->font());
    const int margins = int(std::ceil(2 * m_field->document()->documentMargin())) + 2 * m_field->frameWidth();
    m_field->setFixedHeight(lines * metrics.lineSpacing() + margins + 2);
}

// Tells whether a letter typed now would open a sentence: at the start of the text or of a line,
// or after a full stop, question mark or exclamation mark followed by a space. It looks back from
// the start of the selection, because typing replaces what is selected.
bool AiScreenQuestionRow::atSentenceStart() const
{
    const QString text = m_field->toPlainText();
    int before = m_field->textCursor().selectionStart() - 1;
    const int typedAt = before + 1;
    while (before >= 0 && text.at(before) == QLatin1Char(' ')) {
        --before;
    }
    if (before < 0 || text.at(before) == QLatin1Char('\n') || text.at(before) == QChar::ParagraphSeparator) {
        return true;
    }
    const QChar end = text.at(before);
    // At least one space must lie between the mark and the letter. In "Ola. " the cursor is at 5
    // and the mark at 3, and 3 < 4 holds; in "3." the cursor is at 2 and the mark at 1, and 1 < 1
    // fails, so the letter stays small.
    return (end == QLatin1Char('.') || end == QLatin1Char('?') || end == QLatin1Char('!')) && before < typedAt - 1;
}
