/*
 * Holds the contact chosen in the editor and the ways it can be reached, and runs the reads and
 * writes behind them. select() takes a contact and loads its rows; open() shows the dialog for one
 * row, or for a new one. The dialog's save and delete come back through contactMethodWrite() to
 * write(), and once the dialog reports success open() calls select() again, so the rows shown are
 * the server's. A counter raised by select() and clear() ties a reply to the choice that asked for
 * it.
 */
#include "entities/office/entity_contact_methods.h"

#include "controls/lookup_value.h"
#include "controls/table_column.h"
#include "core/errors/office_failure_text.h"
#include "core/errors/quenzor_exception.h"
#include "entities/office/entity_form_record.h"
#include "entities/office/jq_entity_tab_dialog.h"

#include <QWidget>

namespace {

QuenzorException contactMethodsGone()
{
    return QuenzorException(QStringLiteral("O cliente já foi fechado."), QStringLiteral("INVALID_REQUEST"));
}

// The arguments are taken by value because they must outlive the caller's own variables while this
// coroutine waits.
QCoro::Task<void> contactMethodWrite(QPointer<EntityContactMethods> methods, QString operation, Row fields)
{
    // The dialog's callbacks hold a QPointer, so a press after the editor has gone ends in a
    // message instead of a call on a deleted object.
    if (!methods) {
        throw contactMethodsGone();
    }
    QCoro::Task<void> writing = methods->write(std::move(operation), std::move(fields));
    co_await std::move(writing);
}

} // namespace

EntityContactMethods::EntityContactMethods(WorkspaceEditorCallbacks callbacks, std::function<QString()> entityCode,
                                           QWidget *owner)
    : QObject(owner)
    , m_callbacks(std::move(callbacks))
    , m_entityCode(std::move(entityCode))
    , m_owner(owner)
{
}

QString EntityContactMethods::contactCode(const Row &contact)
{
    return firstText(contact, {QStringLiteral("Contacto"), QStringLiteral("Numero_Contacto"), QStringLiteral("Codigo_Contacto")});
}

Row EntityContactMethods::fields(const QString &entity, const QString &contact, const Row &method)
{
    // An empty `method` has no values to give, so a new one starts with only Entidade and Contacto
    // filled.
    return {{QStringLiteral("Entidade"), entity},
            {QStringLiteral("Contacto"), contact},
            {QStringLiteral("Tipo_Contacto"), method.value(QStringLiteral("Tipo_Contacto"))},
            {QStringLiteral("Numero"), method.value(QStringLiteral("Numero"))},
            {QStringLiteral("Extensao"), method.value(QStringLiteral("Extensao"))},
            {QStringLiteral("Data"), method.value(QStringLiteral("Data"))}};
}

void EntityContactMethods::setLoading(bool loading)
{
    // The signal goes out even when the flag is unchanged; select() relies on it to announce its
    // emptied or filled rows as well.
    m_loading = loading;
    Q_EMIT changed();
}

void EntityContactMethods::clear()
{
    // Raising the counter drops a read still under way: if select() took 3 and this makes it 4,
    // the reply finds 4 instead of 3 and its rows are not kept. That select() will not end the
    // loading state either, so it is ended here.
    ++m_choice;
    m_selected.reset();
    m_methods.clear();
    m_loading = false;
    Q_EMIT changed();
}

QCoro::Task<void> EntityContactMethods::select(Row contact)
{
    QPointer<EntityContactMethods> self(this);
    const quint64 choice = ++m_choice;
    m_selected = contact;
    // The earlier contact's rows go before the wait, so they are not shown under the new contact.
    m_methods.clear();
    setLoading(true);
    // Entity and contact travel as one text: entity "C1" and contact "2" give "C1|2".
    const QString query = m_entityCode() + QLatin1Char('|') + contactCode(contact);
    try {
        QCoro::Task<Rows> reading = m_callbacks.lookup(QStringLiteral("Entity.ContactMethod.Query"), query);
        Rows rows = co_await std::move(reading);
        if (self && m_choice == choice) {
            m_methods = std::move(rows);
        }
    } catch (...) {
        // Said whichever contact is chosen by now.
        if (self) {
            Q_EMIT failed(OfficeFailureText::describe(std::current_exception()));
        }
    }
    // A late reply for an earlier contact must not end the loading state of the read that replaced
    // it.
    if (self && m_choice == choice) {
        setLoading(false);
    }
}

QCoro::Task<void> EntityContactMethods::open(Row method)
{
    if (!m_selected || m_loading) {
        co_return;
    }
    QPointer<EntityContactMethods> self(this);
    // A copy, because the choice can change or be cleared during the waits below; the dialog and
    // the read after it stay with the contact it was opened for.
    const Row contact = *m_selected;
    try {
        QCoro::Task<Rows> reading = m_callbacks.lookup(QStringLiteral("Lookup.EntityContactType"), QString());
        const Rows typeRows = co_await std::move(reading);
        if (!self || !m_owner) {
            co_return;
        }
        const bool existing = !method.isEmpty();
        const Row values = fields(m_entityCode(), contactCode(contact), method);
        const QList<LookupValue> types =
            lookupRows(typeRows, {QStringLiteral("Tipo_Contacto")}, {QStringLiteral("Descricao")});

        JqEntityTabDialogArgs args;
        args.title = QStringLiteral("Forma de contacto");
        args.fields = values;
        args.lookups.insert(QStringLiteral("Tipo_Contacto"),
                            EntityFormRecord::withCurrent(types, values.value(QStringLiteral("Tipo_Contacto")),
                                                          method.value(QStringLiteral("Descricao"))));
        args.lockedFields = {QStringLiteral("Entidade"), QStringLiteral("Contacto"), QStringLiteral("Data")};
        // A new method has nothing to delete, and an existing row whose Sistema is "1" can be
        // opened but not deleted.
        args.canDelete = existing && method.value(QStringLiteral("Sistema")) != u"1";
        args.existing = existing;
        const QString operation = existing ? QStringLiteral("Update") : QStringLiteral("Create");
        args.onSave = [self, operation](Row saved) { return contactMethodWrite(self, operation, std::move(saved)); };
        // A delete names the method as it was opened.
        args.onDelete = [self, values] { return contactMethodWrite(self, QStringLiteral("Delete"), values); };

        QCoro::Task<bool> shown = JqEntityTabDialog::run(m_owner, std::move(args));
        const bool done = co_await std::move(shown);
        // A false result means there is nothing to read again, so the rows stay as they are.
        if (!self || !done) {
            co_return;
        }
        QCoro::Task<void> reading2 = select(contact);
        co_await std::move(reading2);
    } catch (...) {
        if (self) {
            Q_EMIT failed(OfficeFailureText::describe(std::current_exception()));
        }
    }
}

QCoro::Task<void> EntityContactMethods::write(QString operation, Row fields)
{
    QCoro::Task<Rows> sending =
        m_callbacks.execute(QStringLiteral("Entity.ContactMethod.") + operation, m_entityCode(), std::move(fields));
    const Rows rows = co_await std::move(sending);
    // One row with Confirmado equal to "1" is enough. An empty reply, or one without such a row,
    // throws, and the error travels through contactMethodWrite() to the dialog's callback.
    for (const Row &row : rows) {
        if (row.value(QStringLiteral("Confirmado")) == u"1") {
            co_return;
        }
    }
    throw QuenzorException(QStringLiteral("O servidor não confirmou a forma de contacto."), QStringLiteral("SERVICE_ERROR"));
}
