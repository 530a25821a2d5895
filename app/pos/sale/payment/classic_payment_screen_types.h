#pragma once

#include "core/texts/pos_text.h"

#include <QList>
#include <QObject>
#include <QString>

class ClassicButton;
class ClassicCanvas;
class ClassicPaymentState;

// The document-type row and the payment row at the top right of the payment page.
class ClassicPaymentScreenTypes : public QObject
{
    Q_OBJECT
public:
    ClassicPaymentScreenTypes(ClassicCanvas *canvas, const ClassicPaymentState *state, const PosText &texts);

    // Shows which type and method are selected.
    void refresh();

Q_SIGNALS:
    void documentTypeChosen(const QString &code);
    void paymentChosen(const QString &code);

private:
    struct Choice
    {
        ClassicButton *button = nullptr;
        QString code;
        bool isMethod = false;
    };

    const ClassicPaymentState *m_state;
    QList<Choice> m_choices;
};
