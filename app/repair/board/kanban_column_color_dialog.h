#pragma once

#include "platform/app_export.h"
#include "repair/records/kanban_board.h"

#include <QCoroTask>
#include <QDialog>
#include <QStringList>

#include <optional>

class QLabel;
class QLineEdit;

// Picks a column's colour: 13 swatches and a "#RRGGBB" text. "Gravar" checks the text and
// pops the route with it in capitals; "Cancelar", Esc and a click beside it give none.
class APP_EXPORT KanbanColumnColorDialog : public QDialog
{
    Q_OBJECT
public:
    explicit KanbanColumnColorDialog(const KanbanBoard &board, QWidget *parent = nullptr);

    // The swatches, in the order shown.
    static const QStringList &swatches();
    // "#" and six hexadecimal digits, either case.
    static bool isColorText(const QString &text);
    // Shows the dialog over `host` and waits for it; none when closed without a colour.
    static QCoro::Task<std::optional<QString>> ask(QWidget *host, KanbanBoard board);

    QString colorText() const;

private:
    void save();

    QLineEdit *m_text;
    QLabel *m_error;
};
