#pragma once

#include "platform/app_export.h"

#include <QSize>
#include <QString>
#include <QWidget>

class BarcodeScannerController;
class QLabel;
class QLineEdit;

// What a scanner page shows around its camera.
struct ClassicScannerViewSetup
{
    QString title;
    QString torchTip;
    QString switchTip;
    QString backName;
    // Shown in place of the picture when the system has no camera.
    QString noCameraText;
    QSize aimingFrame;
};

// The black camera page shared by both scanner pages: a bar with back, torch and camera
// switch, the picture with the aiming frame and the help panel over it, and a field where
// a keyboard scanner types (Enter submits).
class APP_EXPORT ClassicScannerView : public QWidget
{
    Q_OBJECT
public:
    ClassicScannerView(BarcodeScannerController *controller, ClassicScannerViewSetup setup, QWidget *parent = nullptr);

    void setHelp(const QString &text);
    QString help() const;
    QLineEdit *entry() const { return m_entry; }

Q_SIGNALS:
    void backRequested();
    void typed(QString text);

private:
    QLabel *m_help = nullptr;
    QLineEdit *m_entry = nullptr;
};
