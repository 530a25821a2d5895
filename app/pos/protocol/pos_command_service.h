#pragma once

#include "platform/app_export.h"
#include "pos/models/global_data.h"

#include <QCoroTask>
#include <QString>

// The customer name and telephone number stored on an order card.
struct APP_EXPORT PosCommandRegistration
{
    QString name;
    QString phone;

    bool operator==(const PosCommandRegistration &other) const = default;
};

// Order-card registration (action POS.Command), under the same strict contract as the
// waiter entry: a short envelope carrying the request id twice, one repeat without
// answer, and a reply that must prove it belongs to this request.
class APP_EXPORT PosCommandService
{
public:
    static QCoro::Task<PosCommandRegistration> read(GlobalData session, QString cardNumber);
    static QCoro::Task<PosCommandRegistration> registerCard(GlobalData session, QString cardNumber, QString name,
                                                            QString phone);
    // Throws FormatError with the contract's messages.
    static PosCommandRegistration parseResponse(const QString &reply, const QString &requestId,
                                                const QString &cardNumber, const QString &operation);

private:
    static QCoro::Task<PosCommandRegistration> request(GlobalData session, QString operation, QString cardNumber,
                                                       QString name, QString phone);
};
