#pragma once

// The sample back end in-process with a point-of-sale session of one company, and what the
// sale tests read from it: the SOAP actions received, the article writes, the open lines of a
// table and the documents issued.

#include "fake_backend.h"

#include "pos/models/global_data.h"

#include <QString>
#include <QStringList>

struct SampleSale
{
    explicit SampleSale(const QString &companyCode = QStringLiteral("x"));

    GlobalData data() const;
    // The point-of-sale data of `session` in `company` on `backend`, as the sale tests use it.
    static GlobalData dataFor(const FakeBackend &backend, const QString &company, const QString &session);
    // The SOAP actions received, in order (the tiles' picture downloads left out).
    QStringList actions() const;
    // Every article write of `action` ("POS.Insert", or the inserts of "POS.Entry") as
    // "command:reference", in arrival order.
    QStringList inserts(const QString &action = QStringLiteral("POS.Insert")) const;
    // "reference x quantity" of each line of the open ticket of `table`, in line order.
    QStringList ticketLines(const QString &table) const;
    // "type series/number" of each document issued in the open series, in issue order.
    QStringList issuedDocuments() const;
    // The total the back end stored for each of those documents ("9.80"), in issue order.
    QStringList issuedTotals() const;
    // "table:reference x quantity" of every line of every open ticket of the company.
    QStringList openLines() const;

    FakeBackend backend;
    SampleBackend *sample;
    QString company;
    QString session;
};
