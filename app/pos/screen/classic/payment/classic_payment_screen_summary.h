#pragma once

#include "pos/functions/i18n/pos_text.h"

#include <QObject>

class ClassicCanvas;
class ClassicLabel;
class QLabel;
class QVBoxLayout;
class QWidget;
class ClassicPaymentState;

// The left column: what is still to pay, and the summary of recorded parts and totals. A tap
// on a recorded part removes it.
class ClassicPaymentScreenSummary : public QObject
{
    Q_OBJECT
public:
    ClassicPaymentScreenSummary(ClassicCanvas *canvas, ClassicPaymentState *state, const PosText &texts);

    void refresh();

private:
    void build();
    void rebuildParts();
    QLabel *text(const QString &text, double size, bool bold) const;

    ClassicPaymentState *m_state;
    PosText m_texts;
    ClassicCanvas *m_canvas;
    ClassicLabel *m_remaining = nullptr;
    QWidget *m_column = nullptr;
    QLabel *m_total = nullptr;
    QLabel *m_discount = nullptr;
    QWidget *m_parts = nullptr;
    QVBoxLayout *m_partsLayout = nullptr;
};
