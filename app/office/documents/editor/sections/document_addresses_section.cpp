/*
 * Builds two rows of inputs, load and delivery, through DocumentFormInputs, each input named by
 * the field key it edits. The button below them bypasses the inputs: setDeliveryNow writes the
 * date and time fields straight into the form state in one update. The state is held through
 * guarded pointers, so the button and the load address list cope with a state that has already
 * gone.
 */
#include "office/documents/editor/sections/document_addresses_section.h"

#include "office/documents/editor/document_form_dialog_state.h"
#include "office/documents/editor/document_form_inputs.h"
#include "platform/seams.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/kivo_style.h"

#include <QDateTime>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Seconds added to the current time when the button is pressed.
constexpr int kDepartureLeadSeconds = 300;
constexpr int kAddressListWidth = 360;
constexpr int kAddressDateWidth = 150;

QString addressesKey(const char *latin1)
{
    return QString::fromLatin1(latin1);
}

// The row always carries a layout, which is why the constructor calls layout()->addWidget on it
// without a check.
QWidget *addressesRow(QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *flow = new FlowLayout(KivoStyle::spaceS, KivoStyle::spaceS, FlowLayout::Placement::left, row);
    flow->setContentsMargins(0, 0, 0, 0);
    return row;
}
} // namespace

DocumentAddressesSection::DocumentAddressesSection(DocumentFormDialogState *state, DocumentFormInputs *inputs,
                                                   QWidget *parent)
    : QWidget(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("complementAddresses"));
    setMaximumWidth(sectionWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(KivoStyle::spaceS);
    auto *heading = new QLabel(QStringLiteral("Saída e entrega"), this);
    KivoStyle::setKind(heading, KivoStyle::Kind::heading);
    column->addWidget(heading);

    QPointer<DocumentFormDialogState> guard(state);
    QWidget *load = addressesRow(this);
    DocumentLookupSpec loadAddress;
    loadAddress.field = addressesKey("Codigo_Morada_Carga");
    loadAddress.label = QStringLiteral("Morada de saída");
    // The list is read from the state on each call, not copied here, so a later call sees the list
    // as it is then. With the state gone the answer is an empty list.
    loadAddress.values = [guard] { return guard ? guard->lookups().lists().companyAddresses : QList<LookupValue>{}; };
    loadAddress.width = kAddressListWidth;
    loadAddress.offerListUnchanged = true;
    load->layout()->addWidget(inputs->addressLookup(loadAddress, load));
    load->layout()->addWidget(
        inputs->dateInput({addressesKey("Data_Carga"), QStringLiteral("Data de saída"), kAddressDateWidth, false, false}, load));
    load->layout()->addWidget(inputs->timeInput(addressesKey("Hora_Carga"), QStringLiteral("Hora de saída"), load));
    column->addWidget(load);

    QWidget *delivery = addressesRow(this);
    // Unlike the load address, this spec carries no values function and leaves offerListUnchanged
    // at its default.
    DocumentLookupSpec deliveryAddress;
    deliveryAddress.field = addressesKey("Codigo_Morada_Entrega");
    deliveryAddress.label = QStringLiteral("Morada de entrega");
    deliveryAddress.width = kAddressListWidth;
    delivery->layout()->addWidget(inputs->addressLookup(deliveryAddress, delivery));
    delivery->layout()->addWidget(
        inputs->dateNotBefore(
            inputs->dateInput({addressesKey("Data_Entrega"), QStringLiteral("Data de entrega"), kAddressDateWidth, false, false},
                              delivery),
            addressesKey("Data_Carga"), false));
    delivery->layout()->addWidget(
        inputs->timeInput(addressesKey("Hora_Entrega"), QStringLiteral("Hora de entrega"), delivery));
    column->addWidget(delivery);

    m_now = new QPushButton(QStringLiteral("AGORA"), this);
    m_now->setObjectName(QStringLiteral("deliveryNow"));
    m_now->setFixedSize(72, 30);
    KivoStyle::setKind(m_now, KivoStyle::Kind::outlinedButton);
    connect(m_now, &QPushButton::clicked, this, [this] {
        // Checked again at the press, because the state may be gone and setDeliveryNow takes a
        // reference.
        if (m_state && !m_state->busy()) {
            setDeliveryNow(*m_state);
        }
    });
    column->addWidget(m_now);
    // A missing state counts as busy and turns the button off.
    const auto refreshBusy = [this] { m_now->setEnabled(m_state && !m_state->busy()); };
    connect(state, &DocumentFormDialogState::busyChanged, this, refreshBusy);
    // The signal only tells of later changes, so the first call sets the button for a write that
    // is already running.
    refreshBusy();
}

void DocumentAddressesSection::setDeliveryNow(DocumentFormDialogState &state)
{
    // Date and time come from this one moment. At 23:57:30 the sum is 00:02:30, so the fields get
    // the next day and "00:02"; the seconds are cut, not rounded.
    const QDateTime leaving = Clock::now().addSecs(kDepartureLeadSeconds);
    const QString day = leaving.date().toString(QStringLiteral("yyyy-MM-dd"));
    const QString time = leaving.time().toString(QStringLiteral("HH:mm"));
    // One update sets the four fields together, so load and delivery end up with the same day and
    // minute.
    state.update([&day, &time](DocumentFormValues &values) {
        values.setField(addressesKey("Data_Carga"), day);
        values.setField(addressesKey("Data_Entrega"), day);
        values.setField(addressesKey("Hora_Carga"), time);
        values.setField(addressesKey("Hora_Entrega"), time);
    });
}
