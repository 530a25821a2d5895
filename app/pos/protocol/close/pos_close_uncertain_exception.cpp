/*
 * Pairs a fixed Portuguese message for what() with a text looked up by key at display time;
 * derived exceptions inherit both unless they override userText.
 */
#include "pos/protocol/close/pos_close_uncertain_exception.h"

#include "core/texts/pos_text.h"

PosCloseUncertainException::PosCloseUncertainException()
    : std::runtime_error("Fecho pendente de confirmação. Consulte o histórico: só é possível reenviar este mesmo "
                         "fecho, tal como foi pedido.")
{
}

PosCloseUncertainException::~PosCloseUncertainException() = default;

QString PosCloseUncertainException::userText(const PosText &texts) const
{
    return texts.ui(QStringLiteral("closeUncertain"));
}
