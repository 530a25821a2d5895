#pragma once

#include "core/texts/pos_text.h"

#include <QList>
#include <QObject>

class ClassicButton;
class ClassicCanvas;
class ClassicLabel;
class QAbstractButton;
class QComboBox;
class QLineEdit;
class QWidget;
class ClassicPaymentState;

// Below the document details: seller, warehouse, the notes box and the discount block.
// The seller and warehouse are shown only; the request does not carry them.
class ClassicPaymentScreenExtras : public QObject
{
    Q_OBJECT
public:
    ClassicPaymentScreenExtras(ClassicCanvas *canvas, ClassicPaymentState *state, const PosText &texts);

    // The part of a seller value before the first "@".
    static QString sellerShown(const QString &value);
    void refresh(int offset);

Q_SIGNALS:
    void notesPressed();
    void discountPressed();

private:
    void fillSellers();
    void fillWarehouses();

    ClassicCanvas *m_canvas;
    ClassicPaymentState *m_state;
    ClassicLabel *m_sellerCaption = nullptr;
    QComboBox *m_sellers = nullptr;
    ClassicLabel *m_sellerText = nullptr;
    ClassicLabel *m_warehouseCaption = nullptr;
    QComboBox *m_warehouses = nullptr;
    ClassicLabel *m_notesCaption = nullptr;
    QAbstractButton *m_notes = nullptr;
    ClassicLabel *m_discountCaption = nullptr;
    ClassicLabel *m_percentSign = nullptr;
    ClassicLabel *m_euroSign = nullptr;
    QLineEdit *m_percent = nullptr;
    QLineEdit *m_value = nullptr;
    ClassicButton *m_execute = nullptr;
    bool m_filling = false;
};
