#pragma once

// What the service desk's screens sent to the back end, by operation.
#include "fake_backend.h"

#include <QList>
#include <QString>

// The KIVO requests of `operation` that `backend` received so far, in order.
inline QList<FakeBackend::Request> kivoRequestsOf(const FakeBackend &backend, const QString &operation)
{
    QList<FakeBackend::Request> out;
    for (const FakeBackend::Request &request : backend.requestsFor(QStringLiteral("KIVO"))) {
        if (request.field(QStringLiteral("Operation")) == operation) {
            out.append(request);
        }
    }
    return out;
}
