/*
 * Carries one fixed message for the user and gives the class's destructor its single definition.
 */
#include "pos/services/pos_close_uncertain_exception.h"

PosCloseUncertainException::PosCloseUncertainException()
    : std::runtime_error("Fecho pendente de confirmação. Consulte o histórico. Só é possível repetir o mesmo pedido, "
                         "com o mesmo ComID.")
{
}

PosCloseUncertainException::~PosCloseUncertainException() = default;
