#pragma once

// The cashier's side of a trading day, drawn from one seed: where each sale is made, what is
// tapped (with quantities and line discounts), how it is paid and closed, and the fault that
// meets it. The same seed always draws the same day.

#include <QList>
#include <QString>
#include <QStringList>

#include <random>

enum class CashierFault {
    none,
    tapReplyLost,
    closeReplyLost,
    closeRefused,
    closeDelayed,
    restartBeforeClose,
    doubleClose,
    sessionExpiredInSale,
    sessionExpiredInPartialClose,
    leftDuringTap,
};

// What meets the copy of an issued document into a sale's ticket ("Copiar").
enum class CopyFault {
    none,
    replyLost,
    refused,
    delayed,
    sessionExpired,
    restart,
    doubleTap,
};

enum class CashierPlace { counter, table, orderCard };

struct CashierTap
{
    QString article;
    int quantity = 1;
    int discount = 0; // the line's own, in percent
};

struct CashierSale
{
    CashierPlace place = CashierPlace::counter;
    QString position; // the table or the order card; "0" at the counter
    QList<CashierTap> taps;
    CashierFault fault = CashierFault::none;
    QString paidWith; // empty: the quick close in cash; else the payment page's method
    QString secondMethod; // a split payment's other method, else empty
    int generalDiscount = 0; // in percent, asked on the payment page
    bool partialFirst = false; // the first line closed on its own before the rest
    // Another table's ticket, tapped before the sale and joined to it on the payment page.
    QString joinedTable;
    QList<CashierTap> joinedTaps;
    bool secondCopy = false; // its last document reopened from the history afterwards
    // The day's last document copied into the ticket before the taps, and what meets the copy.
    bool copiesLast = false;
    CopyFault copyFault = CopyFault::none;
    // Every tap the sale's documents must hold.
    QList<CashierTap> allTaps() const { return taps + joinedTaps; }
};

class CashierDayPlan
{
public:
    // `articles`: the codes of the tiles on the sale screen.
    static QList<CashierSale> draw(quint32 seed, const QStringList &articles, int sales, bool faults = true);
    static QString describe(int index, const CashierSale &sale);
    static const char *faultName(CashierFault fault);
    static const char *copyFaultName(CopyFault fault);
    static const char *placeName(CashierPlace place);
};
