#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

// The symbologies the camera scanner can be asked to read.
enum class BarcodeFormat
{
    ean13,
    ean8,
    upcA,
    upcE,
    code39,
    code128,
    itf,
    codabar,
    qrCode
};

// One code seen in a frame (or typed by a keyboard scanner); a code may carry no text.
struct ScannedCode
{
    std::optional<QString> rawValue;

    bool operator==(const ScannedCode &other) const = default;
};

Q_DECLARE_METATYPE(ScannedCode)
Q_DECLARE_METATYPE(QList<ScannedCode>)
