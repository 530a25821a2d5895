#pragma once

#include "platform/app_export.h"
#include "pos/models/linha_pos.h"
#include "pos/models/linha_ui.h"

#include <QList>

// What the ticket panel makes of the ticket's lines.

// Stable order by line number (unnumbered last), then by document line number.
APP_EXPORT QList<LinhaPos> ordenarLinhasPorNumero(const QList<LinhaPos> &lines);

// One display line per ticket line, with option lines (a repeated line number, or an
// unnumbered zero-priced line) folded into the line they belong to as details.
// Expects lines already in ordenarLinhasPorNumero order.
APP_EXPORT QList<LinhaUI> agruparLinhas(const QList<LinhaPos> &lines);

// True when the line may be chosen in a partial close.
APP_EXPORT bool linhaContaParaParcial(const LinhaPos &line);
