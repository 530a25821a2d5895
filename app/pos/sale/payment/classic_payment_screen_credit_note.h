#pragma once

#include "core/texts/pos_text.h"

#include <QList>
#include <QObject>

class QComboBox;
class QLineEdit;
class ClassicCanvas;
class QWidget;
class ClassicPaymentState;

// The original document of a credit note: its type, series, number and the reason.
class ClassicPaymentScreenCreditNote : public QObject
{
    Q_OBJECT
public:
    ClassicPaymentScreenCreditNote(ClassicCanvas *canvas, ClassicPaymentState *state, const PosText &texts);

    // Shown only for credit notes.
    void refresh();

private:
    ClassicPaymentState *m_state;
    QList<QWidget *> m_widgets;
    QComboBox *m_type = nullptr;
    QLineEdit *m_series = nullptr;
    QLineEdit *m_number = nullptr;
    QLineEdit *m_reason = nullptr;
};
