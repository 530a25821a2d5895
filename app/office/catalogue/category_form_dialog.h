#pragma once

#include "office/catalogue/category_draft.h"
#include "office/shell/workspace_extensions.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class JqValueList;
class UnsavedEditsGuard;

// The category editor, shown inline by the workspace: code, description, parent, order, the
// point-of-sale flag and "Activo", with "VOLTAR" and "GUARDAR". It reads the candidate parents
// and saves through the workspace's callbacks (lookup, save, close).
class APP_EXPORT CategoryFormDialog : public QWidget
{
    Q_OBJECT
public:
    CategoryFormDialog(Row row, bool isNew, WorkspaceEditorCallbacks callbacks, QWidget *parent = nullptr);

    const CategoryDraft &draft() const { return m_draft; }
    bool isSaving() const { return m_saving; }
    UnsavedEditsGuard *guard() const { return m_guard; }
    // The parents offered after "Sem pai"; empty until the list arrives.
    const QList<LookupValue> &parents() const { return m_parents; }

    QCoro::Task<void> save();

Q_SIGNALS:
    void parentsLoaded();
    void saveEnded();

private:
    QCoro::Task<void> loadParents();
    void fillParents();
    void setSaving(bool saving);

    CategoryDraft m_draft;
    CategoryDraft m_loaded; // as opened or last saved: what "unsaved" is measured against
    UnsavedEditsGuard *m_guard = nullptr;
    bool m_isNew = false;
    bool m_saving = false;
    WorkspaceEditorCallbacks m_callbacks;
    QList<LookupValue> m_parents;

    QLineEdit *m_code = nullptr;
    QLineEdit *m_description = nullptr;
    QLabel *m_codeRequired = nullptr;
    QLabel *m_descriptionRequired = nullptr;
    JqValueList *m_parent = nullptr;
    JqValueList *m_order = nullptr;
    JqValueList *m_pos = nullptr;
    QCheckBox *m_active = nullptr;
    QPushButton *m_back = nullptr;
    QPushButton *m_save = nullptr;
    QLabel *m_failure = nullptr;
};
