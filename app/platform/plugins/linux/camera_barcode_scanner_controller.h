#pragma once

#include "platform/plugins/barcode_scanner_controller.h"
#include "platform/plugins/linux/luminance_frame.h"
#include "platform/plugins/scanned_code.h"

#include <QList>
#include <QPointer>

class QCamera;
class QMediaCaptureSession;
class QThread;
class QVideoFrame;
class QVideoWidget;

// Qt Multimedia camera feeding zxing-cpp on a thread of its own. One frame is decoded at a
// time; frames that arrive meanwhile are dropped, so a slow decode never queues up work.
class CameraBarcodeScannerController : public BarcodeScannerController
{
    Q_OBJECT
public:
    explicit CameraBarcodeScannerController(QList<BarcodeFormat> formats);
    ~CameraBarcodeScannerController() override;

    bool hasCamera() const override;
    QWidget *createPreview(QWidget *parent) override;
    void start() override;
    void stop() override;
    void toggleTorch() override;
    void switchCamera() override;

    // The grey plane of a camera frame: the Y plane as it is for YUV formats, else a conversion.
    static LuminanceFrame luminance(const QVideoFrame &frame);

Q_SIGNALS:
    void decodeRequested(LuminanceFrame frame);

private:
    void frameArrived(const QVideoFrame &frame);
    void frameDecoded(const QList<ScannedCode> &codes);

    QCamera *m_camera = nullptr;
    QMediaCaptureSession *m_session = nullptr;
    QPointer<QVideoWidget> m_preview;
    QThread *m_thread = nullptr;
    int m_cameraIndex = 0;
    bool m_decoding = false;
    bool m_running = false;
};
