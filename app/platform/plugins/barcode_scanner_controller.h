#pragma once

#include "platform/app_export.h"
#include "platform/plugins/scanned_code.h"

#include <QList>
#include <QObject>

class QWidget;

// A camera reading codes for one page: the page owns it and shows its preview. Every
// detection is reported as it comes; the page decides which codes it accepts.
class APP_EXPORT BarcodeScannerController : public QObject
{
    Q_OBJECT
public:
    explicit BarcodeScannerController(QObject *parent = nullptr);
    ~BarcodeScannerController() override;

    // False when the system has no camera; the page then relies on typed entry alone.
    virtual bool hasCamera() const = 0;
    // The live picture, a child of `parent`; made once.
    virtual QWidget *createPreview(QWidget *parent) = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual void toggleTorch() = 0;
    // Moves to the next camera of the system, if there is more than one.
    virtual void switchCamera() = 0;

Q_SIGNALS:
    void detected(QList<ScannedCode> codes);
};
