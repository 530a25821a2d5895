/*
 * Carries the back end's own words for a refusal, so the translated texts passed to userText go
 * unused.
 */
#include "pos/protocol/pos_refused_exception.h"

#include "core/texts/pos_text.h"

// The base class is initialised first, so it copies the reason before the member moves it away.
PosRefusedException::PosRefusedException(QString reason)
    : std::runtime_error(reason.toStdString())
    , m_reason(std::move(reason))
{
}

PosRefusedException::~PosRefusedException() = default;

QString PosRefusedException::userText(const PosText &) const
{
    return m_reason;
}
