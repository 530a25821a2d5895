#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QList>
#include <QString>

#include <optional>

// One write that may have been applied: sent, and not yet settled by an answer.
struct APP_EXPORT OutboxWrite
{
    // The record it writes ("Document/FT A 12/Line/3", "Entity/C0002", "new/<token>"), never
    // only its parent: an id belongs to that record and to no other.
    QString record;
    // The action with its side ("Supplier.Document.Create"): a customer's write is never read
    // back as a supplier's.
    QString action;
    QString comId;
    // The request exactly as first sent (the area's own text form, see officeRequest()).
    QString request;
    // The record's change stamp when the back end gives one, sent with a kept change.
    QString stamp = QString();
    qint64 keptAtMs = 0;
    // Set by the area when a field of password or PIN kind is filled in the request, wherever it
    // travels (also inside a composite text such as a card's "Values"): such a request is never
    // written to the file. Not stored.
    bool carriesSecret = false;

    // SHA-256 of the request, lower-case hex: a retry's request must be this one.
    QString fingerprint() const;

    // The text form of an office request: query and fields in their order.
    static QString officeRequest(const QString &query, const Row &fields);
    struct OfficeRequest
    {
        QString query;
        Row fields;
    };
    // The request written by officeRequest(); nothing for other text.
    static std::optional<OfficeRequest> readOfficeRequest(const QString &text);
};

// The local outbox: every write that may have been applied (office, service desk, board, agenda,
// assistant ratings, the point of sale's closes) until an answer settles it. One SQLite file in
// the user's data folder (mode 0600), one row per write, each change one transaction, so two
// programs of the same user share it safely; it needs no keyring. Each area reads and settles
// only its own rows. A settled row leaves no readable bytes in the file or beside it; a file that
// could not be opened is tried again at the next use.
class APP_EXPORT WriteOutbox
{
public:
    // Whose writes: the area that owns them, the back end, company and user they were sent as.
    struct Owner
    {
        QString area;
        QString endpoint;
        QString company;
        QString user;
    };

    // A request above this is never kept: a write that large is refused at its field first.
    static constexpr qsizetype maxRequestChars = 512 * 1024;

    enum class Kept
    {
        kept,
        tooLarge,
        storeUnavailable,
        // The request carries a password or PIN, which is never written to the file.
        holdsSecret,
        // The file was written by a newer program: this one leaves it as it is.
        newerFile,
    };

    explicit WriteOutbox(Owner owner);

    const Owner &owner() const { return m_owner; }

    // Keeps the write (replacing this owner's row of the same id).
    Kept keep(const OutboxWrite &write) const;
    // The write under `comId` was answered (applied or refused): it is no longer kept.
    void settle(const QString &comId) const;
    // This owner's writes, oldest first; of one action when `action` is given.
    QList<OutboxWrite> all(const QString &action = QString()) const;
    std::optional<OutboxWrite> byComId(const QString &comId) const;
    // The kept write of `action` on `record`, the oldest when there are several.
    std::optional<OutboxWrite> forRecord(const QString &action, const QString &record) const;

    // The sentence for a write that could not be kept, or empty when it was.
    static QString notKeptText(Kept kept);
    // Whether an office request (officeRequest()) carries a field holding a password or a PIN.
    static bool holdsSecret(const QString &request);
    static bool isSecretField(const QString &name);
    // Once after a damaged file was moved aside and a new one started (at start or while the
    // program runs), or a newer program's file was found and left untouched, the sentence that
    // says so; empty otherwise, and after it was taken.
    static QString takeDamagedNotice();
    // The same notice as its key in the text tables ("outboxDamaged", "outboxNewer"), for a
    // screen that says it in its own language.
    static QString takeNoticeKey();
    // The version of the table this program writes (SQLite's user_version).
    static constexpr int schemaVersion = 2;

    // Where the file lives; tests point each program at a file of its own.
    static QString filePath();
    static void useFileForTesting(const QString &path);
    // Closes the connection, as a restart or another program would find the file.
    static void closeForTesting();
    // Forgets every kept write of every owner, as on a machine used for the first time.
    static void clearForTesting();

private:
    Owner m_owner;
};
