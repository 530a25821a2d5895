#pragma once

#include "core/texts/pos_text.h"

#include <QObject>

class QComboBox;
class ClassicCanvas;
class ClassicLabel;
class QLineEdit;
class ClassicPaymentState;

// The document details under the customer block: the series, offered as a list once the
// back end named the series of the document type, typed otherwise.
class ClassicPaymentScreenDetails : public QObject
{
    Q_OBJECT
public:
    ClassicPaymentScreenDetails(ClassicCanvas *canvas, ClassicPaymentState *state, const PosText &texts);

    // Moves the block by the customer block's offset and shows the series.
    void refresh(int offset);

private:
    ClassicCanvas *m_canvas;
    ClassicPaymentState *m_state;
    ClassicLabel *m_heading = nullptr;
    ClassicLabel *m_seriesCaption = nullptr;
    QComboBox *m_seriesList = nullptr;
    QLineEdit *m_seriesField = nullptr;
    bool m_filling = false;
};
