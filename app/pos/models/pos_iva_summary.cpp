/*
 * Tells whether a tax line holds any text beyond white space, and writes one out with its field
 * names.
 */
#include "pos/models/pos_iva_summary.h"

bool PosIvaSummary::hasAnyValue() const
{
    return !imposto.trimmed().isEmpty() || !incidencia.trimmed().isEmpty() || !taxa.trimmed().isEmpty()
           || !lei.trimmed().isEmpty() || !valor.trimmed().isEmpty();
}

QString PosIvaSummary::toString() const
{
    // One call fills all places together, so a "%2" inside a value stays as it is.
    return QStringLiteral("PosIvaSummary(imposto=%1, incidencia=%2, taxa=%3, lei=%4, valor=%5)")
        .arg(imposto, incidencia, taxa, lei, valor);
}
