#pragma once

#include "platform/app_export.h"

#include <QCoroTask>
#include <QDialog>
#include <QString>

#include <optional>

class QLineEdit;
class QPushButton;

// Asks why a document is cancelled: at most 50 characters, at least 5 once trimmed (the back
// end's own limits). "Voltar", Esc or a click outside gives no reason, after asking when a
// reason was typed; "Confirmar anulação" with a shorter reason says so beside the field.
class APP_EXPORT DocumentCancelDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int maximumReason = 50;
    static constexpr int minimumReason = 5;

    explicit DocumentCancelDialog(QWidget *parent = nullptr);

    QLineEdit *reasonInput() const { return m_reason; }
    // The trimmed reason once it was confirmed.
    std::optional<QString> confirmedReason() const { return m_confirmed; }

    // Shows the dialog over `context` and waits for the reason.
    static QCoro::Task<std::optional<QString>> ask(QWidget *context);

private:
    void confirm();

    QLineEdit *m_reason = nullptr;
    QPushButton *m_back = nullptr;
    QPushButton *m_confirm = nullptr;
    std::optional<QString> m_confirmed;
};
