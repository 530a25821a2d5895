#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QString>

#include <exception>

// The request id (ComId) of one user action that writes, held by the editor until the back end
// has answered it: every retry of the action (a timeout, a lost reply, "Gravar" pressed again,
// with or without edits made in between) sends the same id, so the back end applies it once and
// answers a repeat with its first reply. The action is named by its target (the operation and
// the record it is about); only another target starts a new action while an id is held.
// Usage:
//   const QString comId = m_saveId.forFields(action, fields);
//   const bool edited = m_saveId.edited(); // the reply may be the first try's: send the edit after it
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
    // A fresh id: the current time in microseconds, a hyphen-minus and a counter raised for each
    // id this process makes.
    static QString make();

    // The id of the action in progress: made the first time, then the same until settled.
    QString take();
    // The id of the action on `target`: the held one whatever `content` is now, a new one when
    // none is held or it was taken for another target.
    QString forTarget(const QString &target, const QString &content);
    // The same, for a write's target (its action, and the record when there is one) and fields.
    QString forFields(const QString &target, const Row &fields);
    // True when the last forTarget()/forFields() gave a held id that was first sent with other
    // content: the back end may answer with the first try's reply, so the caller sends the
    // current content after it as a change of what that try made.
    bool edited() const { return m_edited; }
    // Whether an unconfirmed id is held for `target`: sending to it again is a retry, whatever
    // was edited since.
    bool heldFor(const QString &target) const;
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
    // The same for a caught failure; one of no known kind may have been applied.
    static bool mayHaveBeenApplied(const std::exception_ptr &failure);

    bool held() const { return !m_id.isEmpty(); }
    QString current() const { return m_id; }
    QString target() const { return m_target; }
    QString content() const { return m_content; }
    // Takes back a held id kept elsewhere (an unconfirmed write that outlived its editor).
    void restore(const QString &id, const QString &target, const QString &content);
    // The fields as forFields() holds them, for comparing with restore()'s content.
    static QString contentOf(const Row &fields);
    // The fields back from contentOf()'s text: what the held id was first sent with.
    static Row fieldsOf(const QString &content);

private:
    QString m_id;
    QString m_target;
    QString m_content;
    bool m_edited = false;
};
