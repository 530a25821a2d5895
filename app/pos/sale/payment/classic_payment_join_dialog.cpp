/*
 * Builds the list of open tickets that can be joined, one tickable row for each candidate, or a
 * plain notice when there are none. Each toggle rewrites m_selection and then decides whether the
 * confirm button can be pressed, so the two stay in step. Both buttons lead to close(), which
 * hands the ticked ticket numbers to the Navigator as the route's result, or ends the dialog with
 * the usual accept or reject when no Navigator is around it.
 */
#include "pos/sale/payment/classic_payment_join_dialog.h"

#include "platform/ui/kivo_style.h"
#include "platform/ui/navigator.h"
#include "pos/models/pos_numbers.h"
#include "pos/protocol/classic_pos_repository.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariant>

namespace {
// One table to tick. A check box widget rather than a checkable list item: the touch style's
// large indicator is then laid out before the text instead of over it, and the row as wide as
// the list takes the tap anywhere along it, not only on the box or the letters.
class JoinTableRow : public QCheckBox
{
public:
    JoinTableRow(const QString &text, QWidget *parent)
        : QCheckBox(text, parent)
    {
        // Expanding makes the row as wide as the list, which hitButton() relies on to take a tap
        // far to the right of the text.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    // Qt asks this before it accepts a press; the whole rectangle answers yes, where a plain check
    // box counts only its indicator and label.
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }
};
} // namespace

ClassicPaymentJoinDialog::ClassicPaymentJoinDialog(const Rows &candidates, const PosText &texts, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("payment-join-dialog"));
    setWindowTitle(texts.ui(QStringLiteral("joinTables")));
    KivoStyle::setKind(this, KivoStyle::Kind::touchDialog);
    KivoStyle::apply(this);
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(texts.ui(QStringLiteral("joinTables")), this);
    heading->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
    layout->addWidget(heading);
    if (candidates.isEmpty()) {
        auto *none = new QLabel(texts.ui(QStringLiteral("noTablesToJoin")), this);
        none->setObjectName(QStringLiteral("payment-join-none"));
        none->setAlignment(Qt::AlignCenter);
        // The same size as the scroll area of the other branch, so the dialog is equally large
        // with and without candidates.
        none->setFixedSize(400, 300);
        layout->addWidget(none);
    } else {
        auto *view = new QScrollArea(this);
        view->setObjectName(QStringLiteral("payment-join-tables"));
        // The list follows the width of the viewport, so rows fill it and no sideways scrolling is
        // needed.
        view->setWidgetResizable(true);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setFixedSize(400, 300);
        auto *list = new QWidget(view);
        list->setBackgroundRole(QPalette::Base);
        list->setAutoFillBackground(true);
        auto *rows = new QVBoxLayout(list);
        rows->setContentsMargins(KivoStyle::spaceS, 0, KivoStyle::spaceS, 0);
        rows->setSpacing(KivoStyle::spaceXs);
        for (const Row &row : candidates) {
            // The first of the three columns that is not blank gives the total, so their order is
            // a priority.
            const qint64 total = PosNumbers::moneyCents(
                row.firstNonBlank({QStringLiteral("Total"), QStringLiteral("Valor_Total"), QStringLiteral("Valor")}));
            auto *box = new JoinTableRow(texts.ui(QStringLiteral("table")) + QLatin1Char(' ')
                                             + row.value(QStringLiteral("Mesa")) + QLatin1Char('\n')
                                             + PosNumbers::shownCents(total),
                                         list);
            box->setObjectName(QStringLiteral("payment-join-table"));
            const QString ticket = row.value(QStringLiteral("Talao"));
            connect(box, &QCheckBox::toggled, this, [this, ticket](bool ticked) {
                // Removing before appending keeps a ticket in the list at most once and puts it
                // last when ticked again: ticking 7, then 9, then clearing and ticking 7 gives 9,
                // 7.
                m_selection.removeAll(ticket);
                if (ticked) {
                    m_selection.append(ticket);
                }
                m_join->setEnabled(!m_selection.isEmpty());
            });
            rows->addWidget(box);
        }
        // Takes up the spare height, so a few rows stay together at the top.
        rows->addStretch(1);
        view->setWidget(list);
        layout->addWidget(view);
    }
    auto *buttons = new QDialogButtonBox(this);
    auto *cancel = buttons->addButton(texts.ui(QStringLiteral("cancel")), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("payment-join-cancel"));
    m_join = buttons->addButton(texts.ui(QStringLiteral("joinTables")), QDialogButtonBox::AcceptRole);
    m_join->setObjectName(QStringLiteral("payment-join-confirm"));
    // Stays disabled without candidates, since only a row's toggle enables it.
    m_join->setEnabled(false);
    connect(cancel, &QPushButton::clicked, this, [this] { close(false); });
    connect(m_join, &QPushButton::clicked, this, [this] { close(true); });
    layout->addWidget(buttons);
}

void ClassicPaymentJoinDialog::close(bool join)
{
    auto *navigator = Navigator::of(this);
    if (!navigator) {
        // Without a Navigator there is no route result; the caller reads the dialog code and
        // selection() instead.
        join ? accept() : reject();
        return;
    }
    if (join && !m_selection.isEmpty()) {
        navigator->popRoute(this, QVariant(m_selection));
    } else {
        navigator->popRoute(this);
    }
}
