#pragma once

#include "core/client/kept_write_rule.h"
#include "core/client/quenzor_session.h"
#include "core/client/write_outbox.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QList>
#include <QString>

class QuenzorService;

// Finance's writes (a receipt's payments and the receipt itself, a document's cancel) each go
// under one request id, kept in the outbox before they go; only the answer to that id settles
// one. After no answer the kept request goes again exactly as first sent, before anything else
// on its record; a read after it only shows.
namespace FinanceKeptWrites {

// The finance area's part of the outbox for this back end, company and user.
APP_EXPORT WriteOutbox outbox(const QuenzorService &service, const QuenzorSession &session);

// The record a customer's receipt and its payments are kept on.
APP_EXPORT QString receiptRecord(const QString &entity);

// A new write of `action` on `record` with `fields`, under a new id.
APP_EXPORT OutboxWrite newWrite(const QString &record, const QString &action, const Row &fields);

// Keeps `write`, sends it under its id and settles it by the answer: the answer's rows, or the
// refusal thrown. With no answer it stays kept and the failure is thrown (with the reason it
// could not be kept, when it could not).
APP_EXPORT QCoro::Task<Rows> send(QuenzorService *service, QuenzorSession session, OutboxWrite write);

// Sends every write kept on `record` or under it again, as first sent under its id, oldest
// first, stopping at the first left unanswered.
APP_EXPORT QCoro::Task<QList<KeptWriteRule::Answer>> settle(QuenzorService *service, QuenzorSession session,
                                                            QString record);

// The same for every write of `action` kept in the finance area, whatever its record.
APP_EXPORT QCoro::Task<QList<KeptWriteRule::Answer>> settleAction(QuenzorService *service, QuenzorSession session,
                                                                  QString action);

// Whether anything is kept on `record` or under it.
APP_EXPORT bool holds(const QuenzorService &service, const QuenzorSession &session, const QString &record);

// What the user reads about the answers, the last one's sentence; empty when there were none.
APP_EXPORT QString sentenceOf(const QList<KeptWriteRule::Answer> &answers);
// Whether one of them is still left without an answer.
APP_EXPORT bool anyUnanswered(const QList<KeptWriteRule::Answer> &answers);

} // namespace FinanceKeptWrites
