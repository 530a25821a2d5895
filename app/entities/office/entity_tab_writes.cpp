#include "entities/office/entity_tab_writes.h"

#include "core/client/quenzor_action_id.h"
#include "core/errors/office_failure_text.h"
#include "core/errors/quenzor_exception.h"
#include "entities/office/entity_kept_writes.h"

#include <algorithm>

namespace {

QString fieldText(const char *latin1)
{
    return QString::fromLatin1(latin1);
}

// A failure whose sentence sends the clerk to the stored rows, which the tab then shows.
const QString storedRowsCode = fieldText("KEPT_ROW_SHOWN");

QuenzorException told(const QString &sentence, const QString &code = fieldText("SERVICE_ERROR"))
{
    return QuenzorException(sentence, code);
}

void requireConfirmed(const QString &action, const Rows &rows)
{
    const bool confirmed = std::any_of(rows.cbegin(), rows.cend(), [](const Row &row) {
        return row.value(fieldText("Confirmado")) == u"1";
    });
    if (!confirmed) {
        throw told(action == u"Entity.File.Upload"
                       ? QStringLiteral("O servidor não confirmou o ficheiro. Atualize antes de repetir.")
                       : QStringLiteral("Não foi possível confirmar a operação. Atualize a lista antes de repetir."));
    }
}

// A file chosen again with another description is the same file corrected; another file is a
// row of its own.
bool sameFile(const Row &a, const Row &b)
{
    return a.value(fieldText("Nome_Ficheiro")) == b.value(fieldText("Nome_Ficheiro"))
        && a.value(fieldText("Tamanho_Ficheiro")) == b.value(fieldText("Tamanho_Ficheiro"));
}

// Sends `fields` as `action` through the host's outbox; a retry of the same request goes under
// the id it was first sent with.
QCoro::Task<Rows> sent(EntityTabWrites::Write write, QString action, Row fields)
{
    co_return co_await write.callbacks.execute(std::move(action), write.entityCode, std::move(fields));
}

// The create, first sent or sent again as itself.
QCoro::Task<QString> sendCreate(EntityTabWrites::Write write, EntityTabWrites::Pending pending, int tab)
{
    const bool again = pending->has_value();
    Rows rows;
    try {
        rows = co_await sent(write, write.action, write.fields);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (!QuenzorActionId::mayHaveBeenApplied(failure)) {
            // Turned down in words: settled, nothing kept.
            pending->reset();
            throw;
        }
        *pending = EntityTabWrites::PendingCreate{write.fields, QString(), Row(), std::nullopt};
        throw told(OfficeFailureText::describe(failure) + QLatin1Char(' ')
                   + EntityKeptWrites::rowKeptText(tab, write.supplier));
    }
    pending->reset();
    if (write.confirmed) {
        requireConfirmed(write.action, rows);
    }
    co_return again ? EntityKeptWrites::rowAppliedText(tab, write.supplier) : QString();
}

// The correction as a change of the row the kept create's answer named.
QCoro::Task<QString> sendChange(EntityTabWrites::Write write, EntityTabWrites::Pending pending, int tab)
{
    const EntityTabWrites::PendingCreate kept = **pending;
    const std::optional<Row> change = EntityKeptWrites::changeOf(tab, write.fields, kept.row);
    if (!change) {
        pending->reset();
        throw told(EntityKeptWrites::rowNotNamedText(tab, write.supplier), storedRowsCode);
    }
    const QString action = EntityKeptWrites::changeAction(write.action);
    if (kept.change && !(*kept.change == *change)) {
        // An earlier correction of that row, unanswered: it goes first as itself.
        try {
            co_await sent(write, action, *kept.change);
        } catch (...) {
            if (QuenzorActionId::mayHaveBeenApplied(std::current_exception())) {
                throw told(EntityKeptWrites::rowWaitsText(tab, write.supplier));
            }
        }
    }
    (*pending)->change = change;
    (*pending)->corrected = write.fields;
    Rows rows;
    try {
        rows = co_await sent(write, action, *change);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (!QuenzorActionId::mayHaveBeenApplied(failure)) {
            pending->reset();
            throw;
        }
        throw told(OfficeFailureText::describe(failure));
    }
    pending->reset();
    if (write.confirmed) {
        requireConfirmed(action, rows);
    }
    co_return EntityKeptWrites::rowCorrectedText(tab, write.supplier);
}

// A correction of a kept create: that create first, as first sent under its id; the row its
// answer names is then changed.
QCoro::Task<QString> sendCorrection(EntityTabWrites::Write write, EntityTabWrites::Pending pending, int tab)
{
    Rows answer;
    try {
        answer = co_await sent(write, write.action, (*pending)->fields);
    } catch (...) {
        if (QuenzorActionId::mayHaveBeenApplied(std::current_exception())) {
            // Still no answer: the create stays kept and the correction waits for it.
            throw told(EntityKeptWrites::rowWaitsText(tab, write.supplier));
        }
        pending->reset();
        throw;
    }
    if (write.confirmed) {
        try {
            requireConfirmed(write.action, answer);
        } catch (...) {
            pending->reset();
            throw;
        }
    }
    if (!EntityKeptWrites::changesRows(tab)) {
        pending->reset();
        throw told(EntityKeptWrites::keptAsSentText(tab), storedRowsCode);
    }
    (*pending)->row = EntityKeptWrites::rowNamed(tab, answer);
    co_return co_await sendChange(std::move(write), std::move(pending), tab);
}

} // namespace

namespace EntityTabWrites {

Pending freshPending()
{
    return std::make_shared<std::optional<PendingCreate>>();
}

bool showsStoredRows(const QuenzorException &failure)
{
    return failure.code == storedRowsCode;
}

QCoro::Task<QString> send(Write write, Pending pending)
{
    if (!pending) {
        pending = freshPending();
    }
    const int tab = EntityKeptWrites::tabOf(write.action);
    if (tab == 0) {
        // A change or delete of a stored row: kept by the host under its own id.
        const Rows rows = co_await sent(write, write.action, write.fields);
        if (write.confirmed) {
            requireConfirmed(write.action, rows);
        }
        co_return QString();
    }
    if (pending->has_value() && tab == 6 && !sameFile((*pending)->fields, write.fields)) {
        // Another file: the host sends the kept one first as itself, this one after it.
        pending->reset();
    }
    if (!pending->has_value() || ((*pending)->fields == write.fields && !(*pending)->change)) {
        co_return co_await sendCreate(std::move(write), std::move(pending), tab);
    }
    if ((*pending)->change) {
        co_return co_await sendChange(std::move(write), std::move(pending), tab);
    }
    co_return co_await sendCorrection(std::move(write), std::move(pending), tab);
}

} // namespace EntityTabWrites
