/*
 * Works out how a create that got no answer is followed up, and words what the clerk reads about
 * it. Two tables keyed by tab number drive it: rowKeyOf gives the fields that name a row, wordsOf
 * the Portuguese nouns with their gender. tabOf turns an action into a tab number, rowNamed takes
 * the row's key from the answer, and changeOf with changeAction turn a correction into an update
 * of that row. The functions only compute from their arguments: no state is kept between calls.
 */
#include "entities/office/entity_kept_writes.h"

#include "core/client/quenzor_service.h"
#include "entities/entity_form_tabs.h"

namespace {

// Each byte becomes one character, so the literals must stay plain ASCII; an accented letter in a
// UTF-8 source would come out as two wrong characters. Accented texts use QStringLiteral instead.
QString keyText(const char *latin1)
{
    return QString::fromLatin1(latin1);
}

// How a tab's answer names the row it made, and where a change names that row.
struct RowKey
{
    // The field of the create's answer.
    QString answered;
    // The field of a change that names the row to change.
    QString changed;
    // The change names the row by the same field the clerk types: a correction of it is
    // another row, not a change of this one.
    bool typed = false;
};

// An empty `changed` marks a tab whose rows take no update, as with 6 and 7. An unknown tab gets
// both fields empty, so it neither names a row nor changes one.
RowKey rowKeyOf(int tab)
{
    switch (tab) {
    case 1:
        return {keyText("Contacto"), keyText("Contacto"), false};
    case 2:
        return {keyText("Codigo_Morada"), keyText("Codigo_Morada"), false};
    case 3:
        // The change names the row by a field of its own, so the correction can carry a new
        // Codigo_MM while Original_Codigo_MM still points at the row that was created. Tab 4 works
        // the same way.
        return {keyText("Codigo_MM"), keyText("Original_Codigo_MM"), false};
    case 4:
        return {keyText("Relacionado"), keyText("Original_Relacionado"), false};
    case 5:
        return {keyText("Variavel"), keyText("Variavel"), true};
    case 8:
        return {keyText("Referencia"), keyText("Referencia"), true};
    case 6:
        return {keyText("Ficheiro"), QString(), false};
    case 7:
        return {keyText("User"), QString(), false};
    default:
        return {};
    }
}

// A tab's nouns, for what the clerk is told.
struct TabWords
{
    QString noun;    // "A morada"
    QString lower;   // "a morada"
    QString list;    // "moradas"
    QString stored;  // "gravada"
    QString created; // "criada"
};

// The last letters of `stored` and `created` are used as gender endings by the sentences below, so
// each must agree with its noun: "gravada" with "a morada", "gravado" with "o contacto".
TabWords wordsOf(int tab)
{
    switch (tab) {
    case 1:
        return {QStringLiteral("O contacto"), QStringLiteral("o contacto"), QStringLiteral("contactos"),
                QStringLiteral("gravado"), QStringLiteral("criado")};
    case 2:
        return {QStringLiteral("A morada"), QStringLiteral("a morada"), QStringLiteral("moradas"),
                QStringLiteral("gravada"), QStringLiteral("criada")};
    case 3:
        return {QStringLiteral("A marca e modelo"), QStringLiteral("a marca e modelo"),
                QStringLiteral("marcas e modelos"), QStringLiteral("gravada"), QStringLiteral("criada")};
    case 4:
        return {QStringLiteral("O relacionado"), QStringLiteral("o relacionado"), QStringLiteral("relacionados"),
                QStringLiteral("gravado"), QStringLiteral("criado")};
    case 5:
        return {QStringLiteral("A variável"), QStringLiteral("a variável"), QStringLiteral("variáveis"),
                QStringLiteral("gravada"), QStringLiteral("criada")};
    case 6:
        return {QStringLiteral("O ficheiro"), QStringLiteral("o ficheiro"), QStringLiteral("ficheiros"),
                QStringLiteral("anexado"), QStringLiteral("anexado")};
    case 7:
        return {QStringLiteral("O acesso"), QStringLiteral("o acesso"), QStringLiteral("acessos"),
                QStringLiteral("criado"), QStringLiteral("criado")};
    case 8:
        return {QStringLiteral("O preço especial"), QStringLiteral("o preço especial"), QStringLiteral("preços"),
                QStringLiteral("gravado"), QStringLiteral("criado")};
    default:
        return {QStringLiteral("O registo"), QStringLiteral("o registo"), QStringLiteral("registos"),
                QStringLiteral("gravado"), QStringLiteral("criado")};
    }
}

QString onRecord(bool supplier)
{
    return supplier ? QStringLiteral("no fornecedor") : QStringLiteral("no cliente");
}

} // namespace

namespace EntityKeptWrites {

int tabOf(const QString &action)
{
    const QString plain = QuenzorService::withoutSide(action);
    // An upload does not end in ".Create", so the loop below could not match it.
    if (plain == u"Entity.File.Upload") {
        return 6;
    }
    for (int tab = 1; tab <= 8; ++tab) {
        // The name is rebuilt from the tab's section: with "Address" as the section of tab 2,
        // "Entity.Address.Create" gives 2. Tab 0 is not tried, which leaves 0 free to mean no
        // match.
        if (plain == keyText("Entity.") + EntityFormTabs::tab(tab).section + keyText(".Create")) {
            return tab;
        }
    }
    return 0;
}

bool changesRows(int tab)
{
    return !rowKeyOf(tab).changed.isEmpty();
}

QString rowNamed(int tab, const Rows &answer)
{
    const QString field = rowKeyOf(tab).answered;
    if (field.isEmpty()) {
        return QString();
    }
    // The first row with a non-blank value decides and blank ones are passed over: values "" and "
    // 4 " give "4".
    for (const Row &row : answer) {
        const QString key = row.value(field).trimmed();
        if (!key.isEmpty()) {
            return key;
        }
    }
    return QString();
}

std::optional<Row> changeOf(int tab, const Row &corrected, const QString &key)
{
    const RowKey rowKey = rowKeyOf(tab);
    // Without an update for the tab, or without a key, a change could not say which row it is for.
    if (rowKey.changed.isEmpty() || key.trimmed().isEmpty()) {
        return std::nullopt;
    }
    // On tab 8 with key "A1", a correction whose Referencia is "A2" gives nothing, because it
    // would be another article; "A1 " still passes, as both sides are trimmed.
    if (rowKey.typed && corrected.value(rowKey.changed).trimmed() != key.trimmed()) {
        return std::nullopt;
    }
    Row change = corrected;
    // The key goes into the copy, so `corrected` stays as typed. For tab 3 with key "4" and a
    // corrected Codigo_MM of "9", the change holds Codigo_MM "9" and Original_Codigo_MM "4".
    change.insert(rowKey.changed, key.trimmed());
    return change;
}

QString changeAction(const QString &createAction)
{
    QString update = createAction;
    // Only the ending is swapped, so whatever stands before it is kept. An action with another
    // ending, such as "Entity.File.Upload", comes back unchanged.
    if (update.endsWith(u".Create")) {
        update.chop(int(qstrlen(".Create")));
        update += keyText(".Update");
    }
    return update;
}

QString rowKeptText(int tab, bool supplier)
{
    const TabWords words = wordsOf(tab);
    // Completes the cut words below: "gravada" gives "a", hence "guardada", "pedida" and "dessa".
    const QChar gender = words.stored.back();
    QString out = words.noun + QStringLiteral(" fica guardad") + gender
        + QStringLiteral(" neste computador e vai de novo, tal como foi pedid") + gender
        + QStringLiteral(", ao gravar outra vez");
    // Tabs without an update end the sentence here, since no correction could follow as a change.
    if (!changesRows(tab)) {
        return out + QLatin1Char('.');
    }
    // section() drops the article, because "dessa" already stands in its place: "a marca e modelo"
    // becomes "marca e modelo".
    return out + QStringLiteral(": uma correção vai depois da resposta, como alteração dess") + gender + QLatin1Char(' ')
        + words.lower.section(QLatin1Char(' '), 1, -1) + QLatin1Char(' ') + onRecord(supplier) + QLatin1Char('.');
}

QString rowAppliedText(int tab, bool supplier)
{
    const TabWords words = wordsOf(tab);
    return words.noun + QStringLiteral(" ficou ") + words.stored + QLatin1Char(' ') + onRecord(supplier)
        + QStringLiteral(", uma só vez.");
}

QString rowCorrectedText(int tab, bool supplier)
{
    const TabWords words = wordsOf(tab);
    return words.noun + QStringLiteral(" ficou ") + words.stored + QLatin1Char(' ') + onRecord(supplier)
        + QStringLiteral(", uma só vez, com a correção.");
}

QString rowWaitsText(int tab, bool supplier)
{
    const TabWords words = wordsOf(tab);
    return QStringLiteral("O servidor ainda não respondeu a ") + words.lower + QStringLiteral(" que ficou sem resposta ")
        + onRecord(supplier) + QStringLiteral(": a correção espera por essa resposta. Grave de novo mais tarde.");
}

QString rowNotNamedText(int tab, bool supplier)
{
    const TabWords words = wordsOf(tab);
    // The last letter of `created` completes "enviad" below, so "criada" gives "enviada".
    return words.noun + QStringLiteral(" ficou ") + words.created + QLatin1Char(' ') + onRecord(supplier)
        + QStringLiteral(" tal como foi enviad") + words.created.back()
        + QStringLiteral(" primeiro, mas o servidor não disse qual é: a correção não foi enviada. A lista de ")
        + words.list + QStringLiteral(" mostra o que ficou gravado; corrija lá a linha certa.");
}

QString keptAsSentText(int tab)
{
    // The pronouns in this text are fixed in the masculine, which suits the file and the access of
    // tabs 6 and 7, the two without an update.
    const TabWords words = wordsOf(tab);
    return words.noun + QStringLiteral(" já tinha ficado ") + words.created
        + QStringLiteral(" tal como foi enviado primeiro, e não é alterado por aqui: não foi ") + words.created
        + QStringLiteral(" outra vez. Para o mudar, elimine-o e crie-o de novo.");
}

QString recordSentence(const QString &action, KeptWriteAnswer answer, const QString &words, bool supplier)
{
    const QString plain = QuenzorService::withoutSide(action);
    const QString noun = supplier ? QStringLiteral("O fornecedor") : QStringLiteral("O cliente");
    // Only an applied write is worded here, as a creation for "Entity.Create" and as a change for
    // any other action. Other answers get the general sentence of KeptWriteRule, built from
    // `words`.
    if (answer == KeptWriteAnswer::applied) {
        return plain == u"Entity.Create"
            ? noun + QStringLiteral(" que tinha ficado sem resposta do servidor ficou criado, uma só vez.")
            : QStringLiteral("A alteração que tinha ficado sem resposta do servidor ficou gravada: ")
                + noun.toLower() + QStringLiteral(" mostra-a como está agora.");
    }
    return KeptWriteRule::sentenceFor(answer, words);
}

QString takenOverText(const QString &code, bool supplier)
{
    return (supplier ? QStringLiteral("O fornecedor %1") : QStringLiteral("O cliente %1")).arg(code)
        + QStringLiteral(" já tinha ficado criado pela criação que ficou sem resposta do servidor, enviada de novo "
                         "com o mesmo pedido: não foi criado outro. O formulário mostra-o e passa a alterá-lo.");
}

QString keptOnFormText(bool isNew, bool supplier)
{
    const QString noun = supplier ? QStringLiteral("o fornecedor") : QStringLiteral("o cliente");
    // The two texts differ in the button they tell the clerk to press again, "criar" for a new
    // record and "alterar" for an opened one.
    return isNew ? QStringLiteral("Sem resposta do servidor: ") + noun
            + QStringLiteral(" pode já ter ficado criado. O pedido ficou guardado neste computador: carregue de novo em "
                             "criar para o enviar tal como foi pedido, sem o criar duas vezes.")
                 : QStringLiteral("Sem resposta do servidor: a alteração pode já ter ficado gravada. O pedido ficou "
                                  "guardado neste computador: carregue de novo em alterar para a confirmar, sem a repetir.");
}

} // namespace EntityKeptWrites
