#pragma once

// The lines a document save carries: "Total_Linhas" and each line's values under
// "<name>_<line number>". They replace the document's stored lines, and the document's
// totals are summed again from them in whole cents.

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

class HandlerContext;

namespace OfficeDocumentSavedLines {

// One line as stored, its amounts worked out.
struct SavedLine
{
    QString type;
    QString reference;
    QString description;
    QString quantity;
    QString unit;
    QString price;
    QString discount;
    QString vatCode;
    QString rate;
    QString warehouse;
    QString lot;
    QString notes;
    qint64 baseCents = 0;
    qint64 taxCents = 0;
};

// The lines of the request; none when it carries no "Total_Linhas". Refuses a count or an
// amount that does not read.
std::optional<QList<SavedLine>> read(const HandlerContext &context);
// True for "Total_Linhas" and the numbered line values, which are kept as lines, not in the
// document's record.
bool isLineField(const QString &name);
QJsonObject withoutLineFields(QJsonObject values);
// Puts `lines` in place of document `id`'s lines and sets its totals from them.
void replace(const HandlerContext &context, qint64 id, const QList<SavedLine> &lines);
// One line sent under the plain names ("Referencia", "Quantidade", ...). Refuses an amount
// that does not read or an unknown VAT code without a rate.
SavedLine readSingle(const HandlerContext &context);
// Document `id`'s totals worked out again from its stored lines and general discounts.
void refreshTotals(const HandlerContext &context, qint64 id);
// Gives every line of document `id` the discount `percent` ("12.5", 0 to 100), works out
// each line's amounts again and then the totals. Refuses a percentage that does not read.
void applyDiscount(const HandlerContext &context, qint64 id, const QString &percent);

// One line from plain values ("12.5" or "12,5"), its amounts worked out as a save does; the
// rate is that of `vatCode`. Refuses an amount that does not read or an unknown code.
SavedLine make(const QString &reference, const QString &description, const QString &quantity, const QString &price,
               const QString &discount, const QString &vatCode);

} // namespace OfficeDocumentSavedLines
