#pragma once

#include "office/admin/admin_rows.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QDialog>
#include <QList>

#include <optional>

class QWidget;
class ToggleSwitch;

// The edit dialog of a document type or a series: one text field per field of the form, the
// active switch and, for series, the note on the automatic communication. "Gravar" pops the
// route with every field as typed and Activo; "Cancelar", Esc or a click beside it with none.
class APP_EXPORT TabletAdminEditDialog : public QDialog
{
    Q_OBJECT
public:
    TabletAdminEditDialog(AdminRows::EditForm form, const AdminRows::Language &language, QWidget *parent = nullptr);

    // The form with the fields' texts and the switch as they are now.
    AdminRows::EditForm draft() const;

    // Shows the dialog over `context`'s window; the result, or none when closed without one.
    static QCoro::Task<std::optional<Row>> ask(QWidget *context, AdminRows::EditForm form,
                                               AdminRows::Language language);

private:
    void save();

    AdminRows::EditForm m_form;
    QList<QWidget *> m_editors;
    ToggleSwitch *m_active = nullptr;
};
