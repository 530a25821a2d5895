#include "entities/office/entity_tab_writes.h"

#include "core/client/kept_write_rule.h"
#include "core/client/quenzor_action_id.h"
#include "core/errors/office_failure_text.h"
#include "core/errors/quenzor_exception.h"
#include "entities/entity_form_tabs.h"
#include "entities/office/entity_kept_writes.h"

#include <algorithm>

namespace {

QString fieldText(const char *latin1)
{
    return QString::fromLatin1(latin1);
}

QuenzorException told(const QString &sentence)
{
    return QuenzorException(sentence, fieldText("SERVICE_ERROR"));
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

QCoro::Task<QString> baselineOf(EntityTabWrites::Write write, int tab)
{
    try {
        const Rows rows = co_await write.callbacks.lookup(EntityFormTabs::tab(tab).queryAction, write.entityCode);
        co_return EntityKeptWrites::tabBaseline(tab, rows);
    } catch (...) {
        // Unknown: after a lost reply this create cannot be told from an older row.
        co_return QString();
    }
}

// What a correction of a pending create becomes: the create itself (it never arrived), a change
// of the row it made, or nothing (said by the exception).
struct Corrected
{
    QString action;
    Row fields;
    QString baseline;
};

QCoro::Task<Corrected> correct(EntityTabWrites::Write write, EntityTabWrites::Pending pending, int tab)
{
    const EntityTabWrites::PendingCreate first = **pending;
    const KeptWriteRule::Decision decision = co_await write.callbacks.decide(
        write.action, write.entityCode, first.fields, first.baseline, EntityKeptWrites::area(write.callbacks.lookup));
    if (decision.finding == KeptWriteFinding::cannotTell) {
        throw told(EntityKeptWrites::sentence(write.action, decision.finding));
    }
    if (decision.finding == KeptWriteFinding::notApplied) {
        // It never arrived: the correction replaces it, under an id of its own.
        if (write.callbacks.confirmed) {
            write.callbacks.confirmed(write.action, write.entityCode, first.fields);
        }
        pending->reset();
        co_return Corrected{write.action, write.fields, QString()};
    }
    // It arrived: the correction is a change of the row it made, where the tab has changes.
    const QString key = EntityKeptWrites::tabRowKey(tab);
    if (key.isEmpty()) {
        throw told(EntityKeptWrites::keptAsSentText(tab));
    }
    const std::optional<Row> made = SentRows::made(decision.write.baseline, decision.record, first.fields,
                                                   EntityKeptWrites::tabShape(tab, first.fields));
    if (!made || made->value(key).trimmed().isEmpty()) {
        throw told(EntityKeptWrites::sentence(write.action, KeptWriteFinding::cannotTell));
    }
    pending->reset();
    Row change = write.fields;
    change.insert(key, made->value(key).trimmed());
    QString update = write.action;
    update.replace(fieldText(".Create"), fieldText(".Update"));
    co_return Corrected{update, change, QString()};
}

} // namespace

namespace EntityTabWrites {

Pending freshPending()
{
    return std::make_shared<std::optional<PendingCreate>>();
}

QCoro::Task<QString> send(Write write, Pending pending)
{
    if (!pending) {
        pending = freshPending();
    }
    const int tab = EntityKeptWrites::tabOf(write.action);
    const bool decided = EntityKeptWrites::tellsTab(tab) && write.callbacks.decide && write.callbacks.executeChild
        && write.callbacks.lookup;
    if (!decided) {
        const Rows rows = co_await write.callbacks.execute(write.action, write.entityCode, write.fields);
        if (write.confirmed) {
            requireConfirmed(write.action, rows);
        }
        co_return QString();
    }
    QString action = write.action;
    Row fields = write.fields;
    QString baseline;
    if (pending->has_value() && tab == 6 && !sameFile((*pending)->fields, fields)) {
        // Another file: the kept one goes first as itself, this one after it.
        pending->reset();
    }
    if (pending->has_value()) {
        if ((*pending)->fields == fields) {
            baseline = (*pending)->baseline; // the same create again, under its id
        } else {
            const Corrected corrected = co_await correct(write, pending, tab);
            action = corrected.action;
            fields = corrected.fields;
        }
    }
    const bool create = action == write.action;
    if (create && baseline.isEmpty()) {
        baseline = co_await baselineOf(write, tab);
    }
    std::exception_ptr failure;
    Rows rows;
    try {
        if (create) {
            rows = co_await write.callbacks.executeChild(action, write.entityCode, fields, baseline);
        } else {
            rows = co_await write.callbacks.execute(action, write.entityCode, fields);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && create && QuenzorActionId::mayHaveBeenApplied(failure)) {
        // No answer: the tab read again decides, by what was sent.
        const QString lost = OfficeFailureText::describe(failure);
        const KeptWriteRule::Decision decision = co_await write.callbacks.decide(
            action, write.entityCode, fields, baseline, EntityKeptWrites::area(write.callbacks.lookup));
        const QString said = EntityKeptWrites::sentence(action, decision.finding);
        if (decision.finding == KeptWriteFinding::applied) {
            pending->reset();
            co_return said;
        }
        *pending = PendingCreate{fields, baseline};
        throw told(lost + QLatin1Char(' ') + said);
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    if (write.confirmed) {
        requireConfirmed(write.action, rows);
    }
    pending->reset();
    // A correction sent as a change of the row its lost create made: said, as that create is.
    co_return create ? QString() : EntityKeptWrites::sentence(write.action, KeptWriteFinding::applied);
}

} // namespace EntityTabWrites
