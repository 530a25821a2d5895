#pragma once

#include "platform/app_export.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class KanbanCardDialogState;
class QBoxLayout;
class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The card's "Data" tab: one row per field by its type, the "Wait" box and the tab's own
// "CANCELAR" and "GRAVAR". The inputs are built again only when a read brings new fields;
// otherwise a sync sets what is enabled, locked and shown.
class APP_EXPORT KanbanDataTab : public QWidget
{
    Q_OBJECT
public:
    KanbanDataTab(KanbanCardDialogState *state, QWidget *parent = nullptr);

    void sync();

Q_SIGNALS:
    void cancelRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct FieldRow
    {
        QString id;
        QString type;
        QBoxLayout *layout = nullptr;
        QLabel *caption = nullptr;
        QWidget *input = nullptr;
        QWidget *button = nullptr; // the calendar button of a date
        QLabel *error = nullptr;
        QCheckBox *hold = nullptr; // beside a progress slider
        QLabel *percent = nullptr;
    };

    void rebuild();
    FieldRow addRow(int index);
    QCheckBox *addHoldBox(QWidget *parent, const QString &text);
    void placeCaptions();
    void setInputText(FieldRow &row, const QString &text);

    KanbanCardDialogState *m_state;
    QVBoxLayout *m_rows;
    QList<FieldRow> m_fieldRows;
    QCheckBox *m_wait = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_cancel = nullptr;
    QLabel *m_empty = nullptr;
    QWidget *m_content = nullptr;
    int m_builtGeneration = -1;
    bool m_wide = true;
};
