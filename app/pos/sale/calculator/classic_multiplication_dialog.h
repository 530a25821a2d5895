#pragma once

#include "platform/app_export.h"

#include <QCoroTask>
#include <QDialog>
#include <QString>

#include <optional>

class ClassicMultiplication;
class QLabel;

// The calculator of the "*" key. Closes (through the Navigator) with the quantity text on
// "Usar valor" (possibly empty), or with none on "Cancelar".
class APP_EXPORT ClassicMultiplicationDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ClassicMultiplicationDialog(const QString &seed, QWidget *parent = nullptr);

    ClassicMultiplication *calculator() const { return m_calculator; }

private:
    void refresh();
    void close(bool use);

    ClassicMultiplication *m_calculator = nullptr;
    QLabel *m_operand = nullptr;
    QLabel *m_display = nullptr;
};

// Shows the calculator over `owner`'s pages, seeded with `seedText`; the text to use, or nothing.
APP_EXPORT QCoro::Task<std::optional<QString>> showMultiplicationDialog(QWidget *owner, QString seedText);
