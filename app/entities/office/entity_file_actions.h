#pragma once

#include "entities/office/entity_file_rules.h"
#include "entities/office/entity_tab_writes.h"
#include "office/shell/workspace_extensions.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The files tab's work: choosing a file, uploading it to the record and opening a file row's
// link in the browser. The editor shows what this holds and says what fails.
class APP_EXPORT EntityFileActions : public QObject
{
    Q_OBJECT
public:
    // `reread` reads the file rows again after an upload.
    EntityFileActions(WorkspaceEditorCallbacks callbacks, std::function<QString()> entityCode,
                      std::function<QCoro::Task<void>()> reread, QObject *parent = nullptr);

    std::optional<EntityFileRules::UploadFile> picked() const { return m_picked; }
    bool uploading() const { return m_uploading; }

    // Asks the file chooser for one file of any type; an empty one or one over 25 MiB is
    // refused and the earlier choice stays.
    QCoro::Task<void> choose();
    // Sends the chosen file with `description`.
    QCoro::Task<void> upload(QString description);
    // Opens the row's "HL" in the browser when it is a valid https address.
    QCoro::Task<void> open(Row file);

Q_SIGNALS:
    void changed();
    // An upload went through: the chosen file is gone, the description goes too.
    void uploaded();
    // In the operator's words; empty clears what was said.
    void failed(const QString &text);
    // An upload whose reply was lost was found stored, in the operator's words.
    void stored(const QString &text);

private:
    WorkspaceEditorCallbacks m_callbacks;
    std::function<QString()> m_entityCode;
    std::function<QCoro::Task<void>()> m_reread;
    std::optional<EntityFileRules::UploadFile> m_picked;
    bool m_uploading = false;
    EntityTabWrites::Pending m_pending = EntityTabWrites::freshPending();
};
