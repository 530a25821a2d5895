#pragma once

// The lookups the payment page reads, answered from data a test sets and changes while the
// page is open.

#include "fake_backend.h"

#include "platform/data/row.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

namespace PaymentBackendFixture {

struct DocumentSeries
{
    QHash<QString, QStringList> byType; // document type -> series; absent: a reply without rows
    QHash<QString, int> delayMs;        // per document type
    QSet<QString> failing;              // document types answered with a fault
    QSet<QString> held;                 // answered only by FakeBackend::releaseHeld
    bool escaped = false;               // rows as XML text inside a leaf of the reply
};

// JQ Lookup.DocumentSeries: the series of the document type named by the Query.
void installDocumentSeries(FakeBackend &backend, std::shared_ptr<DocumentSeries> script);

struct PaymentLookups
{
    QList<Row> warehouses;  // JQ Lookup.Warehouse
    QList<Row> sellers;     // JQ Lookup.Seller
    QList<Row> openTickets; // Mob POS.Get 0.1 (every open ticket)
    bool ticketsFault = false;
};

// The warehouse and seller lookups.
void installPaymentLookups(FakeBackend &backend, std::shared_ptr<PaymentLookups> data);
// Mob POS.Get: the open tickets (or a fault), whatever the version asked.
void installOpenTickets(FakeBackend &backend, std::shared_ptr<PaymentLookups> data);

// A reply whose rows stand as escaped XML text in a leaf element.
FakeBackend::Reply escapedRowsReply(const QList<QList<std::pair<QString, QString>>> &rows);

} // namespace PaymentBackendFixture
