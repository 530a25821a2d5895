#pragma once

#include "platform/app_export.h"

#include <QPointer>
#include <QWidget>

class DocumentFormDialogState;
class DocumentLineButtonsDelegate;
class DocumentLinesModel;
class QLabel;
class QTableView;

// The document's lines as a table: ten columns fitted to the editor's width, a pencil and a bin
// on each row, "Nenhuma linha criada." when there are none. Shows the state's lines as they change; clicks are reported by row.
class APP_EXPORT DocumentLinesTable : public QWidget
{
    Q_OBJECT
public:
    // The least widths of the two text columns; below them the table scrolls sideways.
    static constexpr int minimumReferenceWidth = 80;
    static constexpr int minimumDescriptionWidth = 140;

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
