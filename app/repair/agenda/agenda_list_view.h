#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QWidget>

class AgendaListModel;
class QLabel;
class QListView;

// Every loaded appointment as a tile, in reply order, or the empty text.
class APP_EXPORT AgendaListView : public QWidget
{
    Q_OBJECT
public:
    explicit AgendaListView(QWidget *parent = nullptr);

    void show(const Rows &events);
    QListView *list() const { return m_list; }
    AgendaListModel *model() const { return m_model; }

Q_SIGNALS:
    void eventClicked(const Row &event);

private:
    AgendaListModel *m_model;
    QListView *m_list;
    QLabel *m_empty;
};
