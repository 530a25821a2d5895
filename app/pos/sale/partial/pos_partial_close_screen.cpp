/*
 * Builds the page on which part of a ticket is chosen for closing: a title bar, a summary card,
 * the list of lines and a continue button. The quantities live in the selection inside the line
 * model; the page keeps no copy. A change in the model signals refresh(), which reads the
 * selection again and rewrites the three figures and the button's state. Pressing the button runs
 * finish(), which pops the page from the Navigator with the chosen lines as its result.
 */
#include "pos/sale/partial/pos_partial_close_screen.h"

#include "platform/ui/navigator.h"
#include "pos/controls/pos_page_chrome.h"
#include "pos/models/pos_numbers.h"
#include "pos/sale/partial/pos_partial_close_line_delegate.h"
#include "pos/sale/partial/pos_partial_close_line_model.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariant>

#include <utility>

namespace {
QLabel *styledLabel(const QString &text, int pixelSize, bool bold, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("QLabel { color: #2f3b48; font-family: Arial; font-size: %1px; font-weight: %2; }")
                             .arg(pixelSize)
                             .arg(bold ? QStringLiteral("bold") : QStringLiteral("normal")));
    return label;
}
} // namespace

PosPartialCloseScreen::PosPartialCloseScreen(QString position, QList<LinhaPos> lines, QWidget *parent)
    : QWidget(parent)
    , m_texts(PosText::of(this))
{
    PosPageChrome::setUp(this, QStringLiteral("partial-close-screen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 12);
    layout->setSpacing(10);

    auto *bar = new QHBoxLayout;
    auto *back = PosPageChrome::backButton(this, QStringLiteral("partial-back"), m_texts.ui(QStringLiteral("back")));
    bar->addWidget(back);
    auto *title = styledLabel(m_texts.ui(QStringLiteral("partialIssue"), {{QStringLiteral("reference"), position}}), 20,
                              true, this);
    title->setObjectName(QStringLiteral("partial-title"));
    bar->addWidget(title, 1);
    layout->addLayout(bar);

    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("partial-summary"));
    // The name selector keeps the border and background to this frame. An unqualified rule would
    // reach the child labels too and draw a border round them.
    card->setStyleSheet(QStringLiteral("#partial-summary { background: white; border: 1px solid #dde2e6;"
                                       " border-radius: 14px; }"));
    auto *shadow = new QGraphicsDropShadowEffect(card);
    shadow->setBlurRadius(14);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 30));
    card->setGraphicsEffect(shadow);
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->addWidget(styledLabel(m_texts.ui(QStringLiteral("selectPartialItems")), 16, true, card));
    auto *columns = new QHBoxLayout;
    // Adds one caption-over-value column to the card and returns the value label, which starts
    // empty and is filled by refresh(). The equal stretch of 1 gives the columns like shares of
    // the width.
    const auto column = [&](const QString &caption, const QString &name) {
        auto *box = new QVBoxLayout;
        box->addWidget(styledLabel(caption, 12, false, card));
        auto *value = styledLabel(QString(), 16, true, card);
        value->setObjectName(name);
        box->addWidget(value);
        columns->addLayout(box, 1);
        return value;
    };
    m_selected = column(m_texts.ui(QStringLiteral("selected")), QStringLiteral("partial-selected"));
    m_remaining = column(m_texts.ui(QStringLiteral("remainsOpen")), QStringLiteral("partial-remaining"));
    m_lineCount = column(m_texts.ui(QStringLiteral("lines")), QStringLiteral("partial-line-count"));
    cardLayout->addLayout(columns);
    layout->addWidget(card);

    // The view takes ownership of neither its model nor its delegate, so both need a parent: the
    // page deletes the model and the view deletes the delegate. The delegate gets the same model
    // the view shows, so the quantities it changes are the ones drawn and summed.
    m_model = new PosPartialCloseLineModel(lines, this);
    m_view = new QListView(this);
    m_view->setObjectName(QStringLiteral("partial-lines"));
    m_view->setModel(m_model);
    m_view->setItemDelegate(new PosPartialCloseLineDelegate(m_model, m_texts.ui(QStringLiteral("of")), m_view));
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Lets the view measure one item and use that size for the rest, so the delegate's size hint
    // must not vary from row to row.
    m_view->setUniformItemSizes(true);
    m_view->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    layout->addWidget(m_view, 1);

    m_continue = new QPushButton(m_texts.ui(QStringLiteral("continuePayment")), this);
    m_continue->setObjectName(QStringLiteral("partial-continue"));
    m_continue->setFixedHeight(50);
    m_continue->setStyleSheet(QStringLiteral(
        "QPushButton { background: #2e9e4f; color: white; border: none; border-radius: 10px; font-family: Arial;"
        " font-size: 16px; font-weight: bold; } QPushButton:disabled { background: #b9c0c6; }"));
    connect(m_continue, &QPushButton::clicked, this, &PosPartialCloseScreen::finish);
    layout->addWidget(m_continue);

    // Connected last, because refresh() writes to the labels and the button and reads the model;
    // they must exist before it can run. The direct call then fills in the opening state: nothing
    // is chosen yet, so the button starts disabled.
    connect(m_model, &PosPartialCloseLineModel::selectionChanged, this, &PosPartialCloseScreen::refresh);
    refresh();
}

QString PosPartialCloseScreen::summaryMoney(qint64 cents)
{
    return PosNumbers::shownCents(cents) + QStringLiteral(" €");
}

void PosPartialCloseScreen::refresh()
{
    const PosPartialCloseSelection &selection = m_model->selection();
    m_selected->setText(summaryMoney(selection.chosenCents()));
    m_remaining->setText(summaryMoney(selection.remainingCents()));
    // Counts the lines with a quantity chosen, not the lines offered.
    m_lineCount->setText(QString::number(selection.selectedLines().size()));
    m_continue->setEnabled(selection.canContinue());
}

void PosPartialCloseScreen::finish()
{
    const PosPartialCloseSelection &selection = m_model->selection();
    // Repeats the condition that enables the button, so an empty choice or the whole ticket is not
    // returned whatever state the button is in.
    if (!selection.canContinue()) {
        return;
    }
    if (auto *navigator = Navigator::of(this)) {
        // The result travels as a QVariant holding QList<PosPartialCloseLine>; the receiver has to
        // read it back as exactly that type. Without a Navigator the page stays open and the
        // choice is kept.
        navigator->popRoute(this, QVariant::fromValue(selection.selectedLines()));
    }
}
