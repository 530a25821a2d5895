#pragma once

#include "office/shell/workspace_extensions.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

// The ways a chosen contact of the customer is reached: the choice, the read of its methods
// and the row dialog that creates, changes or deletes one. The editor shows what this holds.
class APP_EXPORT EntityContactMethods : public QObject
{
    Q_OBJECT
public:
    // `entityCode` gives the record's code when a request goes out; dialogs open over `owner`.
    EntityContactMethods(WorkspaceEditorCallbacks callbacks, std::function<QString()> entityCode, QWidget *owner);

    std::optional<Row> selected() const { return m_selected; }
    Rows methods() const { return m_methods; }
    bool loading() const { return m_loading; }

    // The code of a contact row.
    static QString contactCode(const Row &contact);
    // The dialog's fields for `method` (empty: a new one) of `contact`.
    static Row fields(const QString &entity, const QString &contact, const Row &method);

    // Chooses `contact` and reads its methods; a reply counts only while it is still chosen.
    QCoro::Task<void> select(Row contact);
    // Edits `method` (empty: creates one) of the chosen contact in the row dialog, and reads
    // the methods again after a save or delete.
    QCoro::Task<void> open(Row method);
    // Forgets the choice (the contacts were read again).
    void clear();

    // One write of the dialog: "Create", "Update" or "Delete"; done only when confirmed.
    QCoro::Task<void> write(QString operation, Row fields);

Q_SIGNALS:
    void changed();
    // A read or a step outside the dialog failed, in the operator's words.
    void failed(const QString &text);

private:
    void setLoading(bool loading);

    WorkspaceEditorCallbacks m_callbacks;
    std::function<QString()> m_entityCode;
    QPointer<QWidget> m_owner;
    std::optional<Row> m_selected;
    Rows m_methods;
    bool m_loading = false;
    // Raised by every choice: a reply for an earlier one is dropped.
    quint64 m_choice = 0;
};
