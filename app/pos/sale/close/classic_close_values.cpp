/*
 * Settles what one close is sent with, so that later steps need not ask where a value came from.
 * derive merges the payment page's request with the workspace's defaults, and fromPartialRequest
 * rebuilds the same structure from a stored partial close. Whether partialLines is empty then
 * decides between a whole and a partial close, and so which lines the document shows.
 */
#include "pos/sale/close/classic_close_values.h"

#include "pos/models/pos_numbers.h"

#include <cmath>

std::optional<double> classicKeptEuros(std::optional<qint64> cents)
{
    return cents ? std::optional<double>(double(*cents) / 100.0) : std::nullopt;
}

std::optional<qint64> classicKeptCents(std::optional<double> euros)
{
    // Up to 9e13 euros the cents stay within 9e15, below 2^53 (about 9.007e15), where a double
    // still holds whole numbers exactly and llround cannot overflow. NaN and infinity give nothing
    // as well.
    if (!euros || !std::isfinite(*euros) || std::abs(*euros) > 9e13) {
        return std::nullopt;
    }
    // Rounds instead of truncating: 0.29 * 100 is 28.999999999999996 in binary, which a plain cast
    // would turn into 28.
    return qint64(std::llround(*euros * 100.0));
}

bool ClassicCloseValues::tablePreview() const
{
    return documentType.trimmed().toUpper() == u"VM";
}

ClassicCloseValues ClassicCloseValues::derive(const std::optional<ClassicPaymentRequest> &request,
                                              const ClassicCloseDefaults &defaults)
{
    const QString customerCode = defaults.customer ? defaults.customer->code.trimmed() : QString();
    const QString customerName = defaults.customer ? defaults.customer->name : QString();
    const QString ownAmount = PosNumbers::pointCents(defaults.totalCents.value_or(0));
    ClassicCloseValues values;
    // partialLines stays empty on this path, so a close without a request is a whole one.
    if (!request) {
        values.paymentMethod = QStringLiteral("N");
        values.documentType = defaults.documentType;
        values.series = QStringLiteral("A");
        values.taxId = defaults.vat;
        values.entityCode = customerCode;
        values.amount = ownAmount;
        values.name = customerName;
        return values;
    }
    // Blank counts as not given. A given value comes back trimmed, the fallback as it is.
    const auto orElse = [](const QString &given, const QString &fallback) {
        return given.trimmed().isEmpty() ? fallback : given.trimmed();
    };
    values.paymentMethod = request->paymentType;
    // Tested for blank but passed on untrimmed, which is why tablePreview trims it.
    values.documentType = request->documentType.trimmed().isEmpty() ? defaults.documentType : request->documentType;
    values.series = orElse(request->series, QStringLiteral("A"));
    values.taxId = orElse(request->taxId, defaults.vat);
    values.entityCode = orElse(request->entityCode, customerCode);
    values.amount = request->amount.isEmpty() ? ownAmount : request->amount;
    values.name = orElse(request->customerName, customerName);
    values.email = request->customerEmail;
    values.sourceDocumentType = request->originalDocumentType;
    values.sourceSeries = request->originalSeries;
    values.sourceNumber = request->originalNumber;
    values.reason = request->creditReason;
    values.paymentParts = request->paymentParts;
    values.partialLines = request->partialLines;
    return values;
}

QList<LinhaPos> ClassicCloseValues::invoiceLines(const QList<LinhaPos> &ticketLines) const
{
    if (!partial()) {
        return ticketLines;
    }
    QList<LinhaPos> lines;
    lines.reserve(partialLines.size());
    for (const PosPartialCloseLine &line : partialLines) {
        lines.append(line.toLinhaPos());
    }
    return lines;
}

ClassicCloseValues ClassicCloseValues::fromPartialRequest(const PosPartialCloseRequest &request)
{
    // entityCode stays empty, because nothing is taken for it from the stored request.
    ClassicCloseValues values;
    values.paymentMethod = request.paymentType;
    values.documentType = request.documentType;
    values.series = request.series;
    values.taxId = request.taxId;
    values.amount = request.amount;
    values.name = request.name;
    values.email = request.email;
    values.sourceDocumentType = request.sourceDocumentType;
    values.sourceSeries = request.sourceSeries;
    values.sourceNumber = request.sourceNumber;
    values.reason = request.reason;
    values.paymentParts = request.paymentParts;
    values.partialLines = request.lines;
    return values;
}
