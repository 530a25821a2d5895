#pragma once

#include "core/texts/pos_text.h"
#include "platform/app_export.h"
#include "pos/models/linha_pos.h"
#include "pos/models/pos_partial_close_line.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QWidget>

class QLabel;
class QListView;
class QPushButton;
class PosPartialCloseLineModel;

Q_DECLARE_METATYPE(QList<PosPartialCloseLine>)

// Chooses lines and quantities of a ticket for a partial close. Pushed on the Navigator; popped
// with the chosen lines (a QList<PosPartialCloseLine>) or, when the operator goes back, none.
class APP_EXPORT PosPartialCloseScreen : public QWidget
{
    Q_OBJECT
public:
    PosPartialCloseScreen(QString position, QList<LinhaPos> lines, QWidget *parent = nullptr);

    PosPartialCloseLineModel *model() const { return m_model; }
    QListView *view() const { return m_view; }

    // Two decimals, a decimal comma and " €".
    static QString summaryMoney(qint64 cents);

private:
    void refresh();
    void finish();

    PosText m_texts;
    PosPartialCloseLineModel *m_model = nullptr;
    QListView *m_view = nullptr;
    QLabel *m_selected = nullptr;
    QLabel *m_remaining = nullptr;
    QLabel *m_lineCount = nullptr;
    QPushButton *m_continue = nullptr;
};
