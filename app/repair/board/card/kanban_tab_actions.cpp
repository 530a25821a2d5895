/*
 * Turns what the card's tabs hold into the named fields of each write, and answers small questions
 * about rows, files and operations. The functions keep no state and touch no widgets, so each
 * result depends on the arguments alone. Writes aimed at an existing row go through one key check
 * and return nothing when the key is blank, which callers can use to disable a button. The retry
 * functions sort operations by name and supply the wording for additions.
 */
#include "repair/board/card/kanban_tab_actions.h"

#include "core/texts/field_rule_text.h"
#include "platform/field_rules.h"
#include "platform/plugins/file_chooser.h"

namespace {

// A value of spaces counts as missing, but a usable value is returned exactly as stored: " 12 "
// keeps its spaces, so the key sent matches the one received.
std::optional<QString> kanbanRowKey(const Row &row, const QString &key)
{
    const QString value = row.value(key);
    return value.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(value);
}

} // namespace

QString KanbanTabActions::fileType(const QString &fileName)
{
    // "Scan.v2.PDF" gives "pdf" and "report." gives an empty extension, which ends as
    // application/octet-stream. A file named just "pdf" has no dot, so its whole name is taken and
    // it counts as a PDF.
    const QString extension = fileName.section(QLatin1Char('.'), -1).toLower();
    if (extension == QLatin1String("pdf")) {
        return QStringLiteral("application/pdf");
    }
    if (extension == QLatin1String("png")) {
        return QStringLiteral("image/png");
    }
    if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg")) {
        return QStringLiteral("image/jpeg");
    }
    if (extension == QLatin1String("txt")) {
        return QStringLiteral("text/plain");
    }
    if (extension == QLatin1String("csv")) {
        return QStringLiteral("text/csv");
    }
    return QStringLiteral("application/octet-stream");
}

std::optional<QUrl> KanbanTabActions::webAddress(const QString &text)
{
    return FieldRules::webAddress(text);
}

bool KanbanTabActions::isAllUsers(const Row &row)
{
    return row.value(QStringLiteral("UserID")) == QLatin1String("All");
}

bool KanbanTabActions::flagSet(const QString &flag)
{
    return flag == QLatin1String("1") || flag == QLatin1String("true");
}

QString KanbanTabActions::mapAddressFor(const QString &address)
{
    return address == QLatin1String("-") ? QString() : address;
}

Row KanbanTabActions::userAdd(const QString &user, bool coOwner)
{
    return {{QStringLiteral("User"), user}, {QStringLiteral("CoOwner"), coOwner ? QStringLiteral("1") : QStringLiteral("0")}};
}

std::optional<Row> KanbanTabActions::userDelete(const Row &row)
{
    const std::optional<QString> user = kanbanRowKey(row, QStringLiteral("UserID"));
    // The row for everybody has a UserID as well, so the key check alone would let it through.
    if (!user || isAllUsers(row)) {
        return std::nullopt;
    }
    return Row{{QStringLiteral("User"), *user}};
}

Row KanbanTabActions::noteAdd(const QString &recipient, const QString &note)
{
    return {{QStringLiteral("To"), recipient}, {QStringLiteral("Message"), note}};
}

std::optional<Row> KanbanTabActions::noteReact(const Row &row, bool like)
{
    const std::optional<QString> id = kanbanRowKey(row, QStringLiteral("IDMessage"));
    if (!id) {
        return std::nullopt;
    }
    // The two flags are always opposite: a dislike sends Like "0" and Dislike "1". Data is copied
    // from the row unchanged, even when it is empty.
    return Row{{QStringLiteral("IDMessage"), *id},
               {QStringLiteral("Like"), like ? QStringLiteral("1") : QStringLiteral("0")},
               {QStringLiteral("Dislike"), like ? QStringLiteral("0") : QStringLiteral("1")},
               {QStringLiteral("Data"), row.value(QStringLiteral("Data"))}};
}

Row KanbanTabActions::fileAdd(const PickedFile &file, const QString &description)
{
    // The type is judged from the name, not the content. Base64 writes 4 characters for every 3
    // bytes, so a file of maxFileBytes (4194304) becomes 5592408 characters.
    return {{QStringLiteral("Nome_Ficheiro"), file.name},
            {QStringLiteral("Descricao"), description},
            {QStringLiteral("Tipo"), fileType(file.name)},
            {QStringLiteral("Conteudo"), QString::fromLatin1(file.bytes.toBase64())}};
}

std::optional<Row> KanbanTabActions::fileDelete(const Row &row)
{
    const std::optional<QString> file = kanbanRowKey(row, QStringLiteral("Ficheiro"));
    if (!file) {
        return std::nullopt;
    }
    return Row{{QStringLiteral("Ficheiro"), *file}, {QStringLiteral("Data"), row.value(QStringLiteral("Data"))}};
}

Row KanbanTabActions::mapsSave(const QString &address, const QString &latitude, const QString &longitude)
{
    // X carries the latitude and Y the longitude, the reverse of the usual map axes. Swapping them
    // would still produce a well-formed row, so the mistake would not show here.
    return {{QStringLiteral("Morada"), address}, {QStringLiteral("X"), latitude}, {QStringLiteral("Y"), longitude}};
}

std::optional<QString> KanbanTabActions::coordinatesError(const QString &latitude, const QString &longitude)
{
    // Read as the back end reads them: no "nan", no exponent, nothing after the number.
    for (const FieldRules::Checked &checked : {FieldRules::latitude(latitude), FieldRules::longitude(longitude)}) {
        // Latitude comes first in the list, so for "95" and "200" only the latitude's sentence is
        // returned.
        if (!checked.ok()) {
            return FieldRuleText::office(checked);
        }
    }
    return std::nullopt;
}

Row KanbanTabActions::linkAdd(const QString &url, const QString &note)
{
    return {{QStringLiteral("URL"), url}, {QStringLiteral("Observacao"), note}};
}

std::optional<Row> KanbanTabActions::linkDelete(const Row &row)
{
    const std::optional<QString> link = kanbanRowKey(row, QStringLiteral("Link"));
    if (!link) {
        return std::nullopt;
    }
    return Row{{QStringLiteral("Link"), *link}};
}

// A name not listed here counts as another, which suits removals and reactions. A new operation
// that adds something must be listed in the first test and given its own wording in offeredText().
KanbanTabActions::Retry KanbanTabActions::retryOf(const QString &operation)
{
    if (operation == u"Note.Add" || operation == u"File.Add" || operation == u"Link.Add" || operation == u"User.Add") {
        return Retry::offered;
    }
    if (operation == u"Save" || operation == u"Wait" || operation == u"Maps.Save") {
        return Retry::byKey;
    }
    return Retry::another;
}

QString KanbanTabActions::offeredText(const QString &operation)
{
    // Names other than the first three get the sentence about a user, so call this only for
    // operations that retryOf() reports as offered.
    const QString first = operation == u"Note.Add" ? QStringLiteral("A nota enviada antes ficou gravada")
        : operation == u"File.Add"                  ? QStringLiteral("O ficheiro enviado antes ficou gravado")
        : operation == u"Link.Add"                  ? QStringLiteral("O link enviado antes ficou gravado")
                                                    : QStringLiteral("O utilizador enviado antes ficou adicionado");
    return first + QStringLiteral(" tal como foi, uma só vez. A alteração feita depois não foi enviada: continua aqui "
                                  "para a adicionar, se quiser.");
}
