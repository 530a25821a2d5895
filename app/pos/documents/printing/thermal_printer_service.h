#pragma once

#include "core/settings/app_config_enums.h"
#include "platform/app_export.h"
#include "pos/documents/pos_document_language.h"
#include "pos/models/pos_invoice.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

// The receipt printer of this device. Keeps nothing between prints: every call reads the
// settings anew and builds its own ticket.
class APP_EXPORT ThermalPrinterService
{
public:
    // Keys of the ui table for the printer's refusals, thrown as keyed errors so that each
    // reader gets them in their language.
    static inline const QString notConfiguredKey = QStringLiteral("printerNotConfigured");

    struct PrinterConfig
    {
        QString address;
        PrinterType type = PrinterType::bluetooth;
        QString printerName;
        QString bluetoothMac;
        PrinterPaperSize paperSize = PrinterPaperSize::mm58;

        bool operator==(const PrinterConfig &other) const = default;
    };

    static inline const QString bluetoothPermissionKey = QStringLiteral("printerBluetoothPermission");
    static inline const QString bluetoothOffKey = QStringLiteral("printerBluetoothOff");
    static inline const QString noLinkKey = QStringLiteral("printerBluetoothNoLink");
    static inline const QString notActiveKey = QStringLiteral("printerBluetoothNotActive");
    static inline const QString notSentKey = QStringLiteral("printerNotSent");
    static inline const QString moduleMissingKey = QStringLiteral("printerModuleMissing");

    // Checks a fiscal document first: a refused one reads no settings and opens nothing.
    // `paper`, when given, is the width the operator chose to see: it is the one printed.
    static QCoro::Task<void> printInvoice(PosInvoice invoice, PosDocumentLanguage language,
                                          std::optional<PrinterPaperSize> paper = std::nullopt);
    static QCoro::Task<void> printTextLines(QStringList lines);
    // 48 on 80 mm paper, else 42; fails like a print when no printer is configured.
    static QCoro::Task<int> configuredTextLineWidth();

    // Throws a StateError keyed notConfiguredKey when no complete settings name a printer.
    static QCoro::Task<PrinterConfig> loadPrinterConfig();
    static QCoro::Task<QByteArray> buildInvoiceTicket(PosInvoice invoice, PrinterPaperSize paperSize,
                                                      PosDocumentLanguage language);
    static QCoro::Task<QByteArray> buildTextTicket(QStringList lines, PrinterPaperSize paperSize);

    static QCoro::Task<void> connectAndWrite(QByteArray bytes, PrinterConfig config);
    static QCoro::Task<bool> ensureBluetoothPermission();
    // The paired device's MAC as the platform spells it; StateError naming the paired ones.
    static QCoro::Task<QString> findPairedPrinterMac(QString configuredMac);
    static QString normalizeMac(const QString &mac);

    using Wait = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;
    // Tests watch or skip the Bluetooth pauses; an empty function restores real waiting.
    static void setWaitForTesting(Wait wait);

private:
    static QCoro::Task<void> writeOverBluetooth(QByteArray bytes, PrinterConfig config);
    static QCoro::Task<void> bluetoothSequence(QByteArray bytes, PrinterConfig config);
};
