#pragma once

// The clerk's day drawn from a seed: which office or service-desk write each step makes, the
// fault it meets, and whether the clerk gives up after a failure.

#include <QList>
#include <QString>

#include <random>

enum class ClerkWrite {
    customer,
    document,
    line,
    payment,
    close,
    cancel,
    creditNote,
    cardMove,
    appointment,
    repair,
    repairLine,
    receipt
};
enum class ClerkFault { none, replyLost, refused, delayed, sessionExpired, restart, doubleClick, editorClosed };

struct DayClerkStep
{
    ClerkWrite write = ClerkWrite::customer;
    ClerkFault fault = ClerkFault::none;
    bool givesUp = false; // the clerk does not try again after a failure
};

inline QList<DayClerkStep> drawClerkDay(quint32 seed, int steps)
{
    // Another stream of the same seed: the clerk's day does not move when the till's changes.
    std::mt19937 draw(seed ^ 0x9e3779b9u);
    QList<DayClerkStep> day;
    for (int i = 0; i < steps; ++i) {
        const quint32 fault = draw() % 14;
        const ClerkFault drawn = fault < 7 ? ClerkFault::none : ClerkFault(fault - 6);
        const auto write = ClerkWrite(draw() % 12);
        day.append({write, drawn, draw() % 4 == 0});
    }
    return day;
}

inline QString describeClerkStep(int index, const DayClerkStep &step)
{
    static const char *writes[] = {"customer created",    "invoice created",     "invoice line added",
                                   "payment recorded",    "invoice closed",      "invoice cancelled",
                                   "credit note created", "card moved",          "appointment booked",
                                   "repair taken in",     "repair line added",   "debt receipt issued"};
    static const char *faults[] = {"no fault",
                                   "its reply lost after it was applied",
                                   "refused before it was applied",
                                   "its reply delayed past the deadline",
                                   "the session expired before it",
                                   "the back end restarted before it",
                                   "sent twice by a double click",
                                   "its editor closed while it ran"};
    return QStringLiteral("office write %1: %2; %3%4")
        .arg(index + 1)
        .arg(QString::fromLatin1(writes[int(step.write)]), QString::fromLatin1(faults[int(step.fault)]),
             step.givesUp ? QStringLiteral("; the clerk gives up after a failure") : QString());
}
