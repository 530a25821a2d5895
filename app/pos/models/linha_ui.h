#pragma once

#include "platform/app_export.h"

#include <QString>

// One display line of the ticket panel.
struct APP_EXPORT LinhaUI
{
    QString referencia;
    QString descricao;
    QString quantidade; // as shown
    QString total;      // as shown
    QString detalhe;    // detail lines joined with line feeds

    bool operator==(const LinhaUI &other) const = default;
};
