#pragma once

#include "core/client/write_outbox.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

// What reading a record again says about a write that may have been applied.
enum class KeptWriteFinding
{
    // The record holds the write: it is settled, and the screen shows the record as it now is.
    applied,
    // The record does not hold it: it is offered again as itself, on its own record.
    notApplied,
    // The read failed, or more than one row could be it: it stays kept and the user is told.
    cannotTell,
};

// How an area recognises the create of a child row (a payment, a line, a tab row, a file) in the
// list it reads back: by what was sent, never by "a row that is new".
struct APP_EXPORT SentRowShape
{
    // The columns that name a row of the list (its number, its id): a row named when the write
    // went out is never it.
    QStringList keyColumns;
    // Each field sent and the column of the list that shows it; a row is the write only when it
    // agrees on every one.
    QList<std::pair<QString, QString>> sentToColumn;
    // How a value is compared ("1,00" and "1.00" alike for an amount); trimmed text when unset.
    std::function<QString(const QString &column, const QString &value)> comparable;
};

namespace SentRows {
// The names of the rows a list holds, as kept beside a write (OutboxWrite::baseline) just before
// it goes. Never empty for a list that was read: an empty list is "[]".
APP_EXPORT QString baselineOf(const Rows &rows, const QStringList &keyColumns);
// applied when exactly one row not named in `baseline` holds every value sent; notApplied when
// none does; cannotTell when more than one does, or when `baseline` is not known (empty).
APP_EXPORT KeptWriteFinding find(const QString &baseline, const Rows &now, const Row &sent, const SentRowShape &shape);
// The row `find` calls applied, when it does.
APP_EXPORT std::optional<Row> made(const QString &baseline, const Rows &now, const Row &sent, const SentRowShape &shape);
// Each field sent and its column, leaving out a field sent blank (the back end fills it).
APP_EXPORT QList<std::pair<QString, QString>> filledPairs(const Row &sent,
                                                          const QList<std::pair<QString, QString>> &pairs);
} // namespace SentRows

// The one decision after a lost reply, and again before any later write on the same record: the
// record is read again and the write recognised by what was sent. Each area gives how to read its
// record and how to recognise its write; the outbox row is settled here and nowhere else on this
// path.
class APP_EXPORT KeptWriteRule
{
public:
    struct Area
    {
        // Reads the record the write is on, as it now is; throws when it cannot be read.
        std::function<QCoro::Task<Rows>(OutboxWrite)> read;
        // Whether those rows hold the write.
        std::function<KeptWriteFinding(const OutboxWrite &, const Rows &)> recognise;
    };
    struct Decision
    {
        OutboxWrite write;
        KeptWriteFinding finding = KeptWriteFinding::cannotTell;
        // The record as read, for the screen to show (empty when the read failed).
        Rows record;
        bool readFailed = false;
        // What the user is told, in the area's words when it gives its own.
        QString sentence;
    };

    // Reads and recognises `write`: applied settles it in `outbox`; notApplied and cannotTell
    // keep it. A read that fails is cannotTell.
    static QCoro::Task<Decision> decide(WriteOutbox outbox, OutboxWrite write, Area area);
    // The same for every write kept on `record` or a record under it ("Document/FT A 12" and its
    // lines), oldest first: what must be decided before anything else is sent for that record.
    static QCoro::Task<QList<Decision>> decideRecord(WriteOutbox outbox, QString record, Area area);
    // The kept writes on `record` or under it, oldest first.
    static QList<OutboxWrite> keptOn(const WriteOutbox &outbox, const QString &record);

    static QString appliedText();
    static QString notAppliedText();
    static QString cannotTellText();
    static QString sentenceFor(KeptWriteFinding finding);
};
