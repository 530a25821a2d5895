/*
 * Builds ready-made invoices for tests: a full simplified invoice and variants derived from it.
 * Each variant takes a fresh result of simplifiedInvoice() and then overwrites, clears or resets
 * the fields in which it differs. What it leaves alone keeps the base value, so a change to the
 * base reaches the variants too. The functions return by value, so a test may alter its invoice
 * without touching another's. Amounts are fixed text that nothing here computes, so sums have to
 * be kept in step by hand.
 */
#pragma once

// Documents the receipt tests print: each the way the builder leaves it.

#include "pos/models/pos_invoice.h"

#include <QDateTime>

namespace ReceiptSamples {

// The amounts agree with each other: 5,26 net plus 0,84 of taxes is the 6,10 total, and 5,26 plus
// 1,00 of discounts is the 6,26 gross subtotal. Changing one means changing the others.
inline PosInvoice simplifiedInvoice()
{
    PosInvoice invoice;
    invoice.company = {QStringLiteral("Casa Lima, Lda"), QStringLiteral("Rua do Sol, 12, 1000-001 Lisboa"),
                       QStringLiteral("501234567"),
                       QStringLiteral("<p>Casa Lima, Lda</p><p>Rua do Sol, 12</p><p>NIF: 501234567</p>")};
    invoice.customer = {QStringLiteral("Ana Sousa"), QStringLiteral("234567890")};
    // The line totals, 1,60 and 4,50, add up to the 6,10 total. The second item holds the awkward
    // values: a long code, a note ending in loose separators, and the M07 that taxSummary repeats.
    invoice.items = {
        {QStringLiteral("BICA"), QStringLiteral("Bica"), QStringLiteral("2"), QStringLiteral("0,80"), QStringLiteral("23"),
         QStringLiteral("1,60"), QString(), QString()},
        {QStringLiteral("TOSTA-MISTA-GRANDE-ESPECIAL-DA-CASA"), QStringLiteral("Tosta mista com queijo da serra"),
         QStringLiteral("1"), QStringLiteral("4,50"), QStringLiteral("13.50"), QStringLiteral("4,50"),
         QStringLiteral("sem manteiga; ;"), QStringLiteral("M07")},
    };
    // One entry per rate: 1,30 + 0,30 is the first item's 1,60, and 3,96 + 0,54 is the second's
    // 4,50. The items write these rates as 23 and 13.50, so comparing them as text would not
    // match.
    invoice.taxSummary = {{QStringLiteral("23,00"), QString(), QStringLiteral("1,30"), QStringLiteral("0,30")},
                          {QStringLiteral("13,50"), QStringLiteral("M07"), QStringLiteral("3,96"), QStringLiteral("0,54")}};
    invoice.documentTitle = QStringLiteral("FATURA SIMPLIFICADA");
    invoice.documentType = QStringLiteral("FS");
    invoice.documentNumber = QStringLiteral("123");
    invoice.uniqueId = QStringLiteral("FS A/123");
    invoice.table = QStringLiteral("7");
    invoice.date = QDateTime(QDate(2025, 3, 7), QTime(9, 15, 2));
    invoice.grossSubtotal = QStringLiteral("6,26");
    invoice.netSubtotal = QStringLiteral("5,26");
    invoice.discounts = QStringLiteral("1,00");
    invoice.serviceCharge = QStringLiteral("0,00");
    invoice.taxes = QStringLiteral("0,84");
    invoice.total = QStringLiteral("6,10");
    invoice.atcud = QStringLiteral("atcud:JJ3K7PLM-123");
    invoice.qrCode = QStringLiteral("A:501234567*B:234567890*C:PT*D:FS*H:JJ3K7PLM-123");
    // The two parts of 5.00 make up the 10,00. The parts use a decimal point and the sum a comma.
    invoice.payment = PosInvoicePayment{QStringLiteral("X"), QStringLiteral("Multiplos"), QStringLiteral("10,00"),
                                        QStringLiteral("Totalmente pago"),
                                        {{QStringLiteral("MB"), QStringLiteral("Cartao debito"), QStringLiteral("5.00")},
                                         {QStringLiteral("N"), QStringLiteral("Dinheiro"), QStringLiteral("5.00")}}};
    invoice.footer = QStringLiteral("Obrigado pela sua visita");
    invoice.certificationText = QStringLiteral("Processado por programa certificado n.º 0000/AT");
    invoice.submissionText = QStringLiteral("Enviado para a AT às 2025-03-07 09:15:02.");
    return invoice;
}

// The simplified document with 5 % off the whole ticket: 0,30 of its 1,00 of discounts.
inline PosInvoice simplifiedWithGeneralDiscount()
{
    // The base amounts stay as they are: the 0,30 is already inside the 1,00, so taking it off the
    // total again would count it twice.
    PosInvoice invoice = simplifiedInvoice();
    invoice.generalDiscount = QStringLiteral("5 %");
    invoice.generalDiscountAmount = QStringLiteral("0,30");
    return invoice;
}

inline PosInvoice deliveryNote()
{
    PosInvoice invoice = simplifiedInvoice();
    invoice.documentTitle = QStringLiteral("TALAO DE ENTREGA");
    invoice.documentType = QStringLiteral("TL");
    invoice.uniqueId = QStringLiteral("TL A/9");
    // By reference, so that the clearing reaches the invoice's own items and not copies.
    for (PosInvoiceItem &item : invoice.items) {
        item.unitPrice.clear();
        item.vatRate.clear();
        item.lineTotal.clear();
        item.law.clear();
    }
    invoice.taxSummary.clear();
    invoice.grossSubtotal = QStringLiteral("1,00");
    invoice.netSubtotal = QStringLiteral("0,00");
    invoice.discounts = QStringLiteral("0,00");
    invoice.taxes = QStringLiteral("0,00");
    invoice.total = QStringLiteral("0,00");
    // reset() leaves no value at all, where clear() leaves an empty text.
    invoice.qrCode.reset();
    invoice.payment.reset();
    invoice.notes = QStringLiteral("Entregar na porta lateral");
    return invoice;
}

inline PosInvoice creditNote()
{
    PosInvoice invoice = simplifiedInvoice();
    invoice.documentTitle = QStringLiteral("DEVOLUCAO BALCAO");
    invoice.documentType = QStringLiteral("NC");
    invoice.uniqueId = QStringLiteral("NC A/4");
    // Dropping the last item and the last tax entry together leaves 1,30 + 0,30 = 1,60, the
    // figures set below. This relies on both lists having the same order in simplifiedInvoice().
    invoice.items.removeLast();
    invoice.taxSummary.removeLast();
    invoice.discounts = QStringLiteral("0,00");
    invoice.grossSubtotal = QStringLiteral("1,30");
    invoice.netSubtotal = QStringLiteral("1,30");
    invoice.taxes = QStringLiteral("0,30");
    invoice.total = QStringLiteral("1,60");
    // Has to stay equal to the uniqueId that simplifiedInvoice() sets.
    invoice.originReference = QStringLiteral("FS A/123");
    invoice.reason = QStringLiteral("Produto em mau estado");
    invoice.payment = PosInvoicePayment{QStringLiteral("N"), QStringLiteral("Dinheiro"), QStringLiteral("1,60"),
                                        QStringLiteral("Totalmente pago"), {}};
    return invoice;
}

inline PosInvoice tablePreview()
{
    PosInvoice invoice = simplifiedInvoice();
    invoice.documentTitle = QStringLiteral("VISUALIZACAO DE MESA");
    invoice.documentType = QStringLiteral("VM");
    invoice.uniqueId.clear();
    invoice.atcud.reset();
    invoice.discounts = QStringLiteral("0,00");
    // With discounts at zero the gross subtotal equals the net one, 5,26.
    invoice.grossSubtotal = QStringLiteral("5,26");
    invoice.serviceCharge = QStringLiteral("0,50");
    // Plain text in place of the starred field list that the base invoice carries.
    invoice.qrCode = QStringLiteral("MESA 7");
    invoice.payment.reset();
    invoice.submissionText.clear();
    return invoice;
}

} // namespace ReceiptSamples
