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

class QuenzorException;

// What the back end answered a kept write's own id, when the kept request was sent again exactly
// as first sent. Only this settles a kept write: a read never does.
enum class KeptWriteAnswer
{
    // The back end applied it (now, or before: a repeated id is answered from its store).
    applied,
    // The back end turned it down in words: settled, never applied, and the refusal is shown.
    refused,
    // No answer yet: it stays kept, later writes on its record wait, and the next try is this
    // same resend.
    unanswered,
};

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

    // How an area sends its kept write again and shows its record afterwards.
    struct Resend
    {
        // Sends `write.request` again, exactly as first sent, under `write.comId`, and returns the
        // answer's rows; throws as the send does (a refusal in words, or no answer).
        std::function<QCoro::Task<Rows>(OutboxWrite)> send;
        // Reads the record after the answer, only to show it; may be left empty.
        std::function<QCoro::Task<Rows>(OutboxWrite)> show;
        // Whether a failure of `send` is the back end turning the write down (settled) rather
        // than no answer (kept); isRefusal() when left empty.
        std::function<bool(const QuenzorException &)> refusal;
    };
    struct Answer
    {
        OutboxWrite write;
        KeptWriteAnswer answer = KeptWriteAnswer::unanswered;
        // The back end's answer to the id (the row a create made, the stored values).
        Rows reply;
        // The back end's words when it turned the write down.
        QString refusedText;
        // The record as read after the answer, for the screen (empty when not read or failed).
        Rows record;
        bool readFailed = false;
        // What the user is told.
        QString sentence;
    };

    // Sends `write` again under its id and settles it in `outbox` on an answer (applied or
    // refused); with no answer it stays kept. Then the record is read to show it.
    static QCoro::Task<Answer> settleByItsId(WriteOutbox outbox, OutboxWrite write, Resend resend);
    // The same for every write kept on `record` or under it, oldest first, stopping at the first
    // one left unanswered: a later write never goes before an earlier one is answered.
    static QCoro::Task<QList<Answer>> settleRecord(WriteOutbox outbox, QString record, Resend resend);
    // A failure that is the back end's answer turning a write down: its own words, or a status
    // that refuses the request. A lost connection, a deadline, a page that is not the service's
    // answer, or an expired session are no answer.
    static bool isRefusal(const QuenzorException &failure);

    static QString refusedText(const QString &words);
    static QString unansweredText();
    static QString sentenceFor(KeptWriteAnswer answer, const QString &words = QString());

    static QString appliedText();
    static QString notAppliedText();
    static QString cannotTellText();
    static QString sentenceFor(KeptWriteFinding finding);
};
