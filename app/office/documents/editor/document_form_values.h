#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

// The document the editor holds, as plain values: the header fields (always the names of
// DocumentForm::fieldNames(), in that order) and the lines in the order shown.
struct APP_EXPORT DocumentFormValues
{
    Row fields;
    Rows lines;

    QString field(const QString &name) const { return fields.value(name); }
    // A change of "Total", whoever makes it, refills "Duplicata_Valor".
    void setField(const QString &name, const QString &text);

    bool operator==(const DocumentFormValues &other) const = default;
};

// How a back-end document becomes the editor's values and goes back. No widgets, no
// requests: the editor's state and its screens call these.
namespace DocumentForm {

// The 107 header fields, in the order they are created and sent.
APP_EXPORT const QStringList &fieldNames();

// A header value through the field's other names, then its own: the first non-blank,
// trimmed; empty when there is none.
APP_EXPORT QString serverValue(const Row &row, const QString &field);
// What a field holds when the editor opens on `row`.
APP_EXPORT QString startValue(const Row &row, const QString &field, bool isNew, const QDate &today);
// Every field at its start value, the row's lines, the duplicate start date, a new
// document's totals and the duplicate value.
APP_EXPORT DocumentFormValues openValues(const Row &row, bool isNew, const QDate &today);

// Puts a header row and its lines (the embedded ones when `serverLines` is empty) into
// `values`: rebuilds the totals from the lines when the row carries none, and the state.
APP_EXPORT void applyServerValues(DocumentFormValues &values, const Row &row, const Rows &serverLines, bool isNew);
// The lines a header row carries under numbered names ("Referencia_2", "Quantidade.2"), or
// the row itself as one line when it is a line.
APP_EXPORT Rows extractLines(const Row &row);
// A line read by "Document.Line.Query" in the editor's 18 line names.
APP_EXPORT Row normaliseServerLine(const Row &line);
// Each line's "Total_Linha" and the header's "Sub_Total", "IVA_Total" and "Total" as the back
// end works them out: each line's net to the cent, the general discounts ("DescontoGeral1",
// then "DescontoGeral2") on the net of each VAT rate, that base and its VAT rounded to the
// cent once per rate.
APP_EXPORT void recalculateTotals(DocumentFormValues &values);
// "Duplicata_Valor" from "Total": the same amount as money, or empty with it.
APP_EXPORT void fillDuplicateValue(DocumentFormValues &values);

// The header as sent: the 107 fields trimmed, then the six names the back end also reads.
APP_EXPORT Row values(const DocumentFormValues &values);
// The header followed by "Total_Linhas" and every line's values as "<name>_<line number>".
APP_EXPORT Row saveMap(const DocumentFormValues &values);
// The header with "Documento" set to `number` and, for a cancellation, "Motivo" to `reason`.
APP_EXPORT Row documentActionMap(const DocumentFormValues &values, const QString &number,
                                 const std::optional<QString> &reason = std::nullopt);

} // namespace DocumentForm
