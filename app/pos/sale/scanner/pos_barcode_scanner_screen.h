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

// Reads one product barcode with the camera or a keyboard scanner. Pushed on the Navigator;
// popped with the first non-blank code, trimmed (a QString), or none when the operator goes back.
class APP_EXPORT PosBarcodeScannerScreen : public QWidget
{
    Q_OBJECT
public:
    explicit PosBarcodeScannerScreen(QWidget *parent = nullptr);
    ~PosBarcodeScannerScreen() override;

    static QList<BarcodeFormat> formats();
    // The code this page accepts from one detection, if any.
    static std::optional<QString> acceptedCode(const QList<ScannedCode> &codes);
    // Pushes the page on the Navigator of `owner` and waits for it.
    static QCoro::Task<std::optional<QString>> read(QWidget *owner);

    ClassicScannerView *view() const { return m_view; }

private:
    void examine(const QList<ScannedCode> &codes);

    std::unique_ptr<BarcodeScannerController> m_controller;
    ClassicScannerView *m_view = nullptr;
    bool m_done = false;
};
