#pragma once

// Point-of-sale replies for the fake back end (operation Mob and the legacy JQ requests),
// and readers of what a point-of-sale request carried.

#include "fake_backend.h"

#include "platform/data/row.h"
#include "pos/models/global_data.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

namespace PosBackendFixture {

// Every read action of the point-of-sale catalogue.
QStringList readActions();

// The children of the request's `xml` element, by local name, in order.
Row requestFields(const FakeBackend::Request &request);
// The element names inside `xml`, in order (repeats kept).
QStringList requestElementNames(const FakeBackend::Request &request);
// The ComId attribute of the request's `xml` element, or empty.
QString comId(const FakeBackend::Request &request);

// The point-of-sale data of `company`'s demonstration restaurant on `backend`, signed in
// with `session`.
GlobalData restaurantData(const FakeBackend &backend, const QString &session,
                          const QString &company = QStringLiteral("x"));

// A Mob reply whose MobResult holds `content` (already XML).
FakeBackend::Reply mobReply(const QByteArray &content);
// Canned answers to every read action: the action, version and query echoed in MobResult.
void installReads(FakeBackend &backend);
// Canned answers to every JQ action: one "Empresa" row echoing the action and query.
void installJq(FakeBackend &backend);

// A back end that changes state: it applies a write with a given ComId once and answers
// a repeat of that ComId with the same acknowledgement, so tests can count what took effect.
// Installs POS.Entry, POS.Command, POS.Insert, Pos.Vat, the payment actions, POS.Close,
// POS.PartialClose (the closes issue one document per ComId), POS.Copy, POS.Discount and
// POS.JoinTables.
class PosWriteLedger
{
public:
    struct State
    {
        QHash<QString, QByteArray> acknowledged; // ComId -> reply body
        QHash<QString, int> applied;             // action -> writes that took effect
        QHash<QString, QList<Row>> entryLines;   // table -> temporary lines
        QHash<QString, Row> cards;               // card -> Name, Phone
        int lineCounter = 0;
        int dropAfterApplying = 0; // the next n replies are lost after the write took effect
        int replyDelayMs = 0;
        int issuedTickets = 0;
    };

    explicit PosWriteLedger(FakeBackend &backend);

    int applied(const QString &action) const { return m_state->applied.value(action); }
    // The next `count` requests take effect but their connections drop before any reply.
    void loseNextReplies(int count) { m_state->dropAfterApplying = count; }
    void delayReplies(int ms) { m_state->replyDelayMs = ms; }
    State &state() { return *m_state; }

    // The reply for a request: the stored one for a known ComId, else `apply` makes it.
    static FakeBackend::Reply once(const std::shared_ptr<State> &state, const FakeBackend::Request &request,
                                   const std::function<QByteArray()> &apply);

private:
    std::shared_ptr<State> m_state;
};

} // namespace PosBackendFixture
