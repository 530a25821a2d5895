#pragma once

#include "core/texts/pos_text.h"

#include <QObject>

class ClassicCanvas;
class ClassicLabel;
class QLineEdit;
class ClassicPaymentState;

// The customer block: tax id, name and e-mail as fields while there is no customer, as
// plain text once one is known.
class ClassicPaymentScreenCustomer : public QObject
{
    Q_OBJECT
public:
    ClassicPaymentScreenCustomer(ClassicCanvas *canvas, ClassicPaymentState *state, const PosText &texts);

    // The offset of the blocks below: 60 without a customer, 29 with one that has an
    // e-mail, 0 with one without.
    static int offsetFor(const ClassicPaymentState &state);
    void refresh();

Q_SIGNALS:
    // The tax id was submitted or left: check it.
    void taxIdCheckWanted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ClassicCanvas *m_canvas;
    ClassicPaymentState *m_state;
    ClassicLabel *m_nameCaption = nullptr;
    ClassicLabel *m_emailCaption = nullptr;
    QLineEdit *m_taxId = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_email = nullptr;
    ClassicLabel *m_taxIdText = nullptr;
    ClassicLabel *m_nameText = nullptr;
    ClassicLabel *m_emailText = nullptr;
};
