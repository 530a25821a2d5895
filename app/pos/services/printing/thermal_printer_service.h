#pragma once

#include "platform/app_export.h"
#include "pos/functions/i18n/pos_document_language.h"
#include "pos/models/app_config_enums.h"
#include "pos/models/pos_invoice.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <QCoroTask>

// The receipt printer of this device. Keeps nothing between prints: every call reads the
// settings anew and builds its own ticket.
class APP_EXPORT ThermalPrinterService
{
public:
    static inline const QString notConfiguredMessage = QStringLiteral("Configure a impressora antes de imprimir.");

    struct PrinterConfig
    {
        QString address;
        PrinterType type = PrinterType::bluetooth;
        QString printerName;
        QString bluetoothMac;
        PrinterPaperSize paperSize = PrinterPaperSize::mm58;

        bool operator==(const PrinterConfig &other) const = default;
    };

    // Throws StateError with notConfiguredMessage when no complete settings name a printer.
    static QCoro::Task<PrinterConfig> loadPrinterConfig();
    static QCoro::Task<QByteArray> buildInvoiceTicket(PosInvoice invoice, PrinterPaperSize paperSize,
                                                      PosDocumentLanguage language);
    static QCoro::Task<QByteArray> buildTextTicket(QStringList lines, PrinterPaperSize paperSize);
};
