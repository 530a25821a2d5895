#pragma once

#include "entities/pos/pos_entity_form_args.h"
#include "platform/app_export.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

#include <chrono>
#include <memory>

class EntityTaxIdService;
class PosEntityRecordPanel;
class PosEntityTabPanel;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTabBar;

// The point-of-sale customer editor, shown by the customer search page in place of its list:
// the record form on tab 0, the customer's sub-records on the other tabs, and the save.
class APP_EXPORT PosEntityFormDialog : public QWidget
{
    Q_OBJECT
public:
    // The tabs, in strip order.
    static const QList<int> &tabNumbers();

    explicit PosEntityFormDialog(PosEntityFormArgs args, QWidget *parent = nullptr);
    ~PosEntityFormDialog() override;

    PosEntityRecordPanel *recordPanel() const { return m_record; }
    PosEntityTabPanel *tabPanel() const { return m_tabs; }
    EntityTaxIdService &taxIdService() { return *m_taxIdService; }
    int selectedTab() const { return m_selectedTab; }
    bool isSaving() const { return m_saving; }
    bool lookupsLoading() const { return m_lookupsLoading; }
    bool checkingTaxId() const { return m_checkingTaxId; }
    QString taxIdError() const { return m_taxIdError; }

    // Shows a tab (another number than the six shows tab 0) and reads it the first time.
    void selectTab(int tab);
    QCoro::Task<void> save();
    QCoro::Task<void> checkTaxId();
    QCoro::Task<void> loadLookups();
    QCoro::Task<void> loadStates();
    QCoro::Task<void> loadCities();

    // The editor's word for a key, in the screen's language.
    QString label(const QString &key) const;

private:
    void countryChosen();
    void taxIdEdited();
    void splitPostalOverflow();
    void makeTaxIdCheckObsolete();

    PosEntityFormArgs m_args;
    PosEntityRecordPanel *m_record = nullptr;
    PosEntityTabPanel *m_tabs = nullptr;
    QTabBar *m_tabBar = nullptr;
    QStackedWidget *m_pages = nullptr;
    QPushButton *m_back = nullptr;
    QPushButton *m_save = nullptr;
    int m_selectedTab = 0;
    bool m_saving = false;
    bool m_lookupsLoading = false;
    bool m_splittingPostal = false;
    std::unique_ptr<EntityTaxIdService> m_taxIdService;
    bool m_checkingTaxId = false;
    int m_taxIdCheckSeq = 0;
    QString m_taxIdError;
};
