#pragma once

#include "platform/app_export.h"

#include <QString>

class PosText;

// How the sale workspace reads the back end's answers to payments and closes. The back end
// states refusals in many shapes (faults, "Erro_" codes, a Status of ERRO/FAIL/NOK), so the
// acceptance test looks for every refusal before it looks for an OK.
class APP_EXPORT ClassicCloseReplyJudge
{
public:
    // True for an answer that accepts the request.
    static bool soapOk(const QString &reply);
    // True for a close the back end refused. An empty ErrorCode element alone is no refusal.
    static bool temErroFecho(const QString &reply);
    // What the cashier is shown for a refused close.
    static QString mensagemErroFecho(const QString &reply, const PosText &text);
    // The label of a payment type code ("N" cash, "M" multibanco, ...).
    static QString paymentLabel(const QString &code, const PosText &text);
};
