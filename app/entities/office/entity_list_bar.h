#pragma once

#include "platform/app_export.h"

#include <QWidget>

class QAbstractButton;

// The row over the customer/supplier list: "Pesquisar", four chips of which "Tudo" always
// shows selected (they filter nothing), and "NOVO".
class APP_EXPORT EntityListBar : public QWidget
{
    Q_OBJECT
public:
    explicit EntityListBar(QWidget *parent = nullptr);

    QList<QAbstractButton *> chips() const { return m_chips; }

Q_SIGNALS:
    void newRequested();

private:
    QList<QAbstractButton *> m_chips;
};
