// The service-order sheet printed to PDF: with a company header holding two large pictures,
// against the same sheet without them. Time and file size: text and lines are drawn as such,
// and a picture is kept at no more than 300 dots per inch of its printed size.
#include "bench_rows.h"
#include "bench_table.h"

#include "repair/order/service_order_draft.h"
#include "repair/order/service_order_print.h"

#include <QImage>
#include <QPainter>
#include <QTextDocument>
#include <QUrl>

#include <memory>

namespace {

// A photograph-like picture: gradients and fine detail, which compress as a real logo would not.
QImage orderPrintPicture(int width, int height, int seed)
{
    // The picture is filled in memory by a fixed formula, so each run of the benchmark gets the
    // same pixels for the same size and seed.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        // Format_RGB32 stores a pixel as one 32-bit QRgb, which is what makes this cast of the
        // line's bytes valid.
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // The noise lies between 0 and 22: x = 1, y = 0 and seed = 1 give 7950 % 23 = 15.
            const int noise = (x * 7919 + y * 104729 + seed * 31) % 23;
            // The remainder keeps each channel within a byte. In the last column of a picture 3600
            // wide the gradient is 254, so a noise of 22 makes 276 and wraps to 20.
            line[x] = qRgb((x * 255 / width + noise) % 256, (y * 255 / height + noise) % 256, (seed * 60 + noise) % 256);
        }
    }
    return image;
}

// Fills a whole sheet with made-up values. The header is passed by pointer, so the caller's
// document has to live as long as the sheet is printed.
ServiceOrderPrintout orderPrintSheet(const QTextDocument *header)
{
    ServiceOrderPrintout sheet;
    const QStringList names{QStringLiteral("NumeroOrdem"), QStringLiteral("DataAbertura"),
                            QStringLiteral("PrevisaoDiagnostico"), QStringLiteral("NIF"), QStringLiteral("Nome"),
                            QStringLiteral("Morada"), QStringLiteral("Contacto"), QStringLiteral("Email"),
                            QStringLiteral("Tipo"), QStringLiteral("Marca"), QStringLiteral("Modelo"),
                            QStringLiteral("NumeroSerie"), QStringLiteral("IMEI"), QStringLiteral("Senha"),
                            QStringLiteral("PinSIM"), QStringLiteral("Acessorios"), QStringLiteral("EstadoGeral")};
    for (const QString &name : names) {
        sheet.fields.insert(name, QStringLiteral("Valor de %1").arg(ServiceOrderDraft::label(name)));
    }
    sheet.fields.insert(QStringLiteral("DescricaoCliente"),
                        QStringLiteral("Não liga depois de uma queda; o ecrã tem uma fissura no canto superior."));
    sheet.counter = true;
    sheet.pattern = QStringLiteral("1,2,3,6,9");
    sheet.conditions = ServiceOrderDraft::conditions(QStringLiteral("Oficina Norte"));
    sheet.companyName = QStringLiteral("Oficina Norte");
    sheet.header = header;
    return sheet;
}

// Builds the header and the sheet once, before the loop, so the time is that of
// ServiceOrderPrint::pdf() alone. Both variants share the company text and differ in the pictures.
void orderPrint(benchmark::State &state, bool pictures)
{
    QTextDocument header;
    if (pictures) {
        header.setHtml(QStringLiteral("<p><b>Oficina Norte, Lda.</b> Rua do Sol 10, Porto</p>"
                                      "<p><img src=\"https://img.example/logo.png\" width=\"260\" height=\"70\">"
                                      "<img src=\"https://img.example/selo.png\" width=\"90\" height=\"70\"></p>"));
        // The document finds a picture by its URL, so this one must match the src in the HTML
        // exactly. It is 3600 pixels wide for a place of 260, which gives the printing something
        // to scale down.
        header.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("https://img.example/logo.png")),
                           orderPrintPicture(3600, 970, 1));
        header.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("https://img.example/selo.png")),
                           orderPrintPicture(1800, 1400, 2));
    } else {
        header.setHtml(QStringLiteral("<p><b>Oficina Norte, Lda.</b> Rua do Sol 10, Porto</p>"));
    }
    const ServiceOrderPrintout sheet = orderPrintSheet(&header);
    qsizetype size = 0;
    for (auto _ : state) {
        const QByteArray pdf = ServiceOrderPrint::pdf(sheet);
        // Overwritten on each run, so the counter below reports the size of the last document.
        size = pdf.size();
        benchmark::DoNotOptimize(pdf.constData());
    }
    state.counters["document_bytes"] = double(size);
}

} // namespace

// The names registered here are repeated in the BenchTable row, so a name has to be changed in
// both places.
void registerServiceOrderPrintBenchmarks()
{
    benchmark::RegisterBenchmark("service_order_print/two_pictures", [](benchmark::State &state) { orderPrint(state, true); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("service_order_print/text", [](benchmark::State &state) { orderPrint(state, false); })
        ->Unit(benchmark::kMillisecond);
    // The ratio of the two times has no limit here; the first 300.0 is the limit in milliseconds
    // for the sheet with pictures.
    BenchTable::add({"order sheet PDF, two pictures vs none (size)", "service_order_print/two_pictures",
                     "service_order_print/text", std::nullopt, std::nullopt, false, 300.0, std::nullopt, 300.0});
}
