#pragma once

#include "platform/app_export.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <utility>

class DocumentFormDialogState;
class QPushButton;

// The strip of the complementary tabs of an existing document: eleven buttons in a fixed
// order flowing over rows 6 pixels apart. The selected one is filled; a press selects its
// key and nothing else. The buttons stay on while a write runs.
class APP_EXPORT DocumentComplementTabs : public QWidget
{
    Q_OBJECT
public:
    struct Tab
    {
        int key;
        const char *label;
    };
    // The keys and their buttons, in the order shown.
    static const QList<Tab> &tabs();
    static bool isComplementKey(int key);

    explicit DocumentComplementTabs(DocumentFormDialogState *state, QWidget *parent = nullptr);

    QPushButton *button(int key) const;
    QList<QPushButton *> buttons() const;

private:
    void refresh();

    QPointer<DocumentFormDialogState> m_state;
    QList<std::pair<int, QPushButton *>> m_buttons;
};
