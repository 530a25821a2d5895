/*
 * Lays out a ticket's labels and line list on a canvas and refills them from a data value.
 * follow() subscribes to a notifier, and each change goes through show(), which compares the new
 * lines with those of the previous call to decide where the list scrolls. startOver() sets a flag
 * that the next show() uses up, so it has to come before the new ticket's data. A tap on a line
 * leaves as a signal with that line's reference.
 */
#include "pos/sale/classic_pos_screen_ticket_panel.h"

#include "core/texts/pos_text.h"
#include "pos/controls/classic/classic_canvas.h"
#include "pos/controls/classic/classic_label.h"
#include "pos/sale/classic_pos_screen_format.h"
#include "pos/sale/classic_ticket_line_delegate.h"
#include "pos/sale/classic_ticket_line_model.h"
#include "pos/sale/classic_ticket_panel_notifier.h"

#include <QListView>
#include <QScrollBar>

#include <algorithm>

namespace {
const QColor panelRuleColour(0xa9, 0xb1, 0xb9);
constexpr double panelLeft = 14;
constexpr double panelWidth = 250;
} // namespace

ClassicPosScreenTicketPanel::ClassicPosScreenTicketPanel(ClassicCanvas *canvas)
    : QObject(canvas)
    , m_canvas(canvas)
    , m_model(new ClassicTicketLineModel(this))
{
    const Qt::Alignment leftAlign = Qt::AlignLeft | Qt::AlignVCenter;
    const Qt::Alignment rightAlign = Qt::AlignRight | Qt::AlignVCenter;
    // Caption and amount share one rectangle, one aligned left and the other right, so they read
    // as a single row.
    m_totalCaption = label(canvas, QStringLiteral("ticket-total-caption"), {panelLeft, 207, panelWidth, 28}, 22, false, leftAlign);
    m_totalAmount = label(canvas, QStringLiteral("ticket-total"), {panelLeft, 207, panelWidth, 28}, 22, false, rightAlign);
    ClassicLabel *line = label(canvas, QStringLiteral("ticket-separator-total"), {panelLeft, 241, panelWidth, 1}, 12, false, leftAlign);
    ClassicLabelStyle rule;
    rule.background = panelRuleColour;
    line->setStyle(rule);
    // The three headings fill the panel width: 250 - 107 = 143 for the description, then 50 and
    // 57.
    m_headDescription = label(canvas, QStringLiteral("ticket-heading-description"), {panelLeft, 253, panelWidth - 107, 25}, 12, true, leftAlign);
    m_headQuantity = label(canvas, QStringLiteral("ticket-heading-quantity"), {panelLeft + panelWidth - 107, 253, 50, 25}, 12, true, rightAlign);
    m_headValue = label(canvas, QStringLiteral("ticket-heading-value"), {panelLeft + panelWidth - 57, 253, 57, 25}, 12, true, rightAlign);
    m_separatorHeadings = label(canvas, QStringLiteral("ticket-separator-headings"), {panelLeft, 282, panelWidth, 1}, 12, false, leftAlign);
    m_separatorHeadings->setStyle(rule);

    m_view = new QListView;
    m_view->setObjectName(QStringLiteral("ticket-lines"));
    m_view->setModel(m_model);
    // A view does not take ownership of its delegate, so the view is also made its parent.
    m_view->setItemDelegate(new ClassicTicketLineDelegate(m_view));
    m_view->setUniformItemSizes(false);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll value that show() saves and restores is therefore in pixels, not rows.
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setFocusPolicy(Qt::NoFocus);
    m_view->viewport()->setAutoFillBackground(false);
    m_view->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    canvas->place(m_view, {panelLeft, 286, panelWidth, 225});
    connect(m_view, &QListView::clicked, this, [this](const QModelIndex &index) {
        Q_EMIT lineTapped(index.data(ClassicTicketLineModel::ReferenceRole).toString());
    });
    // Lays the rows out again at the new scale. The view is the context object, so the connection
    // ends with it.
    connect(canvas, &ClassicCanvas::scaleChanged, m_view, [this] { m_view->doItemsLayout(); });

    // These six labels start with an empty rectangle and get their position from placeTotals()
    // below.
    m_subtotalCaption = label(canvas, QStringLiteral("ticket-subtotal-caption"), {}, 13, false, leftAlign);
    m_subtotalAmount = label(canvas, QStringLiteral("ticket-subtotal"), {}, 13, false, rightAlign);
    m_taxCaption = label(canvas, QStringLiteral("ticket-tax-caption"), {}, 13, false, leftAlign);
    m_taxAmount = label(canvas, QStringLiteral("ticket-tax"), {}, 13, false, rightAlign);
    m_grandCaption = label(canvas, QStringLiteral("ticket-grand-total-caption"), {}, 22, false, leftAlign);
    m_grandAmount = label(canvas, QStringLiteral("ticket-grand-total"), {}, 22, false, rightAlign);
    placeTotals(totalsTopWithoutLines);
    m_view->hide();
}

ClassicLabel *ClassicPosScreenTicketPanel::label(ClassicCanvas *canvas, const QString &name, QRectF rect,
                                                 double size, bool bold, Qt::Alignment alignment)
{
    ClassicLabelStyle style;
    style.size = size;
    style.bold = bold;
    style.alignment = alignment;
    return ClassicLabel::placed(canvas, name, rect, style);
}

// Moves the three rows as one block: with `top` at 516 they start at 516, 542 and 568, and the
// block ends at 596.
void ClassicPosScreenTicketPanel::placeTotals(double top)
{
    // Three rows 10 apart: subtotal and tax (16 high), then the total (28 high).
    m_canvas->place(m_subtotalCaption, {panelLeft, top, panelWidth, 16});
    m_canvas->place(m_subtotalAmount, {panelLeft, top, panelWidth, 16});
    m_canvas->place(m_taxCaption, {panelLeft, top + 26, panelWidth, 16});
    m_canvas->place(m_taxAmount, {panelLeft, top + 26, panelWidth, 16});
    m_canvas->place(m_grandCaption, {panelLeft, top + 52, panelWidth, 28});
    m_canvas->place(m_grandAmount, {panelLeft, top + 52, panelWidth, 28});
}

void ClassicPosScreenTicketPanel::setTexts(const PosText &text)
{
    m_totalCaption->setText(text.ui(QStringLiteral("total")));
    m_grandCaption->setText(text.ui(QStringLiteral("total")));
    m_subtotalCaption->setText(text.ui(QStringLiteral("subtotal")));
    m_taxCaption->setText(text.ui(QStringLiteral("tax")));
    m_headDescription->setText(text.ui(QStringLiteral("lineDescriptionShort")));
    m_headQuantity->setText(text.ui(QStringLiteral("quantityShort")));
    m_headValue->setText(text.ui(QStringLiteral("valueShort")));
}

void ClassicPosScreenTicketPanel::follow(ClassicTicketPanelNotifier *notifier)
{
    // Following the same notifier again must neither connect twice nor scroll the list.
    if (notifier == m_notifier) {
        return;
    }
    // Dropped first, so that a late change of the earlier notifier cannot overwrite what the new
    // one shows.
    disconnect(m_connection);
    m_notifier = notifier;
    if (notifier) {
        m_connection = connect(notifier, &ClassicTicketPanelNotifier::changed, this,
                               [this] { show(m_notifier->value()); });
        show(notifier->value());
    } else {
        show({});
    }
}

void ClassicPosScreenTicketPanel::setSelectedLine(std::optional<QString> reference)
{
    m_model->setHighlighted(std::move(reference));
}

void ClassicPosScreenTicketPanel::startOver()
{
    // m_shown is left alone, so show() can still tell whether the coming lines differ from the old
    // ones.
    m_startOver = true;
    m_model->setHighlighted(std::nullopt);
    m_view->scrollToTop();
}

// Walks from the end, so the lowest row that differs wins. With A, B before and A, B2, C after it
// returns 2. With just A after, it returns -1, since a removed line leaves nothing new to find.
int ClassicPosScreenTicketPanel::latestChange(const QSet<ClassicTicketLine> &before,
                                              const QList<ClassicTicketLine> &after)
{
    for (qsizetype row = after.size() - 1; row >= 0; --row) {
        if (!before.contains(after.at(row))) {
            return int(row);
        }
    }
    return -1;
}

void ClassicPosScreenTicketPanel::show(const ClassicTicketPanelData &data)
{
    using ClassicPosScreenFormat::money;
    m_totalAmount->setText(money(data.totalCents));
    m_subtotalAmount->setText(money(data.subtotalCents));
    m_taxAmount->setText(money(data.taxCents));
    m_grandAmount->setText(money(data.totalCents));
    // Read before the model is refilled, which can move the scroll bar.
    const int scroll = m_view->verticalScrollBar()->value();
    // A set: looking each line up in the list made a long ticket's every change cost its
    // length squared.
    const QSet<ClassicTicketLine> before(m_shown.cbegin(), m_shown.cend());
    const int changed = latestChange(before, data.lines);
    // Lines that replace the whole list (a ticket loaded, another table) start at the top.
    const bool sharesLines = std::any_of(data.lines.cbegin(), data.lines.cend(),
                                         [&before](const ClassicTicketLine &line) { return before.contains(line); });
    // A shared line outweighs the flag: data that still holds a line of the previous call counts
    // as the same ticket.
    const bool anotherTicket = (m_startOver || m_shown.isEmpty()) && !sharesLines;
    // Used up even by empty data. The call after that still starts at the top, because m_shown is
    // then empty.
    m_startOver = false;
    // Replaced only now, as `before` and anotherTicket are taken from the old list.
    m_shown = data.lines;
    m_model->replaceAll(data.lines);
    m_view->setVisible(!data.lines.isEmpty());
    if (!data.lines.isEmpty()) {
        // Positions the new rows at once, so the scrolling below works with them and not with the
        // old layout.
        m_view->doItemsLayout();
        if (anotherTicket) {
            m_view->scrollToTop();
        } else if (changed >= 0) {
            // The line just added (or grown) stays in view, however long the ticket.
            m_view->scrollTo(m_model->index(changed), QAbstractItemView::EnsureVisible);
        } else {
            // No line is new, for example after one was removed, so the old position is restored.
            // The scroll bar limits a value beyond its new end.
            m_view->verticalScrollBar()->setValue(scroll);
        }
    }
    // Below the list, which ends at 286 + 225 = 511, or moved up into its space while it is
    // hidden.
    placeTotals(data.lines.isEmpty() ? totalsTopWithoutLines : totalsTopWithLines);
}
