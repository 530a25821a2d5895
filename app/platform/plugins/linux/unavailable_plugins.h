#pragma once

// Plug-ins whose system service this build does not provide yet: each operation fails with
// a clear PluginError instead of pretending to work.

#include "platform/plugins/bluetooth_printer.h"
#include "platform/plugins/printing.h"

class APP_EXPORT UnavailableBluetoothPrinter : public BluetoothPrinter
{
public:
    QCoro::Task<bool> isPermissionGranted() override;
    QCoro::Task<bool> isEnabled() override;
    QCoro::Task<QList<BluetoothDevice>> pairedDevices() override;
    QCoro::Task<bool> connectTo(QString address) override;
    QCoro::Task<bool> isConnected() override;
    QCoro::Task<bool> write(QByteArray bytes) override;
    QCoro::Task<bool> disconnect() override;
};

class APP_EXPORT UnavailablePrinting : public Printing
{
public:
    QCoro::Task<bool> printPdf(QByteArray pdf, QString jobName) override;
    QCoro::Task<std::optional<PdfShareOutcome>> sharePdf(QByteArray pdf, QString fileName, QString title) override;
};
