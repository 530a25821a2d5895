#pragma once

#include "core/client/write_outbox.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>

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

// The one rule after a lost reply, and again before any later write on the same record: the kept
// request goes again exactly as first sent, under its id, and only the answer to that id settles
// it; the record is read afterwards only to show it. Each area gives how it resends and reads.
class APP_EXPORT KeptWriteRule
{
public:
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
    // The same for a write's first try: an expired session is then a refusal too, since nothing
    // under that id can have been applied before.
    static bool isRefusal(const QuenzorException &failure, bool firstTry);

    static QString refusedText(const QString &words);
    static QString unansweredText();
    static QString sentenceFor(KeptWriteAnswer answer, const QString &words = QString());

    static QString appliedText();
    // The kept writes on `record` or under it, oldest first.
    static QList<OutboxWrite> keptOn(const WriteOutbox &outbox, const QString &record);
};
