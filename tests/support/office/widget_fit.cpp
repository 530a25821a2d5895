/*
 * Measures laid-out widgets and describes, one string each, those that do not fit. cutWidgets
 * walks every descendant of a window through a chain of checks, where the first one that reports
 * ends that widget's turn, so a widget gives at most one entry. overlappingChildren looks only at
 * direct children and compares their rectangles pair by pair. Both read the sizes as they stand,
 * so the layout has to be applied before the call, and an empty list means nothing was found.
 */
#include "widget_fit.h"

#include "platform/ui/field_sentence_line.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

namespace {
// Falls back to the class name when the widget has no object name: an unnamed QLabel showing Total
// is reported as QLabel "Total".
QString widgetName(const QWidget *widget, const QString &text)
{
    const QString name = widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                                        : widget->objectName();
    return text.isEmpty() ? name : name + QStringLiteral(" \"") + text + QLatin1Char('"');
}

// The text a label or button shows on one line, empty for anything else.
QString oneLineText(const QWidget *widget)
{
    // Wrapped and rich-text labels answer an empty text because the width of a single line says
    // nothing about whether they fit; cutWidgets then passes over them.
    if (const auto *label = qobject_cast<const QLabel *>(widget)) {
        return label->wordWrap() || label->textFormat() == Qt::RichText ? QString() : label->text();
    }
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) {
        return button->text();
    }
    return QString();
}

// The part of `widget` its scrolled areas let through, in `window`'s coordinates.
QRect seenRect(const QWidget *widget, const QWidget *window)
{
    QRect seen(widget->mapTo(window, QPoint(0, 0)), widget->size());
    // Nested scrolled areas each narrow the rectangle further, and an empty result means the
    // widget is scrolled wholly out of sight.
    for (const QWidget *up = widget->parentWidget(); up && up != window; up = up->parentWidget()) {
        const auto *area = qobject_cast<const QAbstractScrollArea *>(up);
        if (area && area->viewport()) {
            const QWidget *port = area->viewport();
            seen &= QRect(port->mapTo(window, QPoint(0, 0)), port->size());
        }
    }
    return seen;
}
} // namespace

QStringList cutWidgets(QWidget *window)
{
    QStringList cut;
    const QRect whole = window->rect();
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(window) || widget->size().isEmpty()) {
            continue;
        }
        // A field's sentence has a fixed room; one longer than it ends in "…".
        if (const auto *sentence = qobject_cast<const FieldSentenceLine *>(widget); sentence && sentence->isCut()) {
            cut.append(widgetName(widget, sentence->text()) + QStringLiteral(" is cut short"));
            continue;
        }
        const QString text = oneLineText(widget);
        // A line edit counts even though oneLineText gives nothing for it: it skips the text
        // checks but still has to lie within the window and its scrolled areas.
        const bool control = !text.isEmpty() || qobject_cast<QLineEdit *>(widget);
        if (!control) {
            continue;
        }
        // A button that is only "…" opens a picker; any other text with one was cut short.
        if (text.contains(QChar(0x2026)) && text.trimmed() != QString(QChar(0x2026))) {
            cut.append(widgetName(widget, text) + QStringLiteral(" is cut short"));
            continue;
        }
        if (!text.isEmpty()) {
            const int needed = widget->fontMetrics().horizontalAdvance(QString(text).remove(QLatin1Char('&')));
            // A button gives up 4 px of its width, so one 80 px wide has room for 76: a text
            // needing 76 passes, one needing 77 is reported. The '&' that marks a shortcut is left
            // out of the measure.
            const int room = qobject_cast<QAbstractButton *>(widget) ? widget->width() - 4 : widget->contentsRect().width();
            if (room < needed) {
                cut.append(widgetName(widget, text) + QStringLiteral(" is %1 px for %2").arg(room).arg(needed));
                continue;
            }
        }
        const QRect placed(widget->mapTo(window, QPoint(0, 0)), widget->size());
        if (!whole.contains(placed)) {
            cut.append(widgetName(widget, text) + QStringLiteral(" lies outside the window"));
            continue;
        }
        // A scrolled area may hide a control above or below (its user scrolls down to it),
        // never cut it at its side.
        const QRect seen = seenRect(widget, window);
        // With a viewport spanning x 0 to 199 and a control from 150 to 249, the seen right edge
        // is 199, less than 249, so it is reported.
        if (!seen.isEmpty() && (seen.left() > placed.left() || seen.right() < placed.right())) {
            cut.append(widgetName(widget, text) + QStringLiteral(" is cut at its side"));
        }
    }
    return cut;
}

QStringList overlappingChildren(QWidget *row)
{
    QList<QWidget *> shown;
    for (QWidget *child : row->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child->isVisibleTo(row) && !child->size().isEmpty()) {
            shown.append(child);
        }
    }
    QStringList pairs;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        // Starting after i names each pair once and never compares a child with itself. Children
        // that merely touch, one ending at x 49 and the next starting at 50, do not intersect.
        for (qsizetype j = i + 1; j < shown.size(); ++j) {
            if (shown.at(i)->geometry().intersects(shown.at(j)->geometry())) {
                pairs.append(widgetName(shown.at(i), QString()) + QStringLiteral(" / ") + widgetName(shown.at(j), QString()));
            }
        }
    }
    return pairs;
}
