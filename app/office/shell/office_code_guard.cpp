/*
 * Checks a typed code against the rows a list action returns: refuseTaken awaits the read, then
 * throws when listed finds a match.
 */
#include "office/shell/office_code_guard.h"

#include "core/client/quenzor_service.h"
#include "core/errors/quenzor_exception.h"

namespace OfficeCodeGuard {

bool listed(const Rows &rows, const QStringList &codeFields, const QString &code)
{
    const QString wanted = code.trimmed();
    // A blank code counts as free; without this return it would equal any row whose code field is
    // blank.
    if (wanted.isEmpty()) {
        return false;
    }
    for (const Row &row : rows) {
        for (const QString &field : codeFields) {
            if (row.value(field).trimmed().compare(wanted, Qt::CaseInsensitive) == 0) {
                return true;
            }
        }
    }
    return false;
}

QCoro::Task<void> refuseTaken(QuenzorService *service, QuenzorSession session, Lookup lookup)
{
    const Rows rows = co_await service->execute(session, lookup.listAction, lookup.code.trimmed(), 0, lookup.listFields);
    if (listed(rows, lookup.codeFields, lookup.code)) {
        throw QuenzorException(lookup.taken, QStringLiteral("INVALID_REQUEST"));
    }
}

} // namespace OfficeCodeGuard
