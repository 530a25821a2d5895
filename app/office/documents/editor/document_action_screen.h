#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

// What the document actions ask of the screen they run on: the reason of a cancellation and
// the A4 preview. The editor's widgets fill it; without them nothing is asked or shown.
struct APP_EXPORT DocumentActionScreen
{
    // The trimmed reason, or none when the user went back.
    std::function<QCoro::Task<std::optional<QString>>()> askCancelReason;
    // Shows the preview of a print descriptor; ends when it closes. Fails on a bad descriptor.
    std::function<QCoro::Task<void>(Row descriptor)> showPrint;
    // A short message over the editor (a write found recorded after its answer was lost).
    std::function<void(QString text)> notify;
    // After a kept payment was answered as recorded, whether a payment of another amount typed
    // since is a second payment: true only when the clerk says so.
    std::function<QCoro::Task<bool>(QString question)> askSecondPayment;
};
