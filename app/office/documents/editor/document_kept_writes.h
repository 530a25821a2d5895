#pragma once

#include "core/client/kept_write_rule.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QPointer>
#include <QString>

#include <optional>

class DocumentFormDialogState;

// How the document editor reads its record again after a lost reply and recognises its own
// writes there (lines, payments, files, the close), for the one rule beside the outbox. Each
// read goes into the editor, so the screen shows the record as it now is.
namespace DocumentKeptWrites {
// The action without its side ("Supplier.Document.Close" -> "Document.Close").
APP_EXPORT QString plainAction(const QString &action);
// Whether the editor can tell this write apart by reading the document.
APP_EXPORT bool told(const QString &action);
// The area over `state`: a write the editor cannot tell is read as nothing (no request) and
// stays kept.
APP_EXPORT KeptWriteRule::Area area(DocumentFormDialogState *state);
// The rows a child list held just before a create went out.
APP_EXPORT QString linesBaseline(const Rows &lines);
APP_EXPORT QString paymentsBaseline(const Rows &payments);
APP_EXPORT QString filesBaseline(const Rows &files);
// How each create shows in its list, built from what was sent (a blank field is not compared).
APP_EXPORT SentRowShape lineShape(const Row &sent);
APP_EXPORT SentRowShape paymentShape(const Row &sent);
APP_EXPORT SentRowShape fileShape();
// A change or delete of one line, by its number: applied when the line holds what was sent (or
// is gone, for a delete); notApplied when it still holds something else; cannotTell when a
// changed line is not there at all.
APP_EXPORT KeptWriteFinding lineChange(const Rows &lines, const Row &sent);
APP_EXPORT KeptWriteFinding lineDelete(const Rows &lines, const Row &sent);
// After a lost reply to (action, number, fields): the one rule through the host when it keeps
// the write, else the same reading here (a create's `baseline` is the rows before it).
APP_EXPORT QCoro::Task<KeptWriteRule::Decision> decideLost(QPointer<DocumentFormDialogState> state, QString action,
                                                           QString number, Row fields, QString baseline);
// Before a later write on the document: every kept write on it that the editor can tell,
// decided (each read shows on screen, so the clerk sees the record before the write goes).
APP_EXPORT QCoro::Task<QList<KeptWriteRule::Decision>> decideBefore(QPointer<DocumentFormDialogState> state,
                                                                    QString number);
// What the editor says after a lost write of `action`, by what the read found.
APP_EXPORT QString sentence(const QString &action, KeptWriteFinding finding);
} // namespace DocumentKeptWrites
