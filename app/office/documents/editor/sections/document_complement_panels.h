#pragma once

#include "platform/app_export.h"

#include <QPointer>
#include <QWidget>

class DocumentFormDialogState;
class DocumentFormInputs;

// The panel of the selected complementary tab on the editor's card. Switching tabs builds
// the new panel over the same state, so field texts and running loads stay as they were.
// A key without a panel of its own gets an empty slot ("complementSlot_<key>").
class APP_EXPORT DocumentComplementPanels : public QWidget
{
    Q_OBJECT
public:
    DocumentComplementPanels(DocumentFormDialogState *state, DocumentFormInputs *inputs, QWidget *parent = nullptr);

    // The panel shown now (inside its card); none for a key without a panel.
    QWidget *panel() const { return m_panel; }
    int shownKey() const { return m_shownKey; }

private:
    void showSelected();
    QWidget *build(int key);

    QPointer<DocumentFormDialogState> m_state;
    QPointer<DocumentFormInputs> m_inputs;
    QPointer<QWidget> m_panel;
    int m_shownKey = -1;
};
