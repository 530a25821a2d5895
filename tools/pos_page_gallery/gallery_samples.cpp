#include "gallery_samples.h"

#include "pos/models/pos_numbers.h"

#include <cmath>

namespace {
QList<LinhaPos> sampleLines()
{
    auto line = [](const char *number, const char *reference, const char *description, const char *quantity,
                   const char *unit, const char *total) {
        LinhaPos out;
        out.numeroLinha = QString::fromUtf8(number);
        out.numeroLinhaDocumento = QString::fromUtf8(number);
        out.referencia = QString::fromUtf8(reference);
        out.descricao = QString::fromUtf8(description);
        out.quantidade = QString::fromUtf8(quantity);
        out.valor = QString::fromUtf8(unit);
        out.valorLinhaTotal = QString::fromUtf8(total);
        out.percentagemImposto = QStringLiteral("23");
        return out;
    };
    return {line("1", "CAF01", "Café", "2", "5,00", "10,00"), line("2", "TOS01", "Tosta mista", "1", "10,00", "10,00"),
            line("3", "SUM01", "Sumo de laranja", "1", "5,00", "5,00")};
}

double sampleTotal(const QList<LinhaPos> &lines)
{
    double total = 0;
    for (const LinhaPos &line : lines) {
        total += PosNumbers::parseMoney(line.valorLinhaTotal);
    }
    return total;
}

QCoro::Task<ClassicPaymentTicket> sampleDiscount(double percent, double value)
{
    const QList<LinhaPos> lines = sampleLines();
    const double total = sampleTotal(lines);
    const double discounted = std::round((total * (1 - percent / 100) - value) * 100) / 100;
    co_return ClassicPaymentTicket{discounted, lines};
}

// The one registered sample customer.
QCoro::Task<std::optional<PosEntitySearchResult>> sampleCustomer(QString taxId)
{
    if (taxId.remove(QLatin1Char(' ')) == u"123456789") {
        co_return PosEntitySearchResult{QStringLiteral("1021"), QStringLiteral("Maria Fernandes, Lda."),
                                        QStringLiteral("123456789"), QStringLiteral("geral@mariafernandes.pt")};
    }
    co_return std::nullopt;
}

QCoro::Task<ClassicPaymentTicket> sampleJoin(QStringList tickets)
{
    Q_UNUSED(tickets);
    const QList<LinhaPos> lines = sampleLines();
    co_return ClassicPaymentTicket{sampleTotal(lines), lines};
}
} // namespace

namespace GallerySamples {

QList<LinhaPos> ticketLines()
{
    return sampleLines();
}

ClassicPaymentScreenArgs payment(const GlobalData &session)
{
    ClassicPaymentScreenArgs args;
    args.onApplyDiscount = &sampleDiscount;
    args.onFindEntityByVat = &sampleCustomer;
    args.onJoinTables = &sampleJoin;
    args.ticket = QStringLiteral("1");
    args.session = session;
    args.lines = sampleLines();
    args.total = sampleTotal(args.lines);
    args.position = QStringLiteral("5");
    args.positionKind = QStringLiteral("Posição");
    args.seller = session.vendedor;
    args.documentType = QStringLiteral("FS");
    args.brand = classicBrandForServer(session.apiUrl);
    args.operatorUser = session.utilizador;
    args.companyCountry = session.pais.trimmed().isEmpty() ? QStringLiteral("PT") : session.pais.trimmed().toUpper();
    return args;
}

} // namespace GallerySamples

ClassicEntryReviewRequest GallerySamples::entryReview(const GlobalData &session)
{
    ClassicEntryReviewRequest request;
    request.position = QStringLiteral("12");
    request.user = session.utilizador;
    request.brand = classicBrandForServer(session.apiUrl);
    request.lines = {ClassicTicketLine{QStringLiteral("CAF001"), QStringLiteral("Café expresso"), QString(),
                                       QStringLiteral("2"), 1.6},
                     ClassicTicketLine{QStringLiteral("PRA001"), QStringLiteral("Bitoque"),
                                       QStringLiteral("Mal passado\nSem ovo"), QStringLiteral("1"), 10.5},
                     ClassicTicketLine{QStringLiteral("BEB003"), QStringLiteral("Sumo de laranja natural"), QString(),
                                       QStringLiteral("3"), 8.4}};
    return request;
}

PosEntitySearchResult GallerySamples::deliveryCustomer()
{
    return PosEntitySearchResult{QStringLiteral("C0001"), QStringLiteral("Ana Martins"), QStringLiteral("123456789"),
                                 QStringLiteral("ana.martins@example.pt")};
}
