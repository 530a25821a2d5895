/*
 * Builds the whole page once, in the constructor. The torch and camera buttons drive the
 * controller directly, while back and typed text leave as signals, so the owner of the page
 * decides what a code means and when the page closes. Camera detections do not pass through this
 * widget; the owner takes them from the controller. Whether there is a camera is read during
 * construction and decides both the button states and what fills the middle. After that, only the
 * help text is meant to change.
 */
#include "pos/sale/scanner/classic_scanner_view.h"

#include "platform/plugins/barcode_scanner_controller.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPaintEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Draws the aiming frame; touches pass through to the picture.
class AimingOverlay : public QWidget
{
public:
    AimingOverlay(QSize frame, QWidget *parent)
        : QWidget(parent)
        , m_frame(frame)
    {
        // The overlay covers the whole picture cell, not just the frame, so without this it would
        // take every press there.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::white, 3));
        QRect area(QPoint(), m_frame);
        // Only the frame's size is fixed; it is centred again at each paint and so follows a
        // resize. In an 800 x 600 overlay a 280 x 150 frame starts at 260, 225.
        area.moveCenter(rect().center());
        painter.drawRoundedRect(area, 16, 16);
    }

private:
    QSize m_frame;
};

QPushButton *barButton(const QString &text, const QString &name, const QString &tip, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setFlat(true);
    button->setFixedSize(44, 40);
    // A keyboard scanner types into whatever has the focus, so pressing a bar button must not take
    // it from the entry field.
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(QStringLiteral("QPushButton { color: white; font-size: 20px; border: none; }"
                                         " QPushButton:disabled { color: #5b6068; }"));
    return button;
}
} // namespace

// The controller is borrowed and must not be null: its signals are wired and its camera is queried
// right here.
ClassicScannerView::ClassicScannerView(BarcodeScannerController *controller, ClassicScannerViewSetup setup,
                                       QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("scanner-view"));
    // A QWidget subclass needs this attribute to paint a style sheet background. The selector by
    // object name keeps the black from being applied to the child widgets.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#scanner-view { background: black; }"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(8, 4, 8, 4);
    auto *back = barButton(QStringLiteral("←"), QStringLiteral("scanner-back"), setup.backName, this);
    connect(back, &QPushButton::clicked, this, &ClassicScannerView::backRequested);
    bar->addWidget(back);
    auto *title = new QLabel(setup.title, this);
    title->setObjectName(QStringLiteral("scanner-title"));
    title->setStyleSheet(QStringLiteral("color: white; font-size: 20px; font-weight: bold;"));
    bar->addWidget(title, 1);
    auto *torch = barButton(QStringLiteral("⚡"), QStringLiteral("scanner-torch"), setup.torchTip, this);
    auto *switcher = barButton(QStringLiteral("⟳"), QStringLiteral("scanner-switch-camera"), setup.switchTip, this);
    connect(torch, &QPushButton::clicked, controller, &BarcodeScannerController::toggleTorch);
    connect(switcher, &QPushButton::clicked, controller, &BarcodeScannerController::switchCamera);
    torch->setEnabled(controller->hasCamera());
    switcher->setEnabled(controller->hasCamera());
    bar->addWidget(torch);
    bar->addWidget(switcher);
    layout->addLayout(bar);

    auto *camera = new QWidget(this);
    auto *stack = new QGridLayout(camera);
    stack->setContentsMargins(0, 0, 0, 0);
    if (controller->hasCamera()) {
        // Widgets in the same grid cell overlap, and later siblings lie on top. The order of
        // creation therefore matters: picture, then frame, then the help panel.
        stack->addWidget(controller->createPreview(camera), 0, 0);
        stack->addWidget(new AimingOverlay(setup.aimingFrame, camera), 0, 0);
    } else {
        auto *missing = new QLabel(setup.noCameraText, camera);
        missing->setObjectName(QStringLiteral("scanner-no-camera"));
        missing->setAlignment(Qt::AlignCenter);
        missing->setWordWrap(true);
        missing->setStyleSheet(QStringLiteral("color: #d0d4d8; font-size: 18px;"));
        stack->addWidget(missing, 0, 0);
    }
    m_help = new QLabel(camera);
    m_help->setObjectName(QStringLiteral("scanner-help"));
    m_help->setAlignment(Qt::AlignCenter);
    m_help->setWordWrap(true);
    m_help->setMinimumWidth(440);
    m_help->setMaximumWidth(560);
    m_help->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_help->setStyleSheet(QStringLiteral("QLabel { color: white; font-weight: bold; font-size: 15px;"
                                         " background: rgba(0, 0, 0, 170); border-radius: 12px; padding: 10px 16px; }"));
    stack->addWidget(m_help, 0, 0, Qt::AlignHCenter | Qt::AlignBottom);
    stack->setRowStretch(0, 1);
    layout->addWidget(camera, 1);

    m_entry = new QLineEdit(this);
    m_entry->setObjectName(QStringLiteral("scanner-typed-entry"));
    m_entry->setPlaceholderText(setup.noCameraText);
    m_entry->setStyleSheet(QStringLiteral("QLineEdit { background: #1d2024; color: white; border: 1px solid #3a3f45;"
                                          " border-radius: 8px; padding: 8px; font-size: 16px; }"));
    // The text is taken and the field cleared before the signal goes out, because the receiver may
    // close the page in response. Clearing also keeps the next scan from being appended to this
    // one. An empty entry is emitted too; the receiver has to ignore it.
    connect(m_entry, &QLineEdit::returnPressed, this, [this] {
        const QString text = m_entry->text();
        m_entry->clear();
        Q_EMIT typed(text);
    });
    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(16, 10, 16, 14);
    bottom->addWidget(m_entry);
    layout->addLayout(bottom);
    // Focus given to the page lands in the entry field, so a keyboard scanner works without a
    // click first.
    setFocusProxy(m_entry);
}

void ClassicScannerView::setHelp(const QString &text)
{
    m_help->setText(text);
}

QString ClassicScannerView::help() const
{
    return m_help->text();
}
