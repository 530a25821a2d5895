#include "entities/office/entity_kept_writes.h"
#include "core/client/quenzor_service.h"

#include "core/errors/quenzor_exception.h"
#include "entities/entity_form_tabs.h"

namespace {

QString keyText(const char *latin1)
{
    return QString::fromLatin1(latin1);
}

const QString codeColumn = keyText("Entidade");
const QString stampColumn = keyText("Data_Alteracao");

// Names and codes as the back end compares them: without case, spaces around left out.
QString comparable(const QString &column, const QString &value)
{
    Q_UNUSED(column);
    return value.trimmed().toCaseFolded();
}

struct SentRequest
{
    QString query;
    Row fields;
};

SentRequest sentOf(const OutboxWrite &write)
{
    const std::optional<OutboxWrite::OfficeRequest> request = OutboxWrite::readOfficeRequest(write.request);
    return request ? SentRequest{request->query, request->fields} : SentRequest();
}

QString plainAction(const QString &action)
{
    return QuenzorService::withoutSide(action);
}

QCoro::Task<Rows> readNothing()
{
    co_return Rows();
}

// A customer tab's nouns, for what the clerk is told.
struct TabWords
{
    QString noun;      // "A morada"
    QString lower;     // "a morada"
    QString list;      // "moradas"
    QString stored;    // "gravada"
    QString created;   // "criada"
};

TabWords wordsOf(int tab)
{
    switch (tab) {
    case 1:
        return {QStringLiteral("O contacto"), QStringLiteral("o contacto"), QStringLiteral("contactos"),
                QStringLiteral("gravado"), QStringLiteral("criado")};
    case 2:
        return {QStringLiteral("A morada"), QStringLiteral("a morada"), QStringLiteral("moradas"),
                QStringLiteral("gravada"), QStringLiteral("criada")};
    case 6:
        return {QStringLiteral("O ficheiro"), QStringLiteral("o ficheiro"), QStringLiteral("ficheiros"),
                QStringLiteral("anexado"), QStringLiteral("anexado")};
    case 7:
        return {QStringLiteral("O acesso"), QStringLiteral("o acesso"), QStringLiteral("acessos"),
                QStringLiteral("criado"), QStringLiteral("criado")};
    default:
        return {QStringLiteral("O registo"), QStringLiteral("o registo"), QStringLiteral("registos"),
                QStringLiteral("gravado"), QStringLiteral("criado")};
    }
}

} // namespace

namespace EntityKeptWrites {

QString createBaseline(const Rows &listed)
{
    return SentRows::baselineOf(listed, {codeColumn});
}

SentRowShape createShape(const Row &sent)
{
    SentRowShape shape;
    shape.keyColumns = {codeColumn};
    shape.sentToColumn = SentRows::filledPairs(sent, {{keyText("Nome"), keyText("Nome")},
                                          {keyText("Contribuinte"), keyText("Contribuinte")}});
    shape.comparable = comparable;
    return shape;
}

bool sameCustomer(const Row &sent, const Row &typed)
{
    const auto same = [&sent, &typed](const char *field) {
        const QString first = comparable(QString(), sent.value(keyText(field)));
        return !first.isEmpty() && first == comparable(QString(), typed.value(keyText(field)));
    };
    return same("Nome") || same("Contribuinte");
}

QString createQuery(const Row &sent)
{
    return sent.value(keyText("Nome")).trimmed();
}

KeptWriteFinding changeFound(const Rows &read, const Row &sent)
{
    const QString code = sent.firstNonBlank({codeColumn, keyText("Codigo")}).trimmed();
    for (const Row &record : read) {
        if (!code.isEmpty() && record.firstNonBlank({codeColumn, keyText("Codigo")}).trimmed() != code) {
            continue;
        }
        int compared = 0;
        for (const auto &[field, value] : sent) {
            if (field == stampColumn || value.trimmed().isEmpty() || !record.contains(field)) {
                continue;
            }
            if (comparable(field, record.value(field)) != comparable(field, value)) {
                return KeptWriteFinding::notApplied;
            }
            ++compared;
        }
        return compared > 0 ? KeptWriteFinding::applied : KeptWriteFinding::cannotTell;
    }
    return KeptWriteFinding::cannotTell;
}

bool tellsTab(int tab)
{
    return tab == 1 || tab == 2 || tab == 6 || tab == 7;
}

QString tabBaseline(int tab, const Rows &rows)
{
    return SentRows::baselineOf(rows, tabShape(tab, Row()).keyColumns);
}

SentRowShape tabShape(int tab, const Row &sent)
{
    SentRowShape shape;
    shape.comparable = comparable;
    switch (tab) {
    case 1:
        shape.keyColumns = {keyText("Contacto")};
        shape.sentToColumn = SentRows::filledPairs(sent, {{keyText("Nome"), keyText("Nome")},
                                              {keyText("Observacoes"), keyText("Observacoes")}});
        break;
    case 2:
        shape.keyColumns = {keyText("Codigo_Morada")};
        shape.sentToColumn = SentRows::filledPairs(sent, {{keyText("Morada"), keyText("Morada1")},
                                              {keyText("Numero"), keyText("Numero")},
                                              {keyText("Morada2"), keyText("Morada2")},
                                              {keyText("Localidade"), keyText("Localidade")},
                                              {keyText("Codigo_Postal"), keyText("Codigo_Postal")}});
        break;
    case 6:
        shape.keyColumns = {keyText("Ficheiro")};
        shape.sentToColumn = SentRows::filledPairs(sent, {{keyText("Nome_Ficheiro"), keyText("Nome_Ficheiro")},
                                              {keyText("Descricao"), keyText("Nome")}});
        break;
    case 7:
        // The password is never read back: the user and the level tell the login.
        shape.keyColumns = {keyText("User")};
        shape.sentToColumn = SentRows::filledPairs(sent, {{keyText("User"), keyText("User")}, {keyText("Nivel"), keyText("Nivel")}});
        break;
    default:
        break;
    }
    return shape;
}

QString tabRowKey(int tab)
{
    return tab == 1 ? keyText("Contacto") : tab == 2 ? keyText("Codigo_Morada") : QString();
}

int tabOf(const QString &action)
{
    const QString plain = plainAction(action);
    if (plain == u"Entity.File.Upload") {
        return 6;
    }
    for (int tab = 1; tab <= 8; ++tab) {
        if (plain == keyText("Entity.") + EntityFormTabs::tab(tab).section + keyText(".Create")) {
            return tab;
        }
    }
    return 0;
}

KeptWriteRule::Area area(Lookup lookup)
{
    KeptWriteRule::Area out;
    out.read = [lookup](OutboxWrite write) -> QCoro::Task<Rows> {
        const QString action = plainAction(write.action);
        const SentRequest sent = sentOf(write);
        if (!lookup) {
            return readNothing();
        }
        if (action == u"Entity.Create") {
            return lookup(keyText("Entity.Query"), createQuery(sent.fields));
        }
        if (action == u"Entity.Update") {
            return lookup(keyText("Entity.Read"), sent.query);
        }
        const int tab = tabOf(action);
        if (tellsTab(tab)) {
            return lookup(EntityFormTabs::tab(tab).queryAction, sent.query);
        }
        return readNothing();
    };
    out.recognise = [](const OutboxWrite &write, const Rows &rows) {
        const QString action = plainAction(write.action);
        const SentRequest sent = sentOf(write);
        if (action == u"Entity.Create") {
            return SentRows::find(write.baseline, rows, sent.fields, createShape(sent.fields));
        }
        if (action == u"Entity.Update") {
            return changeFound(rows, sent.fields);
        }
        const int tab = tabOf(action);
        if (tellsTab(tab)) {
            return SentRows::find(write.baseline, rows, sent.fields, tabShape(tab, sent.fields));
        }
        return KeptWriteFinding::cannotTell;
    };
    return out;
}

QString sentence(const QString &action, KeptWriteFinding finding)
{
    const QString plain = plainAction(action);
    const bool applied = finding == KeptWriteFinding::applied;
    const bool absent = finding == KeptWriteFinding::notApplied;
    if (plain == u"Entity.Create") {
        return applied ? QStringLiteral("O cliente que tinha ficado sem resposta do servidor ficou criado, uma só vez.")
            : absent   ? QStringLiteral("O cliente que ficou sem resposta do servidor não ficou criado: carregue em "
                                        "criar de novo para o enviar, sem o repetir.")
                       : QStringLiteral("Não é possível saber se o cliente que ficou sem resposta do servidor ficou "
                                        "criado: procure-o na lista de clientes antes de o criar de novo.");
    }
    if (plain == u"Entity.Update") {
        return applied ? QStringLiteral("A alteração que tinha ficado sem resposta do servidor ficou gravada: o "
                                        "cliente mostra-a como está agora.")
                       : KeptWriteRule::sentenceFor(finding);
    }
    const int tab = tabOf(plain);
    if (!tellsTab(tab)) {
        return KeptWriteRule::sentenceFor(finding);
    }
    const TabWords words = wordsOf(tab);
    if (applied) {
        return words.noun + QStringLiteral(" ficou ") + words.stored + QStringLiteral(" no cliente, uma só vez.");
    }
    if (absent) {
        return words.noun + QStringLiteral(" não aparece no cliente: grave de novo para enviar o pedido, sem o repetir.");
    }
    return QStringLiteral("Não é possível saber se ") + words.lower + QStringLiteral(" ficou ") + words.stored
        + QStringLiteral(": confira a lista de ") + words.list + QStringLiteral(" antes de gravar de novo.");
}

QString takenOverText(const QString &code)
{
    return QStringLiteral("O cliente %1 já tinha ficado criado com estes dados, pela criação que ficou sem resposta do "
                          "servidor: não foi criado outro. O formulário mostra-o e passa a alterá-lo.")
        .arg(code);
}

QString keptOnFormText(bool isNew)
{
    return isNew ? QStringLiteral("Sem resposta do servidor: o cliente pode já ter ficado criado. O pedido ficou guardado "
                                  "neste computador: carregue de novo em criar para o confirmar, sem o criar duas vezes.")
                 : QStringLiteral("Sem resposta do servidor: a alteração pode já ter ficado gravada. O pedido ficou "
                                  "guardado neste computador: carregue de novo em alterar para a confirmar, sem a repetir.");
}

QString keptAsSentText(int tab)
{
    const TabWords words = wordsOf(tab);
    return words.noun + QStringLiteral(" já tinha ficado ") + words.created
        + QStringLiteral(" tal como foi enviado primeiro, e não é alterado por aqui: não foi ") + words.created
        + QStringLiteral(" outra vez. Para o mudar, elimine-o e crie-o de novo.");
}

} // namespace EntityKeptWrites
