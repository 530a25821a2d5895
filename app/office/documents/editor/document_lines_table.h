#pragma once

#include "platform/app_export.h"

#include <QPointer>
#include <QWidget>

class DocumentFormDialogState;
class DocumentLineButtonsDelegate;
class DocumentLinesModel;
class QLabel;
class QTableView;

// The document's lines as a table: ten columns over at least 1100 pixels (scrolling sideways
// when the editor is narrower), a pencil and a bin on each row, "Nenhuma linha criada." when
// there are none. Shows the state's lines as they change; clicks are reported by row.
class APP_EXPORT DocumentLinesTable : public QWidget
{
    Q_OBJECT
public:
    static constexpr int minimumTableWidth = 1100;

    explicit DocumentLinesTable(DocumentFormDialogState *state, QWidget *parent = nullptr);

    QTableView *view() const { return m_view; }
    DocumentLinesModel *model() const { return m_model; }
    QLabel *emptyText() const { return m_empty; }
    DocumentLineButtonsDelegate *buttons() const { return m_buttons; }
    // The width the columns take together.
    int tableWidth() const;

Q_SIGNALS:
    void editRequested(int row);
    void deleteRequested(int row);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showLines();
    void fitColumns();
    void fitHeight();

    QPointer<DocumentFormDialogState> m_state;
    DocumentLinesModel *m_model = nullptr;
    DocumentLineButtonsDelegate *m_buttons = nullptr;
    QTableView *m_view = nullptr;
    QLabel *m_empty = nullptr;
};
