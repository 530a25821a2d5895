/*
 * Keeps the pending close's request id and stored request for whoever catches the refusal.
 */
#include "pos/protocol/close/pos_close_pending_exception.h"

PosClosePendingException::PosClosePendingException(QString comId, QString request)
    : m_comId(std::move(comId))
    , m_request(std::move(request))
{
}

PosClosePendingException::~PosClosePendingException() = default;
