/*
 * Signals that the record of a close cannot be kept; what() holds a fixed Portuguese message,
 * while userText takes its wording from the PosText it is given.
 */
#include "pos/protocol/pos_close_record_unavailable_exception.h"

#include "core/texts/pos_text.h"

PosCloseRecordUnavailableException::PosCloseRecordUnavailableException()
    : std::runtime_error("Não é possível guardar o registo de segurança do fecho: o chaveiro do sistema não está "
                         "disponível.")
{
}

PosCloseRecordUnavailableException::~PosCloseRecordUnavailableException() = default;

QString PosCloseRecordUnavailableException::userText(const PosText &texts) const
{
    return texts.ui(QStringLiteral("closeRecordUnavailable"));
}
