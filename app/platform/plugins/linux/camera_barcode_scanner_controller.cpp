// Built into its plug-in module only (see platform/plugins/modules).
#ifdef KIVO_PLUGIN_MODULE

#include "platform/plugins/linux/camera_barcode_scanner_controller.h"

#include "platform/plugins/linux/barcode_decode_worker.h"
#include "platform/plugins/linux/barcode_frame_decoder.h"

#include <QCamera>
#include <QCameraDevice>
#include <QImage>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QThread>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>
#include <QVideoWidget>

// The thread has no parent on purpose: as a child it would be destroyed with the controller,
// possibly in the middle of a decode.
CameraBarcodeScannerController::CameraBarcodeScannerController(QList<BarcodeFormat> formats)
    : m_session(new QMediaCaptureSession(this))
    , m_thread(new QThread)
{
    // Queued signals can carry these types between threads only once they are known to the
    // meta-object system.
    qRegisterMetaType<LuminanceFrame>();
    qRegisterMetaType<QList<ScannedCode>>();
    auto *worker = new BarcodeDecodeWorker(BarcodeFrameDecoder(std::move(formats)));
    // Possible only because the worker has no parent. From here on its slots run on the decoding
    // thread, and signals between it and the controller are queued.
    worker->moveToThread(m_thread);
    connect(this, &CameraBarcodeScannerController::decodeRequested, worker, &BarcodeDecodeWorker::decode);
    connect(worker, &BarcodeDecodeWorker::decoded, this, &CameraBarcodeScannerController::frameDecoded);
    // The thread and its worker end by themselves once a decode in progress is over, so
    // closing the page never waits for zxing on the UI thread.
    connect(m_thread, &QThread::finished, worker, &QObject::deleteLater);
    connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
    m_thread->setObjectName(QStringLiteral("barcode-decoder"));
    m_thread->start(QThread::LowPriority);

    const QList<QCameraDevice> cameras = QMediaDevices::videoInputs();
    if (!cameras.isEmpty()) {
        m_camera = new QCamera(cameras.constFirst(), this);
        m_session->setCamera(m_camera);
    }
}

CameraBarcodeScannerController::~CameraBarcodeScannerController()
{
    if (m_camera) {
        m_camera->stop();
    }
    // Returns at once. A decode in progress finishes first, and its result goes nowhere because
    // the connection ends with this object.
    m_thread->quit();
}

bool CameraBarcodeScannerController::hasCamera() const
{
    return m_camera != nullptr;
}

QWidget *CameraBarcodeScannerController::createPreview(QWidget *parent)
{
    if (!m_preview) {
        m_preview = new QVideoWidget(parent);
        m_preview->setAspectRatioMode(Qt::KeepAspectRatioByExpanding);
        m_session->setVideoOutput(m_preview);
        // Frames for decoding come from the preview's sink, so nothing is decoded until
        // createPreview() has been called, even after start().
        connect(m_preview->videoSink(), &QVideoSink::videoFrameChanged, this,
                &CameraBarcodeScannerController::frameArrived);
    }
    return m_preview;
}

void CameraBarcodeScannerController::start()
{
    m_running = true;
    if (m_camera) {
        m_camera->start();
    }
}

void CameraBarcodeScannerController::stop()
{
    m_running = false;
    if (m_camera) {
        m_camera->stop();
    }
}

void CameraBarcodeScannerController::toggleTorch()
{
    if (!m_camera || !m_camera->isTorchModeSupported(QCamera::TorchOn)) {
        return;
    }
    m_camera->setTorchMode(m_camera->torchMode() == QCamera::TorchOn ? QCamera::TorchOff : QCamera::TorchOn);
}

void CameraBarcodeScannerController::switchCamera()
{
    const QList<QCameraDevice> cameras = QMediaDevices::videoInputs();
    if (!m_camera || cameras.size() < 2) {
        return;
    }
    // Wraps around: with three cameras, index 2 is followed by (2 + 1) % 3 = 0. The list is read
    // anew at each call, so the modulo also brings an index back in range after cameras were
    // unplugged.
    m_cameraIndex = (m_cameraIndex + 1) % int(cameras.size());
    m_camera->setCameraDevice(cameras.at(m_cameraIndex));
    // A stopped scanner stays stopped after the switch; the new camera starts with the next
    // start().
    if (m_running) {
        m_camera->start();
    }
}

LuminanceFrame CameraBarcodeScannerController::luminance(const QVideoFrame &source)
{
    QVideoFrame frame = source;
    if (!frame.isValid()) {
        return {};
    }
    // These formats hold brightness as 8-bit samples in their first plane, so plane 0 is already
    // the grey picture and no colour conversion is needed.
    switch (frame.pixelFormat()) {
    case QVideoFrameFormat::Format_NV12:
    case QVideoFrameFormat::Format_NV21:
    case QVideoFrameFormat::Format_YUV420P:
    case QVideoFrameFormat::Format_YUV422P:
    case QVideoFrameFormat::Format_YV12:
    case QVideoFrameFormat::Format_IMC1:
    case QVideoFrameFormat::Format_IMC2:
    case QVideoFrameFormat::Format_IMC3:
    case QVideoFrameFormat::Format_IMC4:
    case QVideoFrameFormat::Format_Y8:
        if (frame.map(QVideoFrame::ReadOnly)) {
            LuminanceFrame out;
            out.width = frame.width();
            out.height = frame.height();
            out.stride = frame.bytesPerLine(0);
            // The copy has to be made before unmap(), after which the mapped bytes may no longer
            // be read.
            out.pixels = QByteArray(reinterpret_cast<const char *>(frame.bits(0)), frame.mappedBytes(0));
            frame.unmap();
            if (out.isValid()) {
                return out;
            }
        }
        break;
    default:
        break;
    }
    // Also reached when mapping fails or gives an invalid frame, not just for other pixel formats.
    return BarcodeFrameDecoder::luminance(frame.toImage());
}

void CameraBarcodeScannerController::frameArrived(const QVideoFrame &frame)
{
    // Frames arriving during a decode are dropped, not queued, so a slow decode cannot build up a
    // backlog of old pictures.
    if (!m_running || m_decoding) {
        return;
    }
    LuminanceFrame grey = luminance(frame);
    if (!grey.isValid()) {
        return;
    }
    // Set only once a valid frame is about to be sent: frameDecoded() is what clears it, so
    // setting it without a request would block all later frames.
    m_decoding = true;
    Q_EMIT decodeRequested(std::move(grey));
}

void CameraBarcodeScannerController::frameDecoded(const QList<ScannedCode> &codes)
{
    // Cleared even when nothing was found or scanning has stopped; otherwise no frame would be
    // taken after the next start().
    m_decoding = false;
    // A result that arrives after stop() is discarded, so the page gets no code once it has
    // stopped scanning.
    if (m_running && !codes.isEmpty()) {
        Q_EMIT detected(codes);
    }
}

#endif // KIVO_PLUGIN_MODULE
