#pragma once

#include "platform/app_export.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class DocumentFormDialogState;
class DocumentTopTabs;
class QAbstractButton;
class QLabel;
class QPushButton;

// The action bar of an existing document: the top tabs and the buttons, "VOLTAR" and
// "GRAVAR" first. From 1100 pixels one row holds the tabs (all free width), a 12-pixel gap
// and the buttons 8 apart; narrower, the tabs sit above a right-aligned run of buttons that
// wraps, 8 apart both ways.
class APP_EXPORT DocumentActionBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int wideFrom = 1100;

    explicit DocumentActionBar(DocumentFormDialogState *state, QWidget *parent = nullptr);

    DocumentTopTabs *tabs() const { return m_tabs; }
    QPushButton *backButton() const { return m_back; }
    QPushButton *saveButton() const { return m_save; }
    QLabel *statusLabel() const { return m_status; }
    // Puts `button` after the ones already there.
    void addButton(QAbstractButton *button);
    // True while the tabs and the buttons share one row.
    bool isOneRow() const { return m_oneRow; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange(bool oneRow);
    void refresh();

    QPointer<DocumentFormDialogState> m_state;
    DocumentTopTabs *m_tabs = nullptr;
    QWidget *m_run = nullptr;
    QList<QAbstractButton *> m_buttons;
    QPushButton *m_back = nullptr;
    QPushButton *m_save = nullptr;
    QLabel *m_status = nullptr;
    bool m_oneRow = false;
    bool m_arranged = false;
};
