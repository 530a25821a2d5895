#pragma once

#include "platform/app_export.h"
#include "platform/ui/kivo_style.h"

#include <QWidget>

class QLabel;
class QLineEdit;

// The PIN input of the settings PIN dialogs: a label over a field that takes at most
// four digits, shows each as "●" and takes the focus when shown.
class APP_EXPORT PinField : public QWidget
{
    Q_OBJECT
public:
    // What the keyboard's action key does: move to the next field, or submit.
    enum class InputAction { next, done };

    PinField(const QString &label, InputAction action, QWidget *parent = nullptr);

    QString text() const;
    void clear();
    QLineEdit *lineEdit() const { return m_edit; }
    void setLabel(const QString &label);

    static constexpr int fieldHeight = KivoStyle::codeFieldHeight;

Q_SIGNALS:
    // The action key was pressed on a field whose action is `done`.
    void submitted();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void onReturnPressed();

    QLabel *m_label = nullptr;
    QLineEdit *m_edit = nullptr;
    InputAction m_action;
};
