/*
 * Builds the payment part of a receipt form and keeps its widgets in step with a shared draft.
 * Typed text goes straight into the draft's text entries, while a list choice or a press of the
 * add button only leaves as a signal. Whoever listens updates the draft and then calls refresh(),
 * which copies the draft's state back into the widgets. The constructor creates the callbacks
 * first, then the entry row and the table, and ends with the first refresh().
 */
#include "office/finance/debts/receipt_payment_section.h"

#include "office/finance/debts/receipt_draft.h"
#include "office/finance/debts/receipt_payment_model.h"
#include "office/finance/debts/receipt_section_parts.h"
#include "platform/ui/kivo_style.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QVBoxLayout>

#include <array>

namespace {
// An invalid value, which is also what both lists start with, becomes an empty code, so listeners
// of the two signals read "" as no choice.
QString receiptPaymentCode(const QVariant &value)
{
    return value.isValid() ? value.toString() : QString();
}
} // namespace

ReceiptPaymentSection::ReceiptPaymentSection(ReceiptDraft *draft, QWidget *parent)
    : QFrame(parent)
    , m_draft(draft)
{
    setObjectName(QStringLiteral("receiptPaymentSection"));
    // Both callbacks are kept as members because each refresh() offers them to the lists again.
    // They only emit; the draft's payment type and account are not written here.
    m_onPaymentType = [this](const QVariant &value) { Q_EMIT paymentTypeChosen(receiptPaymentCode(value)); };
    m_onAccount = [this](const QVariant &value) { Q_EMIT accountChosen(receiptPaymentCode(value)); };
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(KivoStyle::spaceS);
    column->addWidget(ReceiptSectionParts::title(QStringLiteral("2"), QStringLiteral("Forma de pagamento"),
                                                 QStringLiteral("Adicione uma ou mais formas até completar o total"), this));

    // Row and table share this inner widget, so the width cap stops both at the same right edge.
    auto *wide = new QWidget(this);
    wide->setMaximumWidth(rowWidth);
    auto *stack = new QVBoxLayout(wide);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(KivoStyle::spaceS);
    stack->addWidget(paymentRow());
    m_model = new ReceiptPaymentModel(this);
    m_table = new QTableView(wide);
    m_table->setObjectName(QStringLiteral("receiptPayments"));
    m_table->setModel(m_model);
    m_table->verticalHeader()->hide();
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_table->setMinimumHeight(140);
    stack->addWidget(m_table, 1);

    auto *scroller = new QScrollArea(this);
    scroller->setObjectName(QStringLiteral("receiptPaymentScroller"));
    scroller->setFrameShape(QFrame::NoFrame);
    // The row shares the width there is; only a room narrower than its parts' texts scrolls
    // sideways. The table takes the height there is.
    scroller->setWidgetResizable(true);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroller->setWidget(wide);
    // With the vertical bar always off, content below the viewport would have no bar to reach it,
    // so the scroller may not get lower than its content's minimum plus 18 pixels.
    scroller->setMinimumHeight(wide->minimumSizeHint().height() + 18);
    column->addWidget(scroller, 1);
    // Comes last because it uses every field, list and button created above; the lists have no
    // items or callback until then.
    refresh();
}

QWidget *ReceiptPaymentSection::paymentRow()
{
    auto *row = new QWidget(this);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(KivoStyle::spaceS);
    // The seven parts share the row in the proportion 115 : 300 : 126 : 118 : 118 : 134 : 158,
    // none narrower than its own caption or label.
    constexpr std::array<int, 7> shares{115, 300, 126, 118, 118, 134, 158};
    int part = 0;
    // Each call takes the next entry of `shares`, so the order of the calls below is the order of
    // the proportions, and an eighth call would read past the array. The shares add up to 1069:
    // leaving spacing and floors aside, the second part gets 300/1069, about 28% of the row.
    const auto place = [&](QWidget *widget, int floor) {
        if (floor > 0) {
            // Ignored makes the layout disregard the widget's own width hints, so the stretch
            // factors alone divide the row. The minimum hint is disregarded too, which is why the
            // next step sets it as an explicit minimum width.
            widget->setSizePolicy(QSizePolicy::Ignored, widget->sizePolicy().verticalPolicy());
            widget->setMinimumWidth(qMax(floor, widget->minimumSizeHint().width()));
        }
        line->addWidget(widget, shares[size_t(part++)], Qt::AlignBottom);
    };
    // Measures in the section's own font and adds one spaceM on either side of the text.
    const auto captionFloor = [this](const QString &caption) {
        return fontMetrics().horizontalAdvance(caption) + 2 * KivoStyle::spaceM;
    };

    // The field keeps this address and writes through it on each edit, so the entry may be neither
    // removed nor moved while the section lives.
    QWidget *value = ReceiptSectionParts::textField(QStringLiteral("Valor"), &m_draft->texts[QStringLiteral("Valor")],
                                                    32767, "receiptValue", row, &m_value);
    m_value->setAlignment(Qt::AlignRight);
    // The floor is measured on a sample amount instead of the shorter caption, so a six-digit
    // value with its decimals has room.
    place(value, captionFloor(QStringLiteral("000 000,00")));
    const JqValueList::Options plain{false, {}};
    m_paymentType = new JqValueList(
        JqFieldDecoration{QStringLiteral("Tipo de pagamento"), QStringLiteral("Selecione um tipo de pagamento"), {}, {}, true},
        QVariant(), {}, {}, plain, row);
    m_paymentType->setObjectName(QStringLiteral("receiptPaymentType"));
    place(m_paymentType, captionFloor(QStringLiteral("Transferência bancária")) + KivoStyle::touchHeight);
    m_account = new JqValueList(JqFieldDecoration{QStringLiteral("Conta"), QStringLiteral("Selecione a conta"), {}, {}, true},
                                QVariant(), {}, {}, plain, row);
    m_account->setObjectName(QStringLiteral("receiptAccount"));
    place(m_account, captionFloor(QStringLiteral("Conta")) + KivoStyle::touchHeight);
    // `name` is the key in the draft and is not the caption on screen: "N.º depósito" is stored
    // under "Numero_Deposito". Changing a caption is harmless to the draft, changing a key is not.
    const auto text = [&](const QString &caption, const char *name, int maxLength, const char *objectName,
                          QLineEdit **editor) {
        QWidget *box = ReceiptSectionParts::textField(caption, &m_draft->texts[QLatin1String(name)], maxLength,
                                                      objectName, row, editor);
        place(box, captionFloor(caption));
    };
    text(QStringLiteral("Banco"), "Banco", 5, "receiptBank", &m_bank);
    text(QStringLiteral("Número"), "Numero", 50, "receiptNumber", &m_number);
    text(QStringLiteral("N.º depósito"), "Numero_Deposito", 50, "receiptDeposit", &m_deposit);
    m_add = new QPushButton(QStringLiteral("Adicionar pagamento"), row);
    m_add->setObjectName(QStringLiteral("receiptAddPayment"));
    KivoStyle::setKind(m_add, KivoStyle::Kind::outlinedButton);
    connect(m_add, &QPushButton::clicked, this, &ReceiptPaymentSection::addRequested);
    // Its styled size is known only once the dialog's style applies: it asks for it then.
    m_add->setSizePolicy(QSizePolicy::Minimum, m_add->sizePolicy().verticalPolicy());
    // A floor of 0 leaves the size policy alone, so the Minimum policy just set keeps the button
    // at least as wide as its size hint.
    place(m_add, 0);
    return row;
}

void ReceiptPaymentSection::refresh()
{
    const ReceiptDraft &d = *m_draft;
    // While a request runs or a create has had no answer, both lists and all four text fields are
    // locked together.
    const bool open = !d.busy && !d.createUnanswered;
    // Only the amount's text is written back from the draft; bank, number and deposit are just
    // enabled or disabled below.
    ReceiptSectionParts::showText(m_value, d.text(QStringLiteral("Valor")));
    ReceiptSectionParts::showList(m_paymentType, d.entries(QStringLiteral("Payment")), d.paymentType, open,
                                  m_onPaymentType);
    ReceiptSectionParts::showList(m_account, d.entries(QStringLiteral("Account")), d.account, open, m_onAccount);
    for (QLineEdit *field : {m_value, m_bank, m_number, m_deposit}) {
        field->setEnabled(open);
    }
    // The add button follows the draft's own canAdd() and not `open`, so it can stay disabled
    // while the fields take input.
    m_add->setEnabled(d.canAdd());
    // An unchanged list leaves the model alone, so repeated calls do not rebuild the table's rows.
    if (m_model->records() != d.payments) {
        m_model->replaceAll(d.payments);
    }
}
