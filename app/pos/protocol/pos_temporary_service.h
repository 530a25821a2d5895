#pragma once

#include "platform/app_export.h"
#include "pos/models/global_data.h"
#include "pos/protocol/pos_temporary_result.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

// Waiter entry (action POS.Entry): lines are entered as temporary lines of a table or
// order card, read back and committed. Every reply must prove that it answers this very
// request; a request without answer is repeated once, byte for byte, with the same
// identifier so that the back end can recognise the repeat.
class APP_EXPORT PosTemporaryService
{
public:
    // Sends one envelope; nothing when no answer came.
    using Sender = std::function<QCoro::Task<std::optional<QString>>(QString)>;

    static QCoro::Task<PosTemporaryResult> readTemporary(GlobalData session, QString table, QString position);
    static QCoro::Task<PosTemporaryResult> insertTemporary(QString command, GlobalData session, QString table,
                                                           QString position, int quantity, QString reference,
                                                           QString price = QStringLiteral("0"),
                                                           QString discount = QStringLiteral("0"));
    static QCoro::Task<PosTemporaryResult> commitTemporary(GlobalData session, QString table, QString position);

    // The one-line short envelope. ArgumentError ("operation", "command", "quantity") before writing.
    static QString buildEnvelope(const QString &sessionId, const QString &comId, const QString &operation,
                                 const QString &company, const QString &user, const QString &table,
                                 const QString &command, const QString &reference, int quantity, const QString &price,
                                 const QString &discount, const QString &position);
    // A second attempt with the same envelope when the first brings no answer; never a third.
    static QCoro::Task<std::optional<QString>> postWithSingleRetry(QString envelope, Sender sender);
    // Throws FormatError with the contract's messages.
    static PosTemporaryResult parseResponse(const QString &reply, const QString &requestId, const QString &table,
                                            const QString &operation);
    // 1 to 6 digits without leading zeros; FormatError otherwise.
    static QString normalizeTable(const QString &text);

    // The escaping of the strict contracts: "&", "<", "]]>" and control characters.
    static QString escapeText(const QString &text);
    // escapeText, and the double quote as "&quot;".
    static QString escapeAttribute(const QString &text);
    // The short one-line envelope holding `elements` (escaped here).
    static QString contractEnvelope(const QString &sessionId, const QString &comId,
                                    const QList<std::pair<QString, QString>> &elements);
    // Posts to the session's endpoint with the transport's time-out.
    static Sender senderFor(const GlobalData &session);

private:
    static QCoro::Task<PosTemporaryResult> request(GlobalData session, QString operation, QString table,
                                                   QString position, QString command, int quantity, QString reference,
                                                   QString price, QString discount);
};
