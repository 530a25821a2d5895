#pragma once

#include "platform/app_export.h"
#include "pos/models/pos_entity_search_result.h"
#include "pos/sale/classic_sale_host.h"
#include "pos/sale/classic_ticket_customer.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

class ClassicTerminal;
class ClassicTicket;
struct ClassicTicketRead;

// The customer of the sale and its tax id: chosen in the customer search or typed, checked,
// written to the open ticket and followed through its reads.
class APP_EXPORT ClassicSaleCustomer : public QObject
{
    Q_OBJECT
public:
    ClassicSaleCustomer(ClassicSaleHost host, const ClassicTerminal &terminal, ClassicTicket &ticket,
                        QObject *parent = nullptr);

    const ClassicTicketCustomer &customer() const { return m_customer; }
    // Attaches a customer (the customer search fills it in).
    void setCustomer(std::optional<PosEntitySearchResult> customer, QString vat);
    // Neither customer nor tax id, as for a new position or after a whole close.
    void forget();
    // A tax id whose write to the ticket went unanswered: the next payment page offers it
    // again unless the ticket then shows one.
    void keepUnanswered(QString vat);
    // Takes the customer a read of the ticket shows; `otherTicket` forgets the one held first.
    void follow(const ClassicTicketRead &read, bool otherTicket);
    QString customerCode() const;

    // "Entidades": the customer search, then the chosen customer's tax id.
    QCoro::Task<void> selectEntity();
    // The tax id typed in its dialog.
    QCoro::Task<void> editVat();
    QCoro::Task<void> applyCustomerVat(QString vat, std::optional<PosEntitySearchResult> entity);
    QCoro::Task<std::optional<PosEntitySearchResult>> findEntityByVat(QString vat);
    QCoro::Task<PosEntitySearchResult> loadEntityEmail(PosEntitySearchResult customer);
    // Fails unless the last ticket read shows this entity and tax id.
    void requireSelectedTicketIdentity(const QString &entityCode, const QString &vat) const;

private:
    // Writes the customer and tax id to the open ticket through the page's run().
    void saveVat();
    QCoro::Task<void> writeVat();

    ClassicSaleHost m_host;
    const ClassicTerminal &m_terminal;
    ClassicTicket &m_ticket;
    ClassicTicketCustomer m_customer;
};
