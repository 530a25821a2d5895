#pragma once

#include "platform/app_export.h"

#include <QPointer>
#include <QWidget>

class DocumentFormDialogState;
class QPushButton;

// The two top tabs of an existing document: "DOCUMENTOS" (key 0) and "DADOS COMPLEMENTARES"
// (key 2). The one whose key is the selected tab is drawn filled; they stay on while a
// write runs.
class APP_EXPORT DocumentTopTabs : public QWidget
{
    Q_OBJECT
public:
    static constexpr int mainKey = 0;
    static constexpr int complementKey = 2;

    explicit DocumentTopTabs(DocumentFormDialogState *state, QWidget *parent = nullptr);

    QPushButton *tab(int key) const;

private:
    QPushButton *addTab(const QString &label, int key);
    void refresh();

    QPointer<DocumentFormDialogState> m_state;
    QList<std::pair<int, QPushButton *>> m_tabs;
};
