#pragma once

#include "platform/app_export.h"

#include <QStringList>
#include <QWidget>

// The suggested values of a variable as a row of chips; a tap offers the chip's text.
class APP_EXPORT EntityTabChips : public QWidget
{
    Q_OBJECT
public:
    explicit EntityTabChips(QWidget *parent = nullptr);

    QStringList values() const { return m_values; }
    // Hidden while there is none.
    void setValues(QStringList values);
    void setBusy(bool busy);

Q_SIGNALS:
    void chosen(const QString &value);

private:
    QStringList m_values;
    bool m_busy = false;
};
