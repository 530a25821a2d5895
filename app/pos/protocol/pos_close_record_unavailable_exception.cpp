#include "pos/protocol/pos_close_record_unavailable_exception.h"

PosCloseRecordUnavailableException::PosCloseRecordUnavailableException()
    : std::runtime_error("Não é possível guardar o registo de segurança do fecho: o chaveiro do sistema não está "
                         "disponível.")
{
}

PosCloseRecordUnavailableException::~PosCloseRecordUnavailableException() = default;
