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

// What meets a sale's close through what this computer keeps of it, drawn from a stream of its
// own (cashier_day_kept.cpp).
enum class KeptCloseFault {
    none,
    // The whole close's answer lost and the program stopped with its question up; 51 newer
    // documents issued by other tills meanwhile; started again, the program stops once more
    // with "…já foi feito…" up; started again, the cashier cancels what the table's open asks,
    // rings the same sale again, closes it twice cancelling "Emitir outro documento?" each time,
    // and takes it off.
    cancelledAndRungAgain,
    // The first line closed apart is acknowledged, but its document never reads back.
    partialReadBackFails,
    // The outbox file is overwritten with bytes that are no database before the sale.
    outboxUnreadable,
    // The data folder cannot hold the outbox during the sale.
    outboxCannotKeep,
    // The whole close applied, and a page that is not the service's answer (a proxy's 200 HTML
    // page) comes back in place of its answer.
    pageForAnswer,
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
    KeptCloseFault keptFault = KeptCloseFault::none;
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
    static const char *keptFaultName(KeptCloseFault fault);
    // Draws the kept-close faults of a day already drawn, from a stream of their own.
    static void drawKeptFaults(QList<CashierSale> &day, quint32 seed);
};
