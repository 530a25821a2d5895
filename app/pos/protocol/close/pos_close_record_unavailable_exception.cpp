/*
 * Gives the failure two texts: a fixed Portuguese one for what(), and one looked up by key in the
 * texts handed to userText, which can therefore differ from the first.
 */
#include "pos/protocol/close/pos_close_record_unavailable_exception.h"

#include "core/texts/pos_text.h"

PosCloseRecordUnavailableException::PosCloseRecordUnavailableException()
    : std::runtime_error("O fecho não foi enviado: não é possível guardar o seu registo neste computador. Liberte "
                         "espaço no disco ou verifique a pasta de dados do programa e tente de novo.")
{
}

PosCloseRecordUnavailableException::~PosCloseRecordUnavailableException() = default;

QString PosCloseRecordUnavailableException::userText(const PosText &texts) const
{
    return texts.ui(QStringLiteral("closeRecordUnavailable"));
}
