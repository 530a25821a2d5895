#pragma once

#include "core/texts/pos_text.h"

#include <QList>
#include <QObject>

class ClassicButton;
class ClassicCanvas;
class ClassicLabel;
class ClassicPaymentState;

// The payment column: heading, amount display, amount keypad, "Inserir/Fechar" and, once the
// cash handed over exceeds what is due, the change in large type.
class ClassicPaymentScreenAmount : public QObject
{
    Q_OBJECT
public:
    ClassicPaymentScreenAmount(ClassicCanvas *canvas, ClassicPaymentState *state, const PosText &texts);

    void refresh();

Q_SIGNALS:
    void finishPressed();

private:
    ClassicPaymentState *m_state;
    PosText m_texts;
    ClassicLabel *m_display = nullptr;
    ClassicLabel *m_changeCaption = nullptr;
    ClassicLabel *m_change = nullptr;
    QList<ClassicButton *> m_keys;
};
