// Receipts: a document to the bytes sent to the thermal printer, on both papers. A 30-item
// ticket beside a one-item ticket: the header, totals and QR code are the same, so the ratio
// shows what the items cost; anything far above linear is a quadratic step in the layout.
#include "bench_rows.h"
#include "bench_table.h"

#include "receipt_samples.h"

#include "pos/documents/printing/thermal_ticket_builder.h"

#include <string>

namespace {

PosInvoice benchInvoice(int items)
{
    PosInvoice invoice = ReceiptSamples::simplifiedInvoice();
    const QList<PosInvoiceItem> sample = invoice.items;
    invoice.items.clear();
    for (int i = 0; i < items; ++i) {
        PosInvoiceItem item = sample.at(i % sample.size());
        item.reference += QString::number(i);
        invoice.items.append(item);
    }
    return invoice;
}

void benchTicket(benchmark::State &state, int items, PrinterPaperSize paper)
{
    const PosInvoice invoice = benchInvoice(items);
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray ticket = ThermalTicketBuilder::invoiceTicket(invoice, paper, PosDocumentLanguage());
        bytes = ticket.size();
        benchmark::DoNotOptimize(ticket.constData());
    }
    if (bytes == 0) {
        state.SkipWithError("the ticket came out empty");
    }
}

} // namespace

void registerReceiptBenchmarks()
{
    for (const auto &[paperName, paper] : {std::pair{"58mm", PrinterPaperSize::mm58}, std::pair{"80mm", PrinterPaperSize::mm80}}) {
        const std::string base = std::string("receipt/escpos/") + paperName;
        for (const int items : {1, 30}) {
            benchmark::RegisterBenchmark((base + "/" + std::to_string(items) + "_items").c_str(),
                                         [items, paper](benchmark::State &state) { benchTicket(state, items, paper); })
                ->Unit(benchmark::kMicrosecond);
        }
        BenchTable::add({std::string("ESC/POS ticket ") + paperName + " 30 items vs 1", base + "/30_items",
                         base + "/1_items", 8.0, std::nullopt, true});
    }
}
