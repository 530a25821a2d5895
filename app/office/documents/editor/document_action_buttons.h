#pragma once

#include "platform/app_export.h"

#include <QObject>
#include <QPointer>

class DocumentActionBar;
class DocumentFormDialogState;
class QPushButton;
class QWidget;

// The action bar's buttons after "GRAVAR": the delete (when the host can delete; an open
// document only), "ANULAR" (not on a cancelled one), "FINALIZAR" and "A4" (a closed or
// cancelled document). It also gives the editor's actions their
// screen: the cancellation dialog and the A4 preview over `editor`.
class APP_EXPORT DocumentActionButtons : public QObject
{
    Q_OBJECT
public:
    DocumentActionButtons(DocumentFormDialogState *state, DocumentActionBar *bar, QWidget *editor);

    QPushButton *deleteButton() const { return m_delete; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *closeButton() const { return m_close; }
    QPushButton *printButton() const { return m_print; }

private:
    void refresh();
    void printA4();

    QPointer<DocumentFormDialogState> m_state;
    QPushButton *m_delete = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_close = nullptr;
    QPushButton *m_print = nullptr;
    // An A4 print started here runs; it does not take busy, so it keeps its own button off.
    bool m_printing = false;
};
