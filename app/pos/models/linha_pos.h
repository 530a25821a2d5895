#pragma once

#include "platform/app_export.h"

#include <QString>

// One line of a ticket, texts as the back end wrote them.
struct APP_EXPORT LinhaPos
{
    QString numeroLinha; // empty when the back end gives none
    QString numeroLinhaDocumento;
    QString referencia;
    QString descricao;
    QString quantidade = QStringLiteral("0");
    QString valor = QStringLiteral("0"); // unit value
    QString valorLinhaTotal = QStringLiteral("0");
    QString percentagemImposto;
    QString flavours; // details, separated by line breaks or ";"
    QString lei;
    // What the line is charged off in percent: its own discount composed with the ticket's
    // general one ("14.5" for 10 and 5); empty when the back end states none.
    QString desconto;
    // The same with every digit the back end gave, for what a part of the line is charged;
    // empty when it states none.
    QString descontoCobrado;
    // Apart, as the back end states them: the line's own discount and the ticket's general
    // one, in percent; empty when it states none.
    QString descontoLinha;
    QString descontoGeral;
    // The ticket's general discount when it was typed as an amount ("0.50"), of which this
    // line carries a share; empty for a percentage or none.
    QString descontoGeralValor;

    bool operator==(const LinhaPos &other) const = default;
};
