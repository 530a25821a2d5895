#pragma once

#include "platform/app_export.h"
#include "platform/plugins/scanned_code.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class BarcodeScannerController;
class ClassicScannerView;

// Reads an order-card code of 1 to 6 digits with the camera or a keyboard scanner. Pushed on
// the Navigator; popped with the code as read (leading zeros kept), or none on back.
class APP_EXPORT ClassicCommandScannerScreen : public QWidget
{
    Q_OBJECT
public:
    explicit ClassicCommandScannerScreen(QWidget *parent = nullptr);
    ~ClassicCommandScannerScreen() override;

    static QList<BarcodeFormat> formats();
    static QCoro::Task<std::optional<QString>> read(QWidget *owner);

    ClassicScannerView *view() const { return m_view; }
    std::optional<QString> lastRejected() const { return m_lastRejected; }

private:
    void examine(const QList<ScannedCode> &codes);
    void showHelp();

    std::unique_ptr<BarcodeScannerController> m_controller;
    ClassicScannerView *m_view = nullptr;
    bool m_done = false;
    std::optional<QString> m_lastRejected;
};
