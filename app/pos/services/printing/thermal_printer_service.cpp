/*
 * Supplies what a print needs: the printer's settings, checked and trimmed, and the bytes of a
 * ticket. Both ticket methods hand over to ThermalTicketBuilder and take the paper size from the
 * caller, who normally gets it from loadPrinterConfig() first.
 */
#include "pos/services/printing/thermal_printer_service.h"

#include "platform/errors/state_error.h"
#include "pos/models/app_config.h"
#include "pos/services/config_service.h"
#include "pos/services/printing/thermal_ticket_builder.h"

#include <optional>

QCoro::Task<ThermalPrinterService::PrinterConfig> ThermalPrinterService::loadPrinterConfig()
{
    const std::optional<AppConfig> settings = co_await ConfigService::load();
    if (!settings || !settings->isComplete() || !settings->isPrinterConfigured()) {
        throw StateError(notConfiguredMessage);
    }
    // The fallback covers only an absent setting: a missing Bluetooth name becomes "Bluetooth",
    // while a blank one becomes an empty string.
    const auto trimmed = [](const std::optional<QString> &text, const QString &fallback) {
        return text ? text->trimmed() : fallback;
    };
    co_return PrinterConfig{trimmed(settings->printerIp, QString()), settings->printerType,
                            trimmed(settings->bluetoothPrinterName, QStringLiteral("Bluetooth")),
                            trimmed(settings->bluetoothPrinterMac, QString()), settings->printerPaperSize};
}

// Arguments are held by value so that they live in the coroutine frame.
QCoro::Task<QByteArray> ThermalPrinterService::buildInvoiceTicket(PosInvoice invoice, PrinterPaperSize paperSize,
                                                                  PosDocumentLanguage language)
{
    co_return ThermalTicketBuilder::invoiceTicket(invoice, paperSize, language);
}

QCoro::Task<QByteArray> ThermalPrinterService::buildTextTicket(QStringList lines, PrinterPaperSize paperSize)
{
    co_return ThermalTicketBuilder::textTicket(lines, paperSize);
}
