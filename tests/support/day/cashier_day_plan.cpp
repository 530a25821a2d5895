/*
 * Turns a seed into a list of sales, and a sale into one line of text for reports. Three
 * generators run one after another: the first makes the sales, the second adds copies, and
 * drawKeptFaults adds the third layer by looking at what the first two chose. The order and number
 * of draws are therefore part of the result: a draw added, dropped or moved changes what follows
 * it in that stream for an existing seed. The name functions only serve describe and other
 * messages.
 */
#include "cashier_day_plan.h"

// articles must not be empty, since its size is a divisor below. With faults off the fault numbers
// are still drawn and then ignored, so the places, articles and quantities of a seed stay the
// same.
QList<CashierSale> CashierDayPlan::draw(quint32 seed, const QStringList &articles, int sales, bool faults)
{
    std::mt19937 draw(seed);
    QList<CashierSale> day;
    for (int i = 0; i < sales; ++i) {
        CashierSale sale;
        sale.place = CashierPlace(draw() % 3);
        // Tables 1-9 hold no ticket in the sample; order cards from 101 are free.
        sale.position = sale.place == CashierPlace::counter ? QStringLiteral("0")
            : sale.place == CashierPlace::table             ? QString::number(1 + draw() % 9)
                                                            : QString::number(101 + draw() % 50);
        const int taps = 1 + int(draw() % 4);
        for (int t = 0; t < taps; ++t) {
            CashierTap tap;
            tap.article = articles.at(int(draw() % quint32(articles.size())));
            // One tap in four has a quantity of 2 to 4.
            tap.quantity = draw() % 4 == 0 ? 2 + int(draw() % 3) : 1;
            // One tap in five has a discount of 5, 10, 15 or 20 percent: a second draw leaving 3
            // gives 5 * (1 + 3) = 20.
            tap.discount = draw() % 5 == 0 ? 5 * (1 + int(draw() % 4)) : 0;
            sale.taps.append(tap);
        }
        const quint32 fault = draw() % 16;
        // Numbers 0 to 5 mean no fault, and so does 6, which maps to the enum's first value. 7
        // becomes tapReplyLost and 15 leftDuringTap, so the 16 above has to grow with the enum.
        sale.fault = !faults || fault < 6 ? CashierFault::none : CashierFault(fault - 6);
        static const char *methods[] = {"", "N", "M", "V"};
        sale.paidWith = QString::fromLatin1(methods[draw() % 4]);
        // Drawn for a quick close too, though only a sale with a payment page uses it. Values 0,
        // 5, 6 and 7 add nothing.
        const quint32 extras = draw() % 8;
        if (!sale.paidWith.isEmpty()) {
            sale.secondMethod = extras == 1 ? QStringLiteral("V") : QString();
            sale.generalDiscount = extras == 2 ? 10 : 0;
            // A session that expires before the partial close needs such a close, so that fault
            // brings one along if there is a second line.
            sale.partialFirst = (extras == 3 || sale.fault == CashierFault::sessionExpiredInPartialClose) && taps > 1;
            if (extras == 4 && sale.place == CashierPlace::table) {
                // Tables 10, 12 and 13 hold no ticket in the sample either.
                static const char *free[] = {"10", "12", "13"};
                sale.joinedTable = QString::fromLatin1(free[draw() % 3]);
                sale.joinedTaps.append({articles.at(int(draw() % quint32(articles.size()))), 1, 0});
            }
        }
        sale.secondCopy = draw() % 6 == 0;
        // A quick close or a single tap has no partial close for the session to expire before, so
        // the fault moves to between the taps.
        if (sale.fault == CashierFault::sessionExpiredInPartialClose && !sale.partialFirst) {
            sale.fault = CashierFault::sessionExpiredInSale;
        }
        day.append(sale);
    }
    // The copies are drawn from a stream of their own: the rest of a seed's day stays as it was.
    std::mt19937 copies(seed ^ 0x9e3779b9u);
    // Starts at the second sale, because the first has no earlier document to copy.
    for (int i = 1; i < day.size(); ++i) {
        if (copies() % 3 != 0) {
            continue;
        }
        day[i].copiesLast = true;
        const quint32 fault = copies() % 8;
        // 0 and 1 mean no fault, 2 becomes replyLost and 7 doubleTap.
        day[i].copyFault = !faults || fault < 2 ? CopyFault::none : CopyFault(fault - 1);
    }
    // Must come last: it reads the fault, the joined table and the copy chosen above.
    if (faults) {
        drawKeptFaults(day, seed);
    }
    return day;
}

const char *CashierDayPlan::faultName(CashierFault fault)
{
    // Without a default label, compilers can warn when a new enumerator has no name here. The
    // return at the end serves values outside the enum.
    switch (fault) {
    case CashierFault::none:
        return "no fault";
    case CashierFault::tapReplyLost:
        return "the last tap's reply lost after it was applied";
    case CashierFault::closeReplyLost:
        return "the close's reply lost after it was applied";
    case CashierFault::closeRefused:
        return "the close refused before it was applied";
    case CashierFault::closeDelayed:
        return "the close's reply delayed past the deadline";
    case CashierFault::restartBeforeClose:
        return "the back end restarted before the close";
    case CashierFault::doubleClose:
        return "the close tapped twice";
    case CashierFault::sessionExpiredInSale:
        return "the session expired between the taps";
    case CashierFault::sessionExpiredInPartialClose:
        return "the session expired before the partial close";
    case CashierFault::leftDuringTap:
        return "the cashier left the sale screen while the last tap was sent";
    }
    return "";
}

const char *CashierDayPlan::copyFaultName(CopyFault fault)
{
    switch (fault) {
    case CopyFault::none:
        return "no fault";
    case CopyFault::replyLost:
        return "its reply lost after it was applied";
    case CopyFault::refused:
        return "refused before it was applied";
    case CopyFault::delayed:
        return "its reply delayed past the deadline";
    case CopyFault::sessionExpired:
        return "the session expired before it";
    case CopyFault::restart:
        return "the back end restarted before it";
    case CopyFault::doubleTap:
        return "the copy tapped again while it was sent";
    }
    return "";
}

const char *CashierDayPlan::placeName(CashierPlace place)
{
    switch (place) {
    case CashierPlace::counter:
        return "counter";
    case CashierPlace::table:
        return "table";
    case CashierPlace::orderCard:
        return "order card";
    }
    return "";
}

QString CashierDayPlan::describe(int index, const CashierSale &sale)
{
    QStringList taps;
    for (const CashierTap &tap : sale.taps) {
        QString text = tap.article;
        if (tap.quantity != 1) {
            text += QStringLiteral(" x%1").arg(tap.quantity);
        }
        if (tap.discount != 0) {
            text += QStringLiteral(" -%1%").arg(tap.discount);
        }
        taps.append(text);
    }
    // Put in front because the copy is made before the taps.
    if (sale.copiesLast) {
        taps.prepend(QStringLiteral("the last document copied (%1)")
                         .arg(QString::fromLatin1(copyFaultName(sale.copyFault))));
    }
    QString paid = sale.paidWith.isEmpty() ? QStringLiteral("quick close") : QStringLiteral("paid ") + sale.paidWith;
    if (!sale.secondMethod.isEmpty()) {
        paid += QStringLiteral(" and ") + sale.secondMethod;
    }
    if (sale.generalDiscount != 0) {
        paid += QStringLiteral(", %1% off the ticket").arg(sale.generalDiscount);
    }
    if (sale.partialFirst) {
        paid += QStringLiteral(", first line closed apart");
    }
    if (!sale.joinedTable.isEmpty()) {
        // first() needs an entry; draw adds one tap whenever it sets a joined table.
        paid += QStringLiteral(", table %1 joined (tap %2)").arg(sale.joinedTable, sale.joinedTaps.first().article);
    }
    if (sale.secondCopy) {
        paid += QStringLiteral(", second copy from the history");
    }
    QString fault = QString::fromLatin1(faultName(sale.fault));
    if (sale.keptFault != KeptCloseFault::none) {
        fault += QStringLiteral("; ") + QString::fromLatin1(keptFaultName(sale.keptFault));
    }
    // The five texts go in with one call, so percent signs inside them, as in " -10%", are not
    // searched for place markers. The index counts from 0 and is shown from 1.
    return QStringLiteral("sale %1 at %2 %3: taps %4; %5; %6")
        .arg(index + 1)
        .arg(QString::fromLatin1(placeName(sale.place)), sale.position, taps.join(QStringLiteral(", ")), paid, fault);
}
