// Envelope writing with escaping: a 200-line partial close beside a one-line one.
#include "bench_rows.h"
#include "bench_table.h"

#include "pos/models/pos_invoice_payment_part.h"
#include "pos/models/pos_partial_close_line.h"
#include "pos/protocol/close/pos_partial_close_contract.h"

#include <QList>
#include <QString>

namespace {

// Line numbers start at 1 and document line numbers at 101, so 200 lines end at 200 and 300. A
// count of zero gives an empty list.
QList<PosPartialCloseLine> benchCloseLines(int count)
{
    QList<PosPartialCloseLine> lines;
    for (int i = 1; i <= count; ++i) {
        PosPartialCloseLine line;
        line.lineNumber = QString::number(i);
        line.documentLineNumber = QString::number(100 + i);
        line.reference = QStringLiteral("REF&") + QString::number(i);
        // Ampersand, angle brackets and double quotes appear in each description, and an
        // apostrophe in the details, so the escaping work grows with the number of lines. The
        // accented letters add text outside ASCII.
        line.description = QStringLiteral("Café <grande> & \"nata\" n.º ") + QString::number(i);
        line.quantity = 1.5;
        line.ticketQuantity = 2;
        line.unitValue = QStringLiteral("1,20");
        line.lineTotal = QStringLiteral("2,40");
        line.vatRate = QStringLiteral("23");
        line.details = QStringLiteral("sem açúcar; 'quente'");
        lines.append(line);
    }
    return lines;
}

// The lines and the payment part are made before the loop, so a pass times only the writing of the
// envelope and the release of its string. The single payment part is the same at both sizes, which
// leaves the line count as the only difference.
void benchPartialCloseEnvelope(benchmark::State &state)
{
    const QList<PosPartialCloseLine> lines = benchCloseLines(int(state.range(0)));
    const QList<PosInvoicePaymentPart> parts{
        PosInvoicePaymentPart{QStringLiteral("MB"), QStringLiteral("Multibanco"), QStringLiteral("300,00")}};
    for (auto _ : state) {
        // The arguments are matched by position and nearly all are strings, so two swapped ones
        // would still compile. Keep them in the order of the contract's signature, empty ones
        // included.
        const QString envelope = PosPartialCloseContract::buildSoapEnvelope(
            QStringLiteral("300,00"), QStringLiteral("C1"), QStringLiteral("FT"), QStringLiteral("ana@exemplo.pt"),
            lines, QStringLiteral("Ana & Filhos"), QString(), QString(), QStringLiteral("MB"), parts, QString(),
            QString(), QStringLiteral("A"), QStringLiteral("0f8fa1c2-9d3e-4b7a-8c6d-112233445566"),
            QStringLiteral("5"), QStringLiteral("501234567"), QStringLiteral("17"));
        benchmark::DoNotOptimize(envelope.size());
    }
}

} // namespace

void registerEnvelopeBenchmarks()
{
    // Google Benchmark appends each Arg to the name, giving envelope/partial_close/200 and
    // envelope/partial_close/1, the names in the table row.
    benchmark::RegisterBenchmark("envelope/partial_close", benchPartialCloseEnvelope)
        ->Arg(200)
        ->Arg(1)
        ->Unit(benchmark::kMicrosecond);
    BenchTable::add({"partial close envelope, 200 lines vs 1 line", "envelope/partial_close/200",
                     "envelope/partial_close/1", std::nullopt, std::nullopt, true});
}
