#pragma once

#include "platform/app_export.h"
#include "pos/controls/classic/classic_brand.h"

#include <QWidget>

// The brand strip at the top of the classic screens. Decoration only: hidden from
// assistive technology.
class APP_EXPORT ClassicBrandHeader : public QWidget
{
    Q_OBJECT
public:
    static constexpr double badgeSide = 42.0;
    static constexpr double logoSide = 48.0;
    static constexpr QRgb corvalisBlue = 0xFF1976A3;

    explicit ClassicBrandHeader(QWidget *parent = nullptr);

    void setBrand(ClassicBrand brand);
    ClassicBrand brand() const { return m_brand; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ClassicBrand m_brand = ClassicBrand::tolvane;
};
