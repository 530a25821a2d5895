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
enum class ClerkFault {
    none,
    replyLost,
    refused,
    delayed,
    sessionExpired,
    restart,
    doubleClick,
    editorClosed,
    // A line's reply lost, then another, different line on the same invoice before the first is settled.
    secondLineAfterLost,
    // A reply lost and the write left kept while the assistant's page opens.
    assistantOpened,
    // A reply lost and the write left kept, then the program signs in again on a machine with no keyring.
    noKeyring,
    // A card move's reply lost, then another user moves the card on before the board opens again.
    keptAfterOtherChange
};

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
        const quint32 fault = draw() % 18;
        const ClerkFault drawn = fault < 7 ? ClerkFault::none : ClerkFault(fault - 6);
        auto write = ClerkWrite(draw() % 12);
        if (drawn == ClerkFault::secondLineAfterLost) {
            write = ClerkWrite::line;
        } else if (drawn == ClerkFault::keptAfterOtherChange) {
            write = ClerkWrite::cardMove;
        } else if (drawn == ClerkFault::assistantOpened || drawn == ClerkFault::noKeyring) {
            // Writes the office's editors keep: the first seven kinds.
            write = ClerkWrite(int(write) % 7);
        }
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
                                   "its editor closed while it ran",
                                   "its reply lost, then another line added to the same invoice",
                                   "its reply lost, then the assistant's page opened while it is kept",
                                   "its reply lost, then signed in again with no keyring",
                                   "its reply lost, then the card moved on by another user before the board opens"};
    return QStringLiteral("office write %1: %2; %3%4")
        .arg(index + 1)
        .arg(QString::fromLatin1(writes[int(step.write)]), QString::fromLatin1(faults[int(step.fault)]),
             step.givesUp ? QStringLiteral("; the clerk gives up after a failure") : QString());
}
