#pragma once

#include "platform/app_export.h"
#include "pos/sale/classic_ticket_panel_data.h"

#include <QObject>

// Holds the ticket panel's value; the panel repaints alone when it changes.
class APP_EXPORT ClassicTicketPanelNotifier : public QObject
{
    Q_OBJECT
public:
    explicit ClassicTicketPanelNotifier(QObject *parent = nullptr);

    const ClassicTicketPanelData &value() const { return m_value; }
    // Emits changed() only for a different value.
    void setValue(ClassicTicketPanelData value);

Q_SIGNALS:
    void changed();

private:
    ClassicTicketPanelData m_value;
};
