#pragma once

#include <QRect>
#include <QRgb>
#include <QString>

#include <functional>
#include <optional>

class ClassicButton;
class ClassicCanvas;
class ClassicLabel;
class QLineEdit;
class QWidget;

// The payment page's shared look: texts in one grey-blue "Arial", white rounded fields and
// sprite buttons, each placed at its rectangle on the 970 x 600 canvas.
namespace ClassicPaymentLook {

inline constexpr QRgb textColour = 0xFF3C5566;

// Puts `child` at `rect` of the canvas (again when it moves), with a design font size.
void place(ClassicCanvas *canvas, QWidget *child, const QRect &rect, std::optional<double> fontSize = std::nullopt,
           bool bold = false);
ClassicLabel *label(ClassicCanvas *canvas, const QString &text, const QRect &rect, double size = 12, bool bold = false,
                    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
// A thin grey line.
QWidget *rule(ClassicCanvas *canvas, const QRect &rect);
// The white, filled, rounded one-line field of the page.
QLineEdit *field(ClassicCanvas *canvas, const QString &objectName, const QRect &rect, double size = 14);
ClassicButton *button(ClassicCanvas *canvas, const QString &objectName, const QString &label, const QString &sprite,
                      const QRect &rect, double fontSize, std::function<void()> action);
// Sets `text` unless the field already shows it (keeps the cursor while typing).
void syncText(QLineEdit *field, const QString &text);

inline const QString greySprite = QStringLiteral("pos_botoes_cinza_peq.png");
inline const QString blueSprite = QStringLiteral("pos_botoes_azul_peq.png");

} // namespace ClassicPaymentLook
