#include "platform/ui/field_sentence_line.h"

#include "platform/ui/kivo_style.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <limits>

namespace {
// The sentence laid out in `width`, no more than `lines` lines; the last one ends in "…" when
// text is left over. Empty lines are never returned.
QStringList sentenceRows(const QString &text, const QFont &font, int width, int lines)
{
    QStringList rows;
    if (text.isEmpty() || width <= 0 || lines <= 0) {
        return rows;
    }
    // A sentence's own line break starts a row: drawn inside a row it would be two lines in
    // the height of one, both cut.
    QString laidOut = text;
    laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laidOut, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (rows.size() == lines - 1) {
            QString rest = laidOut.mid(line.textStart()).trimmed();
            rest.replace(QChar::LineSeparator, QLatin1Char(' '));
            rows.append(QFontMetrics(font).elidedText(rest, Qt::ElideRight, width));
            break;
        }
        rows.append(laidOut.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return rows;
}
} // namespace

FieldSentenceLine::FieldSentenceLine(QWidget *parent, int lines)
    : QLabel(parent)
    , m_lines(qMax(1, lines))
{
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    KivoStyle::setKind(this, KivoStyle::Kind::errorText);
    // The room is the layout's to give: a long sentence never widens the form.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setKeepsRoom(true);
    fitHeight();
}

void FieldSentenceLine::setKeepsRoom(bool keeps)
{
    QSizePolicy policy = sizePolicy();
    policy.setRetainSizeWhenHidden(keeps);
    setSizePolicy(policy);
}

void FieldSentenceLine::setLines(int lines)
{
    m_lines = qMax(1, lines);
    fitHeight();
}

QStringList FieldSentenceLine::rowsOf(const QString &text, const QFont &font, int width, int lines)
{
    return sentenceRows(text, font, width, lines);
}

bool FieldSentenceLine::isCut() const
{
    const int width = contentsRect().width();
    return sentenceRows(text(), font(), width, std::numeric_limits<int>::max()).size() > m_lines;
}

void FieldSentenceLine::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        fitHeight();
    }
}

void FieldSentenceLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect room = contentsRect();
    const QFontMetrics metrics(font());
    const QStringList rows = sentenceRows(text(), font(), room.width(), m_lines);
    int y = room.top();
    for (const QString &row : rows) {
        style()->drawItemText(&painter, QRect(room.left(), y, room.width(), metrics.lineSpacing()),
                              Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(), row, foregroundRole());
        y += metrics.lineSpacing();
    }
}

void FieldSentenceLine::fitHeight()
{
    const QMargins margins = contentsMargins();
    setFixedHeight(QFontMetrics(font()).lineSpacing() * m_lines + margins.top() + margins.bottom());
}
