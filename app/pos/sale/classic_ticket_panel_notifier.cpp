/*
 * Stores the panel's value and signals after storing, so listeners already read the new one.
 */
#include "pos/sale/classic_ticket_panel_notifier.h"

ClassicTicketPanelNotifier::ClassicTicketPanelNotifier(QObject *parent)
    : QObject(parent)
{
}

void ClassicTicketPanelNotifier::setValue(ClassicTicketPanelData value)
{
    if (value == m_value) {
        return;
    }
    m_value = std::move(value);
    Q_EMIT changed();
}
