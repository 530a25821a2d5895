// Invoice to PDF bytes: a 30-line document beside a one-line one at the same width, the
// faces read from the assets on every build as the application does.
#include "bench_rows.h"
#include "bench_table.h"

#include "pos/documents/paper/invoice_pdf_builder.h"
#include "pos/documents/paper/pos_invoice_pdf.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <string>

namespace {

// All amounts are ready-made texts. The totals fit the 30-line document, 30 times 3,00 being 90,00
// and also 73,17 plus 16,83; the one-line document carries the same totals, so the two differ only
// in their items.
PosInvoice invoicePdfBenchDocument(int lines)
{
    PosInvoice invoice;
    invoice.company = {QStringLiteral("Casa Lima, Lda"), QStringLiteral("Rua do Sol, 12, 1000-001 Lisboa"),
                       QStringLiteral("501234567"), QStringLiteral("<p>Casa Lima, Lda</p><p>Rua do Sol, 12</p>")};
    invoice.customer = {QStringLiteral("Ana Sousa"), QStringLiteral("234567890")};
    for (int i = 1; i <= lines; ++i) {
        // Every fifth item has an extra text: six of the 30 items do, while the single item of the
        // short document does not.
        invoice.items.append({QStringLiteral("REF%1").arg(i), QStringLiteral("Artigo número %1").arg(i),
                              QStringLiteral("2"), QStringLiteral("1,50"), QStringLiteral("23"), QStringLiteral("3,00"),
                              i % 5 == 0 ? QStringLiteral("sem gelo") : QString(), QString()});
    }
    invoice.taxSummary = {{QStringLiteral("23,00"), QString(), QStringLiteral("73,17"), QStringLiteral("16,83")}};
    invoice.documentTitle = QStringLiteral("FATURA SIMPLIFICADA");
    invoice.documentType = QStringLiteral("FS");
    invoice.uniqueId = QStringLiteral("FS A/12");
    invoice.date = QDateTime(QDate(2025, 3, 7), QTime(9, 15));
    invoice.netSubtotal = QStringLiteral("73,17");
    invoice.taxes = QStringLiteral("16,83");
    invoice.total = QStringLiteral("90,00");
    invoice.atcud = QStringLiteral("JJ3K7PLM-12");
    // Repeats the number, date and amounts set above, with a decimal point instead of a comma. It
    // is a fixed text, so a change to those fields does not reach it.
    invoice.qrCode = QStringLiteral("A:501234567*B:234567890*C:PT*D:FS*E:N*F:20250307*G:FS A/12*H:JJ3K7PLM-12*"
                                    "I1:PT*I7:73.17*I8:16.83*N:16.83*O:90.00*Q:abcd*R:0000");
    invoice.payment = PosInvoicePayment{QStringLiteral("N"), QStringLiteral("Dinheiro"), QStringLiteral("90,00"),
                                        QStringLiteral("Totalmente pago"), {}};
    invoice.certificationText = QStringLiteral("Processado por programa certificado");
    return invoice;
}

// The first argument is the number of lines and the second the paper width in millimetres; a width
// other than 80 selects the 58 mm format. The invoice is made before the loop and is not timed.
void invoicePdf(benchmark::State &state)
{
    const PosInvoice invoice = invoicePdfBenchDocument(int(state.range(0)));
    const auto size = state.range(1) == 80 ? PosInvoicePdfPaperSize::mm80 : PosInvoicePdfPaperSize::mm58;
    for (auto _ : state) {
        // A new builder is made for each build, so nothing held in the builder itself carries over
        // from one iteration to the next.
        const QByteArray pdf = InvoicePdfBuilder(invoice, PosDocumentLanguage::none).build(posInvoicePdfPageFormat(size));
        benchmark::DoNotOptimize(pdf.size());
    }
}

} // namespace

void registerInvoicePdfBenchmarks()
{
    // Registers four runs under one name, told apart by their arguments, and adds one table row
    // per width comparing 30 lines with one.
    for (const int width : {58, 80}) {
        for (const int lines : {1, 30}) {
            // The order of the arguments forms the reported name, lines first and then width, as
            // in invoice_pdf/30/58. The names put together below and the range indexes in
            // invoicePdf depend on that order.
            benchmark::RegisterBenchmark("invoice_pdf", invoicePdf)->Args({lines, width})->Unit(benchmark::kMillisecond);
        }
        const std::string mm = std::to_string(width);
        BenchRow row{"invoice to PDF, 30 / 1 lines, " + mm + " mm", "invoice_pdf/30/" + mm, "invoice_pdf/1/" + mm,
                     std::nullopt, std::nullopt, false};
        row.maxMilliseconds = 50;
        BenchTable::add(row);
    }
}
