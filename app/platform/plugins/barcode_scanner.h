#pragma once

#include "platform/plugins/plugin.h"

#include <QCoroTask>

#include <optional>

class QWidget;

// Reads one barcode or QR code with the camera.
class APP_EXPORT BarcodeScanner : public Plugin
{
public:
    QString pluginName() const override { return QStringLiteral("barcode_scanner"); }
    // The text read, or nullopt when the user cancels.
    virtual QCoro::Task<std::optional<QString>> scan(QWidget *parent) = 0;
};
