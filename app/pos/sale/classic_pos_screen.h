#pragma once

#include "platform/app_export.h"
#include "pos/controls/classic/classic_field.h"
#include "pos/sale/classic_pos_screen_inputs.h"

#include <QDateTime>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <optional>

class ClassicBrandHeader;
class ClassicCanvas;
class ClassicKeypad;
class ClassicLabel;
class ClassicPosScreenFields;
class ClassicPosScreenGrids;
class ClassicPosScreenKeys;
class ClassicPosScreenTicketPanel;
class ClassicTextButton;
class PosText;
class QLineEdit;

// The classic sale screen: one long-lived, skinned page that shows what its owner gives it
// and hands every command back through the callbacks, never waiting for them. It keeps only
// its presentation state: the keypad, the typed position, pages, highlights, hint and clock.
class APP_EXPORT ClassicPosScreen : public QWidget
{
    Q_OBJECT
public:
    static constexpr int clockMs = 1000;

    explicit ClassicPosScreen(QWidget *parent = nullptr);
    ~ClassicPosScreen() override;

    // Updates the widgets in place; a new positionText empties the fields and the line highlight.
    void setInputs(ClassicPosScreenInputs inputs, const PosText &text);
    const ClassicPosScreenInputs &inputs() const { return m_inputs; }

    ClassicKeypad *keypad() const { return m_keypad; }
    ClassicCanvas *canvas() const { return m_canvas; }
    ClassicPosScreenGrids *grids() const { return m_grids; }
    ClassicPosScreenTicketPanel *ticketPanel() const { return m_ticketPanel; }
    QString position() const { return m_position; }
    std::optional<QString> selectedLine() const { return m_selectedLine; }
    std::optional<QString> hint() const;
    QDateTime now() const { return m_now; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    ClassicLabel *addLabel(const QString &name, QRectF rect, double size, bool bold, Qt::Alignment alignment);
    void applyTexts(const PosText &text);
    void refresh();
    void tick();
    void showClockTexts();
    void setPositionText(const QString &text, bool notify = false);
    bool typingCommand() const;
    bool pressCommandKey(const QString &key);
    void pressKey(const QString &key);
    void action(const QString &key);
    void selectLine(const QString &reference);

    ClassicCanvas *m_canvas;
    ClassicKeypad *m_keypad;
    ClassicPosScreenInputs m_inputs;
    bool m_hasInputs = false;
    QString m_positionLabel;
    QString m_waitingCaption;

    ClassicBrandHeader *m_brand;
    ClassicLabel *m_operator;
    ClassicLabel *m_clockLabel;
    ClassicLabel *m_accessLabel;
    ClassicLabel *m_positionCaption;
    ClassicTextButton *m_choosePosition;
    QLineEdit *m_positionInput;
    ClassicTextButton *m_customerBox;
    ClassicLabel *m_customerName;
    ClassicLabel *m_waitTime;
    ClassicLabel *m_statusLine;
    ClassicPosScreenFields *m_fields;
    ClassicPosScreenKeys *m_keys;
    ClassicPosScreenGrids *m_grids;
    ClassicPosScreenTicketPanel *m_ticketPanel;

    QString m_position;
    std::optional<QString> m_selectedLine;
    QDateTime m_now;
    QTimer m_clock;
};
