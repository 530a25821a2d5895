/*
 * Shows departure and arrival of the goods as four read-only boxes, two addresses and two times.
 * Each box is a label kept in a map by its kind; a refresh works out every text again from the
 * state, stores it whole as the tooltip and puts a shortened copy in the label. Changes to fields,
 * lookups or addresses each trigger that refresh, since an address box needs both a code from the
 * form and a list to translate it.
 */
#include "office/documents/editor/sections/document_delivery_summary.h"

#include "office/documents/editor/document_form_dialog_state.h"
#include "platform/ui/kivo_style.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr int kDeliveryWidth = 620;
constexpr int kDeliveryAddressWidth = 400;
constexpr int kDeliveryTimeWidth = 210;

QString deliveryKey(const char *latin1)
{
    return QString::fromLatin1(latin1);
}

// The label of the item whose code is `code` (trimmed, any case); else the code lower-cased.
QString addressLabel(const QList<LookupValue> &list, const QString &code)
{
    // Code and items are trimmed and lower-cased alike, so " AB1 " finds an item coded "ab1". With
    // no match the caller gets "ab1" itself, which still shows something while the list is not
    // loaded.
    const QString wanted = code.trimmed().toLower();
    for (const LookupValue &item : list) {
        if (item.code.trimmed().toLower() == wanted) {
            return item.label;
        }
    }
    return wanted;
}

// Blank text counts as empty, but other text is returned as it came, without trimming.
QString dashWhenEmpty(const QString &text)
{
    return text.trimmed().isEmpty() ? QStringLiteral("—") : text;
}
} // namespace

DocumentDeliverySummary::DocumentDeliverySummary(DocumentFormDialogState *state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("deliverySummary"));
    setFixedWidth(kDeliveryWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(KivoStyle::spaceS);
    auto *title = new QLabel(QStringLiteral("Saída e entrega"), this);
    KivoStyle::setKind(title, KivoStyle::Kind::heading);
    column->addWidget(title);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(KivoStyle::spaceS);
    grid->setVerticalSpacing(KivoStyle::spaceS);
    addBox(grid, 0, 0, Box::loadAddress, QStringLiteral("Morada de saída"), kDeliveryAddressWidth);
    addBox(grid, 0, 1, Box::loadTime, QStringLiteral("Data e hora de saída"), kDeliveryTimeWidth);
    addBox(grid, 1, 0, Box::deliveryAddress, QStringLiteral("Morada de entrega"), kDeliveryAddressWidth);
    addBox(grid, 1, 1, Box::deliveryTime, QStringLiteral("Data e hora de entrega"), kDeliveryTimeWidth);
    column->addLayout(grid);
    // Connected after the boxes exist, because refresh walks the map that addBox fills; the direct
    // call below gives the first texts without waiting for a signal.
    connect(state, &DocumentFormDialogState::fieldChanged, this, &DocumentDeliverySummary::refresh);
    connect(state, &DocumentFormDialogState::lookupsChanged, this, &DocumentDeliverySummary::refresh);
    connect(state, &DocumentFormDialogState::addressesChanged, this, &DocumentDeliverySummary::refresh);
    refresh();
}

void DocumentDeliverySummary::addBox(QGridLayout *grid, int row, int column, Box box, const QString &caption, int width)
{
    auto *frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFixedWidth(width);
    auto *inside = new QVBoxLayout(frame);
    inside->setContentsMargins(KivoStyle::spaceS, KivoStyle::spaceXs, KivoStyle::spaceS, KivoStyle::spaceXs);
    inside->setSpacing(2);
    auto *label = new QLabel(caption, frame);
    KivoStyle::setKind(label, KivoStyle::Kind::help);
    inside->addWidget(label);
    auto *value = new QLabel(frame);
    value->setObjectName(QStringLiteral("delivery_%1").arg(int(box)));
    // Plain text keeps characters such as "<" in an address from being read as markup.
    value->setTextFormat(Qt::PlainText);
    value->setWordWrap(true);
    // Room for two lines whatever the text, so the boxes keep their height when the content
    // changes.
    value->setFixedHeight(value->fontMetrics().lineSpacing() * 2 + 2);
    inside->addWidget(value);
    grid->addWidget(frame, row, column);
    m_boxes.insert(box, value);
}

QString DocumentDeliverySummary::text(Box box) const
{
    if (!m_state) {
        return {};
    }
    switch (box) {
    case Box::loadAddress:
        // Departure addresses are looked up among the company's own, delivery addresses among
        // those of the entity; the same code can mean different places in the two lists.
        return dashWhenEmpty(addressLabel(m_state->lookups().lists().companyAddresses,
                                          m_state->field(deliveryKey("Codigo_Morada_Carga"))));
    case Box::loadTime:
        // Trimming after joining removes the lone space when a part is missing: a date without an
        // hour shows just the date, and two empty parts become the dash.
        return dashWhenEmpty(
            (m_state->field(deliveryKey("Data_Carga")) + QLatin1Char(' ') + m_state->field(deliveryKey("Hora_Carga"))).trimmed());
    case Box::deliveryAddress:
        return dashWhenEmpty(addressLabel(m_state->lookups().entityAddresses(),
                                          m_state->field(deliveryKey("Codigo_Morada_Entrega"))));
    case Box::deliveryTime:
        return dashWhenEmpty((m_state->field(deliveryKey("Data_Entrega")) + QLatin1Char(' ')
                              + m_state->field(deliveryKey("Hora_Entrega")))
                                 .trimmed());
    }
    return {};
}

QString DocumentDeliverySummary::shown(Box box) const
{
    // Reads the tooltip because the label's own text may have been cut with an ellipsis. A box not
    // in the map gives a null label and an empty string.
    const QLabel *label = m_boxes.value(box);
    return label ? label->toolTip() : QString();
}

void DocumentDeliverySummary::refresh()
{
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it) {
        const QString whole = text(it.key());
        QLabel *label = it.value();
        label->setToolTip(whole);
        // Two lines at most: what does not fit ends in an ellipsis.
        const int room = (label->parentWidget()->width() - 2 * KivoStyle::spaceS) * 2 - 20;
        label->setText(label->fontMetrics().elidedText(whole, Qt::ElideRight, qMax(room, 200)));
    }
}
