#pragma once

#include "entities/office/entity_tab_picker.h"
#include "platform/app_export.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>

class QWidget;

// The row dialog's two search-and-pick fields ("Relacionado" and "Referencia"): builds them,
// opens a search after the typing pause or on the button, and hands the picked row's code and
// name back. Which fields those texts land in is the dialog's business.
class APP_EXPORT JqEntityTabPickers : public QObject
{
    Q_OBJECT
public:
    // `ready` says whether a search may open by itself now (the dialog is open and idle).
    JqEntityTabPickers(std::function<bool()> ready, QWidget *parent);

    EntityTabPicker *related() const { return m_related; }
    EntityTabPicker *reference() const { return m_reference; }
    // Builds the picker of `field` ("Relacionado" or "Referencia") showing `named`.
    EntityTabPicker *build(const QString &field, EntityTabPicker::Search search, const QString &named, QWidget *parent);

    QCoro::Task<void> pickRelated();
    QCoro::Task<void> pickReference();
    void setBusy(bool busy, bool referenceLocked);
    // Stops the pauses; no search opens by itself afterwards.
    void cancel();

Q_SIGNALS:
    // The operator typed in the picker of `field`: the code picked before is stale.
    void edited(const QString &field);
    // A row was picked for `field`: its code and its name.
    void picked(const QString &field, const QString &code, const QString &name);

private:
    void wire(EntityTabPicker *picker, const QString &field);
    QCoro::Task<void> pick(EntityTabPicker *picker, QString field);

    std::function<bool()> m_ready;
    EntityTabPicker *m_related = nullptr;
    EntityTabPicker *m_reference = nullptr;
};
