#pragma once

#include "models/service/kanban_card.h"
#include "platform/app_export.h"

#include <QDialog>

// Stands in for the card dialog: names the card and closes. The board reads itself again
// when it closes.
class APP_EXPORT KanbanCardPlaceholder : public QDialog
{
    Q_OBJECT
public:
    explicit KanbanCardPlaceholder(const KanbanCard &card, QWidget *parent = nullptr);

    const QString &cardId() const { return m_cardId; }

private:
    QString m_cardId;
};
