/*
 * Shows four amounts drawn from the shared debt-receipt state and lays their cards out in a grid
 * that follows the width. The constructor creates the cards in a fixed order and refresh fills
 * them by position, so the two must change together. The state is only read and sends no notice,
 * so new figures appear when the owner calls refresh. A resize moves the cards and leaves their
 * amounts alone.
 */
#include "office/finance/debts/debt_receipt_cards.h"

#include "core/numbers/office_number.h"
#include "office/finance/debts/debt_grid_model.h"
#include "office/finance/debts/debt_receipt_state.h"
#include "platform/ui/kivo_style.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <optional>

namespace {
// The documents' value; nothing when a "Valor_Total" does not read, so no sum skips it.
std::optional<mpz_class> documentsValue(const DebtSelection &selection)
{
    mpz_class sum = 0;
    for (const Row &row : selection.rows()) {
        // A row without "Valor_Total" counts with "Valor_Divida", or with 0 when that is missing
        // too.
        const QString text = row.contains(QStringLiteral("Valor_Total")) ? row.value(QStringLiteral("Valor_Total"))
                                                                         : row.value(QStringLiteral("Valor_Divida"), QStringLiteral("0"));
        try {
            sum += OfficeNumber::debtCents(text);
        } catch (...) {
            return std::nullopt;
        }
    }
    return sum;
}
} // namespace

DebtReceiptCards::DebtReceiptCards(const DebtReceiptState *state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
{
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(KivoStyle::spaceM);
    const QList<std::pair<QString, QString>> cards{{QStringLiteral("VALOR DOS DOCUMENTOS"), QStringLiteral("#00897b")},
                                                   {QStringLiteral("TOTAL EM DÍVIDA"), QStringLiteral("#c62828")},
                                                   {QStringLiteral("VALOR VENCIDO"), QStringLiteral("#ef6c00")},
                                                   {QStringLiteral("SELECIONADO"), QStringLiteral("#1565c0")}};
    for (const auto &[label, accent] : cards) {
        auto *card = new QFrame(this);
        card->setObjectName(QStringLiteral("debtCard"));
        card->setStyleSheet(QStringLiteral("#debtCard { background: white; border: 1px solid #dde3e6; border-left: 4px "
                                           "solid %1; border-radius: 10px; }")
                                .arg(accent));
        auto *column = new QVBoxLayout(card);
        column->setContentsMargins(12, 8, 12, 8);
        auto *caption = new QLabel(label, card);
        KivoStyle::setKind(caption, KivoStyle::Kind::help);
        column->addWidget(caption);
        auto *value = new QLabel(card);
        value->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 600; color: %1;").arg(accent));
        column->addWidget(value);
        m_cards.append(card);
        m_values.append(value);
    }
    // Four in a row holds until a resize event brings the real width; both calls need the cards
    // and labels created above.
    arrange(4);
    refresh();
}

int DebtReceiptCards::perRowFor(int width)
{
    return width >= 900 ? 4 : width >= 480 ? 2 : 1;
}

void DebtReceiptCards::arrange(int perRow)
{
    m_perRow = perRow;
    for (QWidget *card : std::as_const(m_cards)) {
        // This takes the card out of the layout only; it stays a child of this widget and is
        // placed again below.
        m_grid->removeWidget(card);
    }
    for (int i = 0; i < m_cards.size(); ++i) {
        // With two in a row, card 3 lands in row 1, column 1 (3 / 2 and 3 % 2).
        m_grid->addWidget(m_cards.at(i), i / perRow, i % perRow);
    }
}

void DebtReceiptCards::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int perRow = perRowFor(event->size().width());
    // The grid is rebuilt only when the width crosses a limit of perRowFor, such as from 899 to
    // 900.
    if (perRow != m_perRow) {
        arrange(perRow);
    }
}

QString DebtReceiptCards::valueText(int index) const
{
    // QList::value gives null for an index out of range, so such an index returns an empty text.
    return m_values.value(index) ? m_values.at(index)->text() : QString();
}

void DebtReceiptCards::refresh()
{
    const DebtSelection &selection = m_state->selection;
    mpz_class debt = 0;
    mpz_class overdue = 0;
    for (qsizetype i = 0; i < selection.size(); ++i) {
        // The debt counts each row, ticked or not.
        debt += selection.limit(i);
        if (DebtGridModel::overdue(selection.rows().at(i))) {
            overdue += selection.limit(i);
        }
    }
    const std::optional<mpz_class> documents = documentsValue(selection);
    // One unreadable row replaces the whole sum with a dash, while the other cards keep their
    // figures.
    m_values[0]->setText(documents ? OfficeNumber::debtMoney(*documents) : QStringLiteral("—"));
    m_values[1]->setText(OfficeNumber::debtMoney(debt));
    m_values[2]->setText(OfficeNumber::debtMoney(overdue));
    m_values[3]->setText(OfficeNumber::debtMoney(selection.total()));
}
