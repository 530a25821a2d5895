#pragma once

#include "controls/lookup_value.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QDialog>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;
class QWidget;

// What the row dialog of a customer's sub-record is opened with.
struct PosJqEntityTabDialogArgs
{
    QString title;
    Row fields; // shown and sent in this order, with their first texts
    // Field name -> its caption in the till's language; a field without one shows its name.
    QHash<QString, QString> captions;
    QHash<QString, QList<LookupValue>> lookups;
    bool canDelete = false;
    std::function<QCoro::Task<void>(Row)> onSave;
    std::function<QCoro::Task<void>()> onDelete;
};

// The row dialog of the point-of-sale customer editor's sub-tabs: a drop-down or a text box
// per field, delete (asks nothing), close and save. It ends with true after a
// save or delete that went through; it cannot be dismissed while one runs.
class APP_EXPORT PosJqEntityTabDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PosJqEntityTabDialog(PosJqEntityTabDialogArgs args, QWidget *parent = nullptr);

    // Every field's text as it stands, untrimmed, read-only ones included.
    Row values() const;
    bool isBusy() const { return m_busy; }
    // `list` with (current, current) first when the trimmed current text is not blank and no
    // item has exactly that code.
    static QList<LookupValue> withCurrent(const QList<LookupValue> &list, const QString &current);

    // Shows the dialog over `context`'s pages and waits; true after a done save or delete.
    static QCoro::Task<bool> run(QWidget *context, PosJqEntityTabDialogArgs args);

public Q_SLOTS:
    void reject() override;

private:
    QCoro::Task<void> write(bool remove);
    void setBusy(bool busy);
    void finishDone();
    void refreshNote(const QString &field);

    PosJqEntityTabDialogArgs m_args;
    QHash<QString, QWidget *> m_controls;
    QHash<QString, QLabel *> m_notes;
    QPushButton *m_delete = nullptr;
    QPushButton *m_close = nullptr;
    QPushButton *m_save = nullptr;
    bool m_busy = false;
};
