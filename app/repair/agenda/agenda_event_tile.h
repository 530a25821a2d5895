#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QFrame>

// One appointment as a tile: a bar in its colour, its name and its hours. A tap opens it.
class APP_EXPORT AgendaEventTile : public QFrame
{
    Q_OBJECT
public:
    explicit AgendaEventTile(Row event, QWidget *parent = nullptr);

    const Row &event() const { return m_event; }

Q_SIGNALS:
    void clicked(const Row &event);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Row m_event;
};
