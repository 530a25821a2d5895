#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QString>

#include <exception>

// The request id (ComId) of one user action that writes, held by the editor until the back end
// has answered it: every retry of the action (a timeout, a lost reply, "Gravar" pressed again on
// the same unconfirmed edit) sends the same id, so the back end applies it once and answers a
// repeat with its first reply. A new edit is a new action and gets a new id.
// Usage:
//   const QString comId = m_saveId.forFields(action, fields); // same edit, same id
//   try {
//       co_await service.execute(session, action, {}, 0, fields, false, comId);
//       m_saveId.confirm();
//   } catch (const QuenzorException &e) {
//       m_saveId.settle(e); // kept when the write may have been applied
//       ...
//   }
class APP_EXPORT QuenzorActionId
{
public:
    // A fresh id, unique across clients.
    static QString make();

    // The id of the action in progress: made the first time, then the same until settled.
    QString take();
    // The same id while `payload` is what the held id was taken for; a different payload (the
    // user edited since) starts a new action.
    QString forPayload(const QString &payload);
    // The same, for a write's action and fields.
    QString forFields(const QString &action, const Row &fields);
    // Whether an unconfirmed id is held for exactly this write: sending it again is a retry.
    bool heldFor(const QString &action, const Row &fields) const;
    // The back end answered: the next action gets a new id. Given the id that was answered,
    // only that one is let go (a newer action keeps its own).
    void confirm();
    void confirm(const QString &answered);
    // After a failure: the id is kept when no answer came (the write may have been applied:
    // no connection, a timeout, an unreadable reply) and dropped when the back end refused it.
    void settle(const std::exception &failure);
    void settle(const std::exception &failure, const QString &failed);
    // The same for a caught failure; one of no known kind leaves the id as it is.
    void settle(std::exception_ptr failure, const QString &failed);
    // True when the failure leaves it unknown whether the write was applied.
    static bool mayHaveBeenApplied(const std::exception &failure);

    bool held() const { return !m_id.isEmpty(); }
    QString current() const { return m_id; }

private:
    QString m_id;
    QString m_payload;
};
