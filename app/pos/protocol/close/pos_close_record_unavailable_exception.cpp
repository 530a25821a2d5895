#include "pos/protocol/close/pos_close_record_unavailable_exception.h"

#include "core/texts/pos_text.h"

PosCloseRecordUnavailableException::PosCloseRecordUnavailableException()
    : std::runtime_error("Não é possível guardar o registo do fecho neste computador, por isso o fecho não foi "
                         "enviado.")
{
}

PosCloseRecordUnavailableException::~PosCloseRecordUnavailableException() = default;

QString PosCloseRecordUnavailableException::userText(const PosText &texts) const
{
    return texts.ui(QStringLiteral("closeRecordUnavailable"));
}
