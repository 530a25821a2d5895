#pragma once

#include "platform/app_export.h"

#include <QPointer>
#include <QWidget>

class DocumentFormDialogState;
class DocumentFormInputs;
class QPushButton;

// "Saída e entrega", under every complementary panel: the load address (the company's),
// date and time, the delivery address (the entity's), date and time, and "AGORA".
class APP_EXPORT DocumentAddressesSection : public QWidget
{
    Q_OBJECT
public:
    static constexpr int sectionWidth = 720;

    DocumentAddressesSection(DocumentFormDialogState *state, DocumentFormInputs *inputs, QWidget *parent = nullptr);

    // Load and delivery both leave five minutes from now: dates and times are read from that
    // moment, so a press just before midnight gives tomorrow with its time. Sends nothing.
    static void setDeliveryNow(DocumentFormDialogState &state);

    QPushButton *nowButton() const { return m_now; }

private:
    QPointer<DocumentFormDialogState> m_state;
    QPushButton *m_now = nullptr;
};
