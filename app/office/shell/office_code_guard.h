#pragma once

#include "core/client/quenzor_session.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

class QuenzorService;

// A new record keyed by a code the clerk types must never replace the record that has that
// code: before the create is sent, the code is looked up in the list the screen reads, and a
// code already there is refused with a sentence. The back end may refuse it too; this does
// not depend on it.
namespace OfficeCodeGuard {

// What to look up: the list, its request fields, the row fields that hold a record's code,
// the code typed and the sentence that refuses it.
struct Lookup
{
    QString listAction;
    Row listFields;
    QStringList codeFields;
    QString code;
    QString taken;
};

// True when one of `rows` holds `code` in one of `codeFields` (blanks around and letter case
// aside, as a back end may compare them).
APP_EXPORT bool listed(const Rows &rows, const QStringList &codeFields, const QString &code);
// Reads the list for the code (as the search text) and throws the sentence when the code is
// listed. A failed read is thrown as it came: nothing is sent unchecked.
APP_EXPORT QCoro::Task<void> refuseTaken(QuenzorService *service, QuenzorSession session, Lookup lookup);

} // namespace OfficeCodeGuard
