/*
 * Builds fixed sample data for the gallery's pages around one three-line ticket. sampleLines is
 * the single source of that ticket: the payment arguments, the partial close and the invoice take
 * their lines from it, and the callback coroutines answer from it without contacting a server. The
 * session passed in supplies the user, seller, brand and country, so these vary with the account
 * while the ticket does not. The waiter entry and the delivery customer at the end are separate
 * samples with their own values.
 */
#include "gallery_samples.h"

#include "pos/documents/pos_invoice_builder.h"
#include "pos/models/pos_numbers.h"

#include <QDate>
#include <QDateTime>

#include <cmath>

namespace {
// The line totals add up to 25,00. The invoice sample repeats that sum and its tax split as
// literal text, so a change to a price here has to be carried over there.
QList<LinhaPos> sampleLines()
{
    // The texts are narrow literals with accented letters, hence fromUtf8. One number fills both
    // line number fields, and the tax rate is 23 on each line.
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

qint64 sampleTotalCents(const QList<LinhaPos> &lines)
{
    // Summing whole cents keeps floating-point error out of the total: 1000 + 1000 + 500 = 2500.
    qint64 total = 0;
    for (const LinhaPos &line : lines) {
        total += PosNumbers::moneyCents(line.valorLinhaTotal);
    }
    return total;
}

QCoro::Task<ClassicPaymentTicket> sampleDiscount(double percent, double value)
{
    const QList<LinhaPos> lines = sampleLines();
    const double total = double(sampleTotalCents(lines));
    // The percentage comes off first, then the fixed value, which is turned from euros into cents.
    // With 10 % and 1,50 the result is 2500 * 0.9 - 150 = 2100; with 12.5 % alone, 2187.5 rounds
    // to 2188. The lines go back undiscounted, so only the total carries the discount.
    const qint64 discounted = std::llround(total * (1 - percent / 100) - value * 100);
    co_return ClassicPaymentTicket{discounted, lines};
}

// The one registered sample customer.
QCoro::Task<std::optional<PosEntitySearchResult>> sampleCustomer(QString taxId)
{
    // Spaces are ignored, so "123 456 789" matches too. The parameter is the coroutine's own copy,
    // which remove may change in place. Any other number gives an empty result.
    if (taxId.remove(QLatin1Char(' ')) == u"123456789") {
        co_return PosEntitySearchResult{QStringLiteral("1021"), QStringLiteral("Maria Fernandes, Lda."),
                                        QStringLiteral("123456789"), QStringLiteral("geral@mariafernandes.pt")};
    }
    co_return std::nullopt;
}

QCoro::Task<ClassicPaymentTicket> sampleJoin(QStringList tickets)
{
    // Whichever tickets are named, the answer is the same sample ticket with its total of 2500
    // cents.
    Q_UNUSED(tickets);
    const QList<LinhaPos> lines = sampleLines();
    co_return ClassicPaymentTicket{sampleTotalCents(lines), lines};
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
    // The three callbacks are plain functions with no captured state, so the arguments can outlive
    // this call.
    args.onApplyDiscount = &sampleDiscount;
    args.onFindEntityByVat = &sampleCustomer;
    args.onJoinTables = &sampleJoin;
    args.ticket = QStringLiteral("1");
    args.session = session;
    args.lines = sampleLines();
    // Computed from args.lines, so the lines have to be assigned first.
    args.totalCents = sampleTotalCents(args.lines);
    args.position = QStringLiteral("5");
    args.positionKind = QStringLiteral("Posição");
    args.seller = session.vendedor;
    args.documentType = QStringLiteral("FS");
    args.brand = classicBrandForServer(session.apiUrl);
    args.operatorUser = session.utilizador;
    // A blank country falls back to PT; otherwise " pt " becomes "PT".
    args.companyCountry = session.pais.trimmed().isEmpty() ? QStringLiteral("PT") : session.pais.trimmed().toUpper();
    return args;
}

PosInvoice invoice(const GlobalData &session)
{
    PosInvoiceInput input;
    input.customerTaxId = QStringLiteral("123456789");
    input.session = session;
    input.documentType = QStringLiteral("FS");
    input.fiscal.documentNumber = QStringLiteral("12");
    input.fiscal.documentType = QStringLiteral("FS");
    input.fiscal.series = QStringLiteral("A");
    input.fiscal.uniqueId = QStringLiteral("FS A/12");
    input.fiscal.date = QDateTime::currentDateTime();
    input.fiscal.atcud = QStringLiteral("JJ37KX9M-12");
    // The code repeats the document number, customer, ATCUD and amounts set around it, so these
    // have to be edited together. Only the date is filled in, as today's eight digits.
    input.fiscal.qrCode = QStringLiteral("A:501234567*B:123456789*C:PT*D:FS*E:N*F:%1*G:FS A/12*H:JJ37KX9M-12*I1:PT"
                                         "*I7:20,33*I8:4,67*N:4,67*O:25,00*Q:abcd*R:0000")
                              .arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
    input.fiscal.companyName = QStringLiteral("Casa Lima, Lda");
    input.fiscal.companyAddress = QStringLiteral("Rua do Sol, 12, 1000-001 Lisboa");
    input.fiscal.companyVat = QStringLiteral("501234567");
    input.fiscal.customerName = QStringLiteral("Maria Fernandes, Lda.");
    input.fiscal.customerVat = QStringLiteral("123456789");
    input.fiscal.certificationText = QStringLiteral("Processado por programa certificado");
    input.fiscal.submissionText = QStringLiteral("Enviado para a AT.");
    // The amounts are typed by hand and have to agree: 20,33 net plus 4,67 tax is 25,00, and 23 %
    // of 20,33 rounds to 4,67.
    input.taxes = QStringLiteral("4,67");
    input.taxSummaries = {PosIvaSummary{QStringLiteral("IVA"), QStringLiteral("20,33"), QStringLiteral("23"), QString(),
                                        QStringLiteral("4,67")}};
    input.lines = sampleLines();
    // More than the total of 25,00, so the sample has 5,00 left over.
    input.paidAmount = QStringLiteral("30,00");
    input.paymentType = QStringLiteral("N");
    input.netSubtotal = QStringLiteral("20,33");
    input.internalId = QStringLiteral("1");
    input.total = QStringLiteral("25,00");
    PosInvoiceOptions options;
    options.clienteNome = QStringLiteral("Maria Fernandes, Lda.");
    return PosInvoiceBuilder::fromPedido(input, options);
}

} // namespace GallerySamples

ClassicEntryReviewRequest GallerySamples::entryReview(const GlobalData &session)
{
    ClassicEntryReviewRequest request;
    request.position = QStringLiteral("12");
    request.user = session.utilizador;
    request.brand = classicBrandForServer(session.apiUrl);
    // Only the second line carries extra text, and that text spans two lines, so the page can be
    // seen both with and without it.
    request.lines = {ClassicTicketLine{QStringLiteral("CAF001"), QStringLiteral("Café expresso"), QString(),
                                       QStringLiteral("2"), 160},
                     ClassicTicketLine{QStringLiteral("PRA001"), QStringLiteral("Bitoque"),
                                       QStringLiteral("Mal passado\nSem ovo"), QStringLiteral("1"), 1050},
                     ClassicTicketLine{QStringLiteral("BEB003"), QStringLiteral("Sumo de laranja natural"), QString(),
                                       QStringLiteral("3"), 840}};
    return request;
}

PosEntitySearchResult GallerySamples::deliveryCustomer()
{
    // Same tax number as the customer in sampleCustomer but a different code, C0001 instead of
    // 1021, so the two are separate records.
    return PosEntitySearchResult{QStringLiteral("C0001"), QStringLiteral("Ana Martins"), QStringLiteral("123456789"),
                                 QStringLiteral("ana.martins@example.pt")};
}
