#pragma once

#include "core/settings/app_config_enums.h"
#include "platform/app_export.h"
#include "pos/documents/pos_document_language.h"
#include "pos/documents/pos_invoice_labels.h"
#include "pos/documents/printing/esc_pos_generator.h"
#include "pos/documents/printing/esc_pos_style.h"
#include "pos/models/pos_invoice.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The ESC/POS bytes of one receipt ticket: a document on 58 mm or 80 mm paper, or plain
// text lines. Each build makes its own generator; nothing is kept between builds.
class APP_EXPORT ThermalTicketBuilder
{
public:
    static inline const QString profileName = QStringLiteral("default");

    // Throws EscPosEncodingError for a character CP1252 lacks and StateError when the
    // printer profile is missing; nothing partial is returned.
    static QByteArray invoiceTicket(const PosInvoice &invoice, PrinterPaperSize paper, PosDocumentLanguage language);
    static QByteArray textTicket(const QStringList &lines, PrinterPaperSize paper);

    static double parseNumber(const QString &text);
    // Two decimals and a decimal comma, no thousands separator: 1.234,56 gives 1234,56.
    static QString decimalText(const QString &text);
    static QString amountText(const QString &text, bool currency);
    static std::optional<QString> translatedLabel(const PosInvoiceLabels &labels, const QString &key,
                                                  const QString &fallback);
    static int qrSize(const PosInvoice &invoice);

    static QByteArray amountRow80(EscPosGenerator &generator, const QString &label, const QString &amount);
    // A row counted in the amount row above it, indented under that row's label.
    static QByteArray partRow80(EscPosGenerator &generator, const QString &label, const QString &amount);
    static QByteArray totalRow58(EscPosGenerator &generator, const QString &total);
    static QByteArray shortRule(EscPosGenerator &generator, PrinterPaperSize paper);
    static QByteArray footerText(EscPosGenerator &generator, const QString &text);
    static EscPosStyle styles58(const QString &line);

private:
    static QByteArray body58(EscPosGenerator &generator, const PosInvoice &invoice, PosDocumentLanguage language);
};
