/*
 * Drives the two search pickers of the row dialog and turns a picked row into a code and a name.
 * Typing announces the edit and restarts the picker's pause; the end of the pause, the search
 * button and the public pick calls all lead into one coroutine. That coroutine awaits the picker,
 * reads the row's columns and emits `picked`, which the dialog has to apply itself.
 */
#include "entities/office/jq_entity_tab_pickers.h"

#include "controls/table_column.h"
#include "platform/ui/task_runner.h"

#include <QPointer>

JqEntityTabPickers::JqEntityTabPickers(std::function<bool()> ready, QWidget *parent)
    : QObject(parent)
    , m_ready(std::move(ready))
{
}

EntityTabPicker *JqEntityTabPickers::build(const QString &field, EntityTabPicker::Search search, const QString &named,
                                           QWidget *parent)
{
    // Any name other than "Relacionado" builds the reference picker. A second build for the same
    // field replaces the pointer that the pick calls, `setBusy` and `cancel` work on.
    const bool related = field == u"Relacionado";
    auto *picker = new EntityTabPicker(related ? EntityTabPicker::relatedSetup(std::move(search))
                                               : EntityTabPicker::referenceSetup(std::move(search)),
                                       named, parent);
    (related ? m_related : m_reference) = picker;
    wire(picker, field);
    return picker;
}

void JqEntityTabPickers::wire(EntityTabPicker *picker, const QString &field)
{
    connect(picker, &EntityTabPicker::edited, this, [this, picker, field](const QString &text) {
        Q_EMIT edited(field);
        picker->schedule(text);
    });
    connect(picker, &EntityTabPicker::pauseElapsed, this, [this, picker, field] {
        // Only a search that opens by itself asks `m_ready`; the button below starts one without
        // it and relies on the `searching` test in `pick`.
        if (m_ready() && !picker->searching()) {
            TaskRunner::run(this, pick(picker, field));
        }
    });
    connect(picker, &EntityTabPicker::searchPressed, this,
            [this, picker, field] { TaskRunner::run(this, pick(picker, field)); });
}

QCoro::Task<void> JqEntityTabPickers::pickRelated()
{
    return pick(m_related, QStringLiteral("Relacionado"));
}

QCoro::Task<void> JqEntityTabPickers::pickReference()
{
    return pick(m_reference, QStringLiteral("Referencia"));
}

QCoro::Task<void> JqEntityTabPickers::pick(EntityTabPicker *picker, QString field)
{
    if (!picker || picker->searching()) {
        co_return;
    }
    // This object can be destroyed while the search is open, so the guard is tested before
    // anything is emitted.
    QPointer<JqEntityTabPickers> self(this);
    QCoro::Task<std::optional<Row>> picking = picker->pick();
    const std::optional<Row> row = co_await std::move(picking);
    if (!row || !self) {
        co_return;
    }
    if (field == u"Relacionado") {
        const QString name =
            firstText(*row, {QStringLiteral("Nome"), QStringLiteral("Descricao"), QStringLiteral("Name")});
        // A related row is reported even when its code comes out empty, whereas a reference
        // without a code is dropped below.
        Q_EMIT picked(field, firstText(*row, {QStringLiteral("Entidade"), QStringLiteral("Codigo"), QStringLiteral("Entity")}),
                      name);
        co_return;
    }
    const QString code = firstText(*row, {QStringLiteral("Referencia"), QStringLiteral("Codigo")});
    if (code.isEmpty()) {
        co_return;
    }
    // The column's presence decides, not its content: a row with an empty "Descricao" and a filled
    // "Nome" gives an empty description.
    const QString description = row->contains(QStringLiteral("Descricao")) ? row->value(QStringLiteral("Descricao"))
                                                                            : row->value(QStringLiteral("Nome"));
    Q_EMIT picked(field, code, description);
}

void JqEntityTabPickers::setBusy(bool busy, bool referenceLocked)
{
    // Either picker is null until `build` has made it.
    if (m_related) {
        m_related->setLocked(busy);
    }
    if (m_reference) {
        m_reference->setLocked(referenceLocked);
    }
}

void JqEntityTabPickers::cancel()
{
    for (EntityTabPicker *picker : {m_related, m_reference}) {
        if (picker) {
            picker->cancel();
        }
    }
}
