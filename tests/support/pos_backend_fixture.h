#pragma once

// Point-of-sale replies for the fake back end (operation Mob and the legacy JQ requests),
// and readers of what a point-of-sale request carried.

#include "fake_backend.h"

#include "platform/data/row.h"

#include <QString>
#include <QStringList>

namespace PosBackendFixture {

// Every read action of the point-of-sale catalogue.
QStringList readActions();

// The children of the request's `xml` element, by local name, in order.
Row requestFields(const FakeBackend::Request &request);
// The element names inside `xml`, in order (repeats kept).
QStringList requestElementNames(const FakeBackend::Request &request);
// The ComId attribute of the request's `xml` element, or empty.
QString comId(const FakeBackend::Request &request);

// A Mob reply whose MobResult holds `content` (already XML).
FakeBackend::Reply mobReply(const QByteArray &content);
// Canned answers to every read action: the action, version and query echoed in MobResult.
void installReads(FakeBackend &backend);
// Canned answers to every JQ action: one "Empresa" row echoing the action and query.
void installJq(FakeBackend &backend);

} // namespace PosBackendFixture
