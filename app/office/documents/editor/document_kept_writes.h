#pragma once

#include "core/client/kept_write_rule.h"
#include "office/shell/workspace_editor_callbacks.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QPointer>
#include <QString>
#include <QStringList>

class DocumentFormDialogState;

// The document editor's writes left without an answer (lines, payments, files, the header, the
// close and the cancel): each is sent again exactly as first sent, under its own id, and settled
// by that answer alone; the document is then read into the editor only to show it.
namespace DocumentKeptWrites {
// The action without its side ("Supplier.Document.Close" -> "Document.Close").
APP_EXPORT QString plainAction(const QString &action);
// How the editor shows the part of the document a write is on: read again into the editor.
APP_EXPORT KeptShow show(QPointer<DocumentFormDialogState> state);
// After a lost reply to (action, number, fields): that kept write sent again under its id and
// settled by the answer, then shown. Without a host nothing keeps it: the part is only read.
APP_EXPORT QCoro::Task<KeptWriteRule::Answer> settleLost(QPointer<DocumentFormDialogState> state, QString action,
                                                         QString number, Row fields);
// Before a later write on the document: every kept write on it settled the same way, oldest
// first, stopping at the first one left unanswered.
APP_EXPORT QCoro::Task<QList<KeptWriteRule::Answer>> settleBefore(QPointer<DocumentFormDialogState> state,
                                                                  QString number);
// What the editor says of a kept write of `action` by the answer to its id.
APP_EXPORT QString sentence(const QString &action, KeptWriteAnswer answer, const QString &words = QString());
// The same for an answer, adding that the document could not be read after it when so.
APP_EXPORT QString sentence(const KeptWriteRule::Answer &answer);
} // namespace DocumentKeptWrites
