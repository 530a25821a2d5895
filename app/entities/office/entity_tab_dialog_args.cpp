/*
 * Builds the arguments of the row dialog for one tab: its fields, its permissions and the
 * callbacks that reach back to the editor. A callback passes its weak editor pointer to one of the
 * coroutines below, which checks it before calling the editor. Whether the row is new or existing
 * is settled once, from the source row being empty, and decides the operation, deletion and
 * read-only state.
 */
#include "entities/office/entity_tab_dialog_args.h"

#include "core/errors/quenzor_exception.h"
#include "entities/office/entity_form_dialog.h"
#include "entities/office/entity_tab_dialog_fields.h"
#include "entities/office/entity_tab_writes.h"

namespace {

// The row dialog may outlive the editor it was opened from: its callbacks hold the editor
// weakly and fail once it is gone.
QuenzorException entityTabEditorGone()
{
    return QuenzorException(QStringLiteral("O cliente já foi fechado."), QStringLiteral("INVALID_REQUEST"));
}

// This and the coroutines below take their parameters by value: the coroutine frame then owns them
// while suspended, whereas a reference or a lambda's capture could be gone by the time it resumes.
QCoro::Task<void> entityTabWrite(QPointer<EntityFormDialog> editor, int tab, QString operation, Row fields,
                                 EntityTabWrites::Pending pending)
{
    if (!editor) {
        throw entityTabEditorGone();
    }
    QCoro::Task<void> write = editor->writeTabRow(tab, std::move(operation), std::move(fields), std::move(pending));
    co_await std::move(write);
}

QCoro::Task<QList<LookupValue>> entityTabStates(QPointer<EntityFormDialog> editor, QString country)
{
    // Without an editor the states, like the cities, come back as an empty list; models, variable
    // values and writes throw instead.
    if (!editor) {
        co_return QList<LookupValue>();
    }
    QCoro::Task<QList<LookupValue>> read = editor->addressStates(std::move(country));
    co_return co_await std::move(read);
}

QCoro::Task<QList<LookupValue>> entityTabCities(QPointer<EntityFormDialog> editor, QString country, QString state)
{
    if (!editor) {
        co_return QList<LookupValue>();
    }
    QCoro::Task<QList<LookupValue>> read = editor->addressCities(std::move(country), std::move(state));
    co_return co_await std::move(read);
}

QCoro::Task<QList<LookupValue>> entityTabModels(QPointer<EntityFormDialog> editor, QString brand)
{
    if (!editor) {
        throw entityTabEditorGone();
    }
    QCoro::Task<QList<LookupValue>> read = editor->brandModels(std::move(brand));
    co_return co_await std::move(read);
}

QCoro::Task<QStringList> entityTabVariableValues(QPointer<EntityFormDialog> editor, QString variable)
{
    if (!editor) {
        throw entityTabEditorGone();
    }
    QCoro::Task<QStringList> read = editor->variableValues(std::move(variable));
    co_return co_await std::move(read);
}

} // namespace

JqEntityTabDialogArgs EntityTabDialogArgs::build(const Source &source)
{
    // These locals are copies because the callbacks capture them and run after this call, when
    // `source` may no longer exist.
    const QPointer<EntityFormDialog> self = source.editor;
    const int tab = source.tab;
    const bool existing = !source.row.isEmpty();
    const Row fields = source.fields;
    JqEntityTabDialogArgs args;
    args.title = EntityTabDialogFields::title(tab);
    args.fields = fields;
    args.lockedFields = EntityTabDialogFields::hidden(tab);
    if (tab == 2) {
        args.addressStates = [self](QString country) { return entityTabStates(self, std::move(country)); };
        args.addressCities = [self](QString country, QString state) {
            return entityTabCities(self, std::move(country), std::move(state));
        };
    } else if (tab == 3) {
        args.brandModels = [self](QString brand) { return entityTabModels(self, std::move(brand)); };
    } else if (tab == 5) {
        args.variableValues = [self](QString variable) { return entityTabVariableValues(self, std::move(variable)); };
    } else if (tab == 4 || tab == 8) {
        const QString action = tab == 4 ? QStringLiteral("Entity.Query") : QStringLiteral("Catalog.Query");
        // The search uses its own copy of `lookup` and does not go through the editor pointer;
        // only the action name differs between tabs 4 and 8.
        auto search = [lookup = source.lookup, action](QString text) { return lookup(action, std::move(text)); };
        (tab == 4 ? args.relatedSearch : args.referenceSearch) = std::move(search);
    }
    // A new row has nothing to delete, and a stored row whose "Sistema" is exactly "1" is kept
    // from deletion.
    args.canDelete = existing && source.row.value(QStringLiteral("Sistema")) != u"1";
    // On tabs 6 and 7 a row can be created but not altered afterwards; deletion is decided
    // separately above.
    args.readOnly = existing && (tab == 6 || tab == 7);
    const QString operation = existing ? QStringLiteral("Alterar") : QStringLiteral("Criar");
    // This dialog's create left unanswered, if any: pressed again, it is that row or its
    // correction; another dialog's create is another row.
    const EntityTabWrites::Pending pending = EntityTabWrites::freshPending();
    // Each save from this dialog passes the same operation and the same `pending`, so both must be
    // made outside the lambda. The delete below makes a fresh one at each press.
    args.onSave = [self, tab, operation, pending](Row values) {
        return entityTabWrite(self, tab, operation, std::move(values), pending);
    };
    // A delete names the row as it was opened, whatever was typed since.
    args.onDelete = [self, tab, fields] {
        return entityTabWrite(self, tab, QStringLiteral("Eliminar"), fields, EntityTabWrites::freshPending());
    };
    args.existing = existing;
    return args;
}
