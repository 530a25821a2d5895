#pragma once

// What must hold at the end of the cashier's day, against the sample back end's records:
// every sale seen closed is the documents seen issued, each of the lines, discounts, taxes and
// total the screen showed and of what was paid; no request id carried two writes; no line of
// a closed sale on an open ticket; each sale's documents together hold what was tapped and, once,
// what was copied into it; the day
// report grew by what was paid, method by method.

#include "cashier_day.h"
#include "close_sale_backend.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class CashierDayChecks
{
public:
    struct Finding
    {
        int step = 0; // the sale it is about, from 0
        QString what;
    };

    explicit CashierDayChecks(CloseSaleBackend &backend);

    // Takes the state the day starts from; the failure, or nothing.
    QString begin();
    // The first invariant the day broke, or nothing; `lastStep` for findings about the whole day.
    // `copied`: the lines each sale copied from an earlier document (CashierDay::copied).
    std::optional<Finding> end(const QList<CashierSale> &day, const QList<CashierClose> &closes,
                               const QHash<int, QStringList> &copied = {});
    // A request id sent so far for two different writes: the one back end swallows the second.
    std::optional<Finding> requestIds(int step);

private:
    std::optional<Finding> documents(const QList<CashierSale> &day, const QList<CashierClose> &closes,
                                     const QHash<int, QStringList> &copied);
    std::optional<Finding> openTickets(int lastStep);
    std::optional<Finding> report(const QList<CashierClose> &closes, int lastStep);
    std::optional<QHash<QString, qint64>> reportByPayment();
    qint64 scalar(const QString &sql);

    CloseSaleBackend &m_backend;
    qint64 m_lastDocument = 0;
    qint64 m_openLines = 0;
    qsizetype m_requests = 0;
    QHash<QString, qint64> m_report;
};
