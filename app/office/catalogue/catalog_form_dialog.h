#pragma once

#include "office/catalogue/catalog_item_draft.h"
#include "office/shell/workspace_extensions.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QWidget>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTabBar;
class CatalogFormTab;
class CatalogPanel;
class UnsavedEditsGuard;

// The catalogue item editor, shown inline by the workspace: the item's fields on "Ficha",
// "Complemento" and "Comissões", the article panels on the other tabs, and "VOLTAR", "GUARDAR"
// and "IA". It reads its value lists and saves through the workspace's callbacks (lookup,
// execute, save, close, openAi) and never holds the back-end client itself.
class APP_EXPORT CatalogFormDialog : public QWidget
{
    Q_OBJECT
public:
    CatalogFormDialog(Row row, bool isNew, WorkspaceEditorCallbacks callbacks, QWidget *parent = nullptr);

    // The editor is Portuguese as a whole, as the office screens around it; its tabs speak it
    // too, whatever language the session chose.
    static inline const QString language = QStringLiteral("pt");

    const CatalogItemDraft &draft() const { return m_draft; }
    bool isNew() const { return m_isNew; }
    bool isSaving() const { return m_saving; }
    // The tab shown now, by its index (0 "Ficha" ... 8 "C/C").
    int selectedTab() const;
    // The indexes of the tabs in the bar, in bar order.
    QList<int> tabsInBar() const;
    void selectTab(int index);
    // The value lists once all fourteen requests have ended; empty before.
    const QList<QList<LookupValue>> &lists() const { return m_lists; }
    // The fields of tab 0, 1 or 6; none until that tab was first shown.
    CatalogFormTab *fieldTab(int index) const { return m_fieldTabs.value(index); }
    CatalogPanel *panel(int index) const { return m_panels.value(index); }

    // Saves from "GUARDAR": the code and the description are required whatever tab is shown.
    QCoro::Task<void> save();

protected:
    void resizeEvent(QResizeEvent *event) override;

Q_SIGNALS:
    // The fourteen value-list requests have ended and their lists are shown.
    void listsLoaded();
    // A save ended, well or not.
    void saveEnded();

private:
    QCoro::Task<void> loadLookups();
    void fillTabBar();
    CatalogFormTab *ensureFieldTab(int index);
    void fitTabs();
    void showTab(int index);
    void setSaving(bool saving);
    void editText(const QString &name, const QString &text);
    void toggleFlag(const QString &name, bool on);

    CatalogItemDraft m_draft;
    CatalogItemDraft m_opened; // as it was read: what leaving would not lose
    bool m_isNew = false;
    bool m_saving = false;
    int m_tabWidth = 0;
    WorkspaceEditorCallbacks m_callbacks;
    QList<QList<LookupValue>> m_lists;

    QTabBar *m_tabBar = nullptr;
    QStackedWidget *m_stack = nullptr;
    QHash<int, QScrollArea *> m_scrolls;
    QHash<int, CatalogFormTab *> m_fieldTabs;
    QHash<int, CatalogPanel *> m_panels;
    QPushButton *m_back = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_ai = nullptr;
    QLabel *m_failure = nullptr;
    UnsavedEditsGuard *m_guard = nullptr;
};
