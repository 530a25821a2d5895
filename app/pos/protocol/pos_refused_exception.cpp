#include "pos/protocol/pos_refused_exception.h"

PosRefusedException::PosRefusedException(QString reason)
    : std::runtime_error(reason.toStdString())
    , m_reason(std::move(reason))
{
}

PosRefusedException::~PosRefusedException() = default;
