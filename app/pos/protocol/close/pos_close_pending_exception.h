#pragma once

#include "platform/app_export.h"
#include "pos/protocol/close/pos_close_uncertain_exception.h"

#include <QString>

// A pending close of this ticket no longer matches what is asked now (its reply was lost
// and the ticket changed, or the operator signed in again), but its record keeps what it
// asked: that very close may be sent again under its own request id.
class APP_EXPORT PosClosePendingException : public PosCloseUncertainException
{
public:
    PosClosePendingException(QString comId, QString request);
    ~PosClosePendingException() override;

    QString comId() const { return m_comId; }
    // The request's content as the caller stored it.
    QString request() const { return m_request; }

private:
    QString m_comId;
    QString m_request;
};
