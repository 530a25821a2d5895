#pragma once

#include "controls/lookup_value.h"
#include "entities/office/entity_form_record.h"
#include "entities/office/entity_tab_writes.h"
#include "office/shell/workspace_extensions.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

#include <optional>

class EntityContactMethods;
class EntityFileActions;
class EntityFormFicha;
class EntityMapPanel;
class EntityFormTabPanel;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTabBar;
class BusySpinner;
class UnsavedEditsGuard;

// The office editor of one customer or supplier, shown by the workspace in place of its
// entity list: the record tab "Ficha", the sub-record tabs and the save. Every read and write
// goes through the workspace's callbacks.
class APP_EXPORT EntityFormDialog : public QWidget
{
    Q_OBJECT
public:
    EntityFormDialog(Row row, bool isNew, WorkspaceEditorCallbacks callbacks, QWidget *parent = nullptr);
    ~EntityFormDialog() override;

    EntityFormFicha *ficha() const { return m_ficha; }
    EntityFormTabPanel *tabPanel() const { return m_tabPanel; }
    QTabBar *tabBar() const { return m_tabBar; }
    int selectedTab() const { return m_selectedTab; }
    bool isSaving() const { return m_saving; }
    UnsavedEditsGuard *guard() const { return m_guard; }
    bool lookupsLoading() const { return m_lookupsLoading; }
    bool tabLoading() const { return m_tabLoading; }
    std::optional<QString> tabError() const { return m_tabError; }
    // The rows last read for `tab`; none when it has not been read.
    std::optional<Rows> tabRows(int tab) const;
    // The code every sub-record request carries.
    QString entityCode() const;
    // The record is a supplier: what the clerk is told names it so.
    bool isSupplier() const;

    void selectTab(int index);
    QCoro::Task<void> loadLookups();
    QCoro::Task<void> loadStates();
    QCoro::Task<void> loadCities();
    QCoro::Task<void> save();
    QCoro::Task<void> loadTab(int tab);
    // The states and cities the address row dialog offers; a failure gives none.
    QCoro::Task<QList<LookupValue>> addressStates(QString country);
    QCoro::Task<QList<LookupValue>> addressCities(QString country, QString state);

    // Writes a row of tab 1 to 8: operation "Criar", "Alterar" or "Eliminar". Tabs 3 to 8
    // count it as done only with a reply row whose "Confirmado" is exactly "1".
    QCoro::Task<void> executeTab(int tab, QString operation, Row fields);
    // The same for one row dialog, whose create left unanswered is `pending`: pressed again,
    // it is that create or its correction, never a second row.
    QCoro::Task<void> writeTabRow(int tab, QString operation, Row fields, EntityTabWrites::Pending pending);
    // The models of `brand` for the brand-and-model dialog; a failed read fails.
    QCoro::Task<QList<LookupValue>> brandModels(QString brand);
    // The value lists of tab 1 to 8's row dialog, read one after another; the first failed
    // read fails.
    QCoro::Task<QHash<QString, QList<LookupValue>>> tabDialogLookups(int tab, Row fields, Row row);
    // The suggested values of `variable`, in reply order, blanks left out; a failed read fails.
    QCoro::Task<QStringList> variableValues(QString variable);

    // Opens the row dialog of tab 1 to 8 for `row` (empty: a new row) and, after a save or
    // delete went through, reads the tab again.
    QCoro::Task<void> openTabDialog(int tab, Row row);
    // The contact chosen on tab 1 and its contact methods.
    std::optional<Row> selectedContact() const;
    Rows contactMethods() const;
    bool contactMethodsLoading() const;
    // Chooses a contact of tab 1 and reads its contact methods.
    QCoro::Task<void> selectContact(Row contact);
    // Edits `method` (empty: creates one) of the chosen contact.
    QCoro::Task<void> openContactMethod(Row method);

    // The files tab: the file chooser, the upload of the chosen file and a file row's link.
    QCoro::Task<void> chooseEntityFile();
    QCoro::Task<void> uploadEntityFile();
    QCoro::Task<void> openEntityFile(Row file);
    EntityFileActions *fileActions() const { return m_files; }

    // The map tab, and its address from the record tab's texts as they stand.
    EntityMapPanel *mapPanel() const { return m_map; }
    QString entityMapAddress() const;

private:
    void refreshTab();
    void showTabError(const QString &text);
    void showSaveLabel();
    void setSaving(bool saving);
    QCoro::Task<Rows> readOrNothing(QString action, QString query);

    Row m_row;
    bool m_isNew = false;
    EntityFormRecord::EntityFichaDraft m_loaded; // the record tab as opened
    // The record tab as last sent in a write the outbox keeps (its answer lost): leaving with
    // it on screen loses nothing, the kept write goes out again.
    std::optional<EntityFormRecord::EntityFichaDraft> m_kept;
    UnsavedEditsGuard *m_guard = nullptr;
    WorkspaceEditorCallbacks m_callbacks;
    EntityFormFicha *m_ficha = nullptr;
    EntityFormTabPanel *m_tabPanel = nullptr;
    QTabBar *m_tabBar = nullptr;
    QStackedWidget *m_body = nullptr;
    QLabel *m_keptLine = nullptr;
    QPushButton *m_back = nullptr;
    QPushButton *m_save = nullptr;
    BusySpinner *m_saveBusy = nullptr;
    int m_selectedTab = 0;
    bool m_saving = false;
    bool m_lookupsLoading = false;
    bool m_tabLoading = false;
    std::optional<QString> m_tabError;
    QHash<int, Rows> m_tabRows;
    // Tabs whose row dialog met a refusal or no answer: read again when the dialog closes.
    QSet<int> m_unsettledTabs;
    EntityContactMethods *m_methods = nullptr;
    EntityFileActions *m_files = nullptr;
    EntityMapPanel *m_map = nullptr;
};
