/*
 * Gives each service-desk write a record path and decides whether it goes into the local outbox.
 * The paths are built from the operation's prefix and the repair number in the fields. recordOf
 * and earlierCreates share the helpers for this, so a create is found again by the same parent
 * path it was stored under. Whether an operation creates or changes comes from
 * KivoContractForm::followUpOf. keep turns away secrets before the fields are put into a request.
 */
#include "repair/records/repair_outbox.h"

#include "core/client/quenzor_service.h"
#include "repair/records/kivo_contract_form.h"

namespace {

QString repairOf(const Row &fields)
{
    // Takes the first of the two names that is not blank. Trimming keeps "1014 " and "1014" on the
    // same path.
    return fields.firstNonBlank({QStringLiteral("Reparacao"), QStringLiteral("KIVO")}).trimmed();
}

// The kind of record a section's write is about, under its repair.
QString sectionOf(const QString &operation)
{
    if (operation.startsWith(u"Line.")) {
        return QStringLiteral("Part");
    }
    if (operation.startsWith(u"Credential.")) {
        return QStringLiteral("Credential");
    }
    if (operation.startsWith(u"Variable.")) {
        return QStringLiteral("Variable");
    }
    if (operation.startsWith(u"Email.")) {
        return QStringLiteral("Email");
    }
    if (operation.startsWith(u"Document.")) {
        return QStringLiteral("Document");
    }
    if (operation.startsWith(u"Action.")) {
        return QStringLiteral("Action");
    }
    // No section means the write is about the repair itself, as with "Create", "Update", "Move"
    // and "Transfer".
    return QString();
}

// Where the new records of `operation` are made: "Repair", "Repair/1014/Part".
QString parentOf(const QString &operation, const Row &fields)
{
    const QString section = sectionOf(operation);
    if (section.isEmpty()) {
        return QStringLiteral("Repair");
    }
    return QStringLiteral("Repair/") + repairOf(fields) + QLatin1Char('/') + section;
}

} // namespace

namespace RepairOutbox {

WriteOutbox::Owner owner(const QString &area, const QString &endpoint, const QuenzorSession &session)
{
    // The order has to match the members of Owner, as three of the four values are set by position
    // from different sources.
    return {area, endpoint, session.company, session.user};
}

WriteOutbox box(const QString &area, const QuenzorService &service, const QuenzorSession &session)
{
    return WriteOutbox(owner(area, service.endpoint().toString(), session));
}

bool holdsSecret(const Row &fields)
{
    for (const auto &[name, value] : fields) {
        const bool secret = KivoContractForm::isSecret(name) || name == u"PadraoDesbloqueio";
        // A secret field left blank does not count, so a form that merely has such a field can
        // still be kept.
        if (secret && !value.trimmed().isEmpty()) {
            return true;
        }
    }
    return false;
}

QString secretNotKeptText()
{
    return QStringLiteral("Esta gravação leva a senha ou o PIN do aparelho, que não ficam guardados no computador: "
                          "se sair sem a confirmar, verifique-a e grave de novo.");
}

QString keep(const WriteOutbox &box, OutboxWrite write, const Row &fields)
{
    // Tested before anything is stored. The write's id is settled in the box instead of being
    // kept, and the clerk's sentence is returned.
    if (holdsSecret(fields)) {
        box.settle(write.comId);
        return secretNotKeptText();
    }
    // Overwrites whatever request the caller had set, so the kept request and `fields` agree.
    write.request = OutboxWrite::officeRequest(QString(), fields);
    // The store takes no missing text: a write without a stamp has an empty one.
    if (write.stamp.isNull()) {
        write.stamp = QStringLiteral("");
    }
    return WriteOutbox::notKeptText(box.keep(write));
}

Row fieldsOf(const OutboxWrite &write)
{
    const std::optional<OutboxWrite::OfficeRequest> request = OutboxWrite::readOfficeRequest(write.request);
    // A request that cannot be read gives an empty row, which callers cannot tell from a request
    // without fields.
    return request ? request->fields : Row();
}

bool isCreate(const QString &operation)
{
    const std::optional<KivoContractForm::FollowUp> next = KivoContractForm::followUpOf(operation);
    // A change is its own follow-up: "Line.Update" leads to itself, "Line.Create" to
    // "Line.Update". An operation without a follow-up, such as one on documents, counts as a
    // create.
    return !next || next->operation != operation;
}

QString recordOf(const QString &operation, const Row &fields, const QString &token)
{
    if (isCreate(operation)) {
        // The token keeps two unanswered creates under one parent apart, as neither has a number
        // yet.
        return parentOf(operation, fields) + QStringLiteral("/new/") + token;
    }
    const QString repair = QStringLiteral("Repair/") + repairOf(fields);
    const QString section = sectionOf(operation);
    if (section.isEmpty()) {
        return repair;
    }
    // Actions are numbered by "Accao", the other sections by "Linha". "Line.Update" on repair 1014
    // with "Linha" 3 gives "Repair/1014/Part/3".
    const QString own = section == u"Action" ? fields.value(QStringLiteral("Accao")).trimmed()
                                             : fields.value(QStringLiteral("Linha")).trimmed();
    return repair + QLatin1Char('/') + section + QLatin1Char('/') + own;
}

QList<OutboxWrite> earlierCreates(const WriteOutbox &box, const QString &operation, const Row &fields,
                                  const QString &except)
{
    QList<OutboxWrite> found;
    if (!isCreate(operation)) {
        return found;
    }
    const QString parent = parentOf(operation, fields);
    // The closing slash makes the prefix end at a whole path part. It must stay in step with the
    // path recordOf builds for creates, or stored creates are no longer found.
    const QString under = parent + QStringLiteral("/new/");
    for (const OutboxWrite &write : box.all(operation)) {
        if (write.record.startsWith(under) && write.comId != except) {
            found.append(write);
        }
    }
    // A section's rows have no form of their own: the change that followed one of its creates
    // goes from here too, as itself on its own row.
    const std::optional<KivoContractForm::FollowUp> next = KivoContractForm::followUpOf(operation);
    if (parent != u"Repair" && next && next->operation != operation) {
        for (const OutboxWrite &write : box.all(next->operation)) {
            // For "Line.Create" on repair 1014 this takes "Line.Update" writes such as
            // "Repair/1014/Part/3" and passes over paths under "new". They are appended after the
            // creates, so a create comes before the change that followed it.
            if (write.record.startsWith(parent + QLatin1Char('/')) && !write.record.startsWith(under)
                && write.comId != except) {
                found.append(write);
            }
        }
    }
    return found;
}

} // namespace RepairOutbox
