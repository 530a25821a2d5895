/*
 * Fills the card board with sample data in two separate ways. `seed` writes a fixed set from the
 * two tables below: a second user, two templates, their boards and cards in various stages.
 * `seedCards` generates any number of further cards on the boards of the OFICINA template, so it
 * needs the rows of `seed` to be there first. Both turn day offsets into dates through
 * `kanbanDay`, and both write for company "x" only, which must already exist.
 */
#include "handlers/kanban_sample_data.h"

#include "handler_context.h"
#include "session_rows.h"

#include <QSqlQuery>

namespace {

// One column of a template. `capacity` is text, where an empty string means no limit, and `dragTo`
// holds the ids of the boards a card may move on to, separated by commas; an empty one makes the
// column a last stage.
struct KanbanBoardSeed
{
    const char *templateCode;
    const char *id;
    const char *title;
    const char *color;
    const char *capacity;
    const char *dragTo;
};

// One sample card, with its dates kept as offsets so that the data does not age with the source.
// `board` must be an id from the board table, and an empty `wait` or `canceled` means that the
// state does not apply.
struct KanbanCardSeed
{
    const char *id;
    const char *board;
    const char *label;
    const char *title; // the customer
    const char *description;
    const char *color;
    const char *priority;
    int progress;
    int startedDaysAgo;
    int dueInDays;          // from the start
    int finishedDaysAgo;    // -1: not finished
    const char *wait;
    const char *canceled;
    const char *user;
};

// The order counts: positions are handed out from top to bottom, and the first row of each
// template is the column where new cards land.
const KanbanBoardSeed kanbanBoardSeeds[] = {
    {"OFICINA", "ENTRADA", "Entrada", "#1B7485", "", "DIAGNOSTICO"},
    {"OFICINA", "DIAGNOSTICO", "Diagnóstico", "Orange", "5", "REPARACAO"},
    {"OFICINA", "REPARACAO", "Em reparação", "Red", "4", "PRONTO"},
    {"OFICINA", "PRONTO", "Pronto", "Green", "", "ENTREGUE"},
    {"OFICINA", "ENTREGUE", "Entregue", "Gray", "", ""},
    {"GARANTIA", "G-RECEBIDA", "Recebida", "Purple", "", "G-ANALISE"},
    {"GARANTIA", "G-ANALISE", "Em análise", "Teal", "3", "G-RESOLVIDA"},
    {"GARANTIA", "G-RESOLVIDA", "Resolvida", "", "", ""},
};

// The cards cover the cases the board has to show: open, waiting, cancelled and finished ones,
// with and without a colour, and texts with quotes, markup and accents. The one finished 55 days
// ago tests periods that should leave it out.
const KanbanCardSeed kanbanCardSeeds[] = {
    {"c7a1e0f2-0001-4000-8000-000000000001", "ENTRADA", "Portátil Asus VivoBook", "Marta Silva",
     "Não liga. Cliente indica que caiu líquido no teclado.", "#D32F2F", "High", 0, 1, 5, -1, "", "", "demo"},
    {"c7a1e0f2-0002-4000-8000-000000000002", "ENTRADA", "iPhone 12 — ecrã partido", "João Costa",
     "Substituir ecrã e película. Orçamento aceite por telefone.", "", "Medium", 5, 2, 3, -1, "", "", "tecnico"},
    {"c7a1e0f2-0003-4000-8000-000000000003", "DIAGNOSTICO", "Máquina de café Delta Q", "Café Central",
     "Fuga de água pela base; verificar bomba e vedantes.", "Orange", "Low", 20, 4, 7, -1, "", "", "tecnico"},
    {"c7a1e0f2-0004-4000-8000-000000000004", "DIAGNOSTICO", "Impressora HP LaserJet", "Escritório Ribeiro & Filhos",
     "<b>Encrava papel</b> na bandeja 2. Aguarda rolo de alimentação encomendado ao fornecedor.", "Khaki", "Medium",
     35, 8, 10, -1, "yes", "", "demo"},
    {"c7a1e0f2-0005-4000-8000-000000000005", "REPARACAO", "Smart TV Samsung 55\"", "Ana Martins",
     "Sem imagem, com som. Placa T-CON substituída; em teste de 24 horas.", "Blue", "High", 60, 6, 6, -1, "", "",
     "tecnico"},
    {"c7a1e0f2-0006-4000-8000-000000000006", "REPARACAO", "Tablet Lenovo Tab M10", "Rui Fernandes",
     "Conector de carga solto; soldar novo conector USB-C.", "Teal", "Medium", 75, 5, 4, -1, "", "", "demo"},
    {"c7a1e0f2-0007-4000-8000-000000000007", "REPARACAO", "PC fixo — disco a falhar", "Papelaria Aurora",
     "Clonar disco para SSD de 500 GB e reinstalar o programa de faturação.", "", "Low", 50, 9, 5, -1, "", "",
     "tecnico"},
    {"c7a1e0f2-0008-4000-8000-000000000008", "PRONTO", "Consola PS5 — sobreaquecimento", "Tiago Lopes",
     "Limpeza interna e nova pasta térmica. Pronta para levantar.", "Green", "Medium", 100, 12, 7, -1, "", "", "demo"},
    {"c7a1e0f2-0009-4000-8000-000000000009", "PRONTO", "Telemóvel Xiaomi — bateria", "Beatriz Nunes",
     "Bateria substituída; cliente avisada por SMS.", "", "Low", 100, 7, 3, -1, "", "", "tecnico"},
    {"c7a1e0f2-0010-4000-8000-000000000010", "ENTREGUE", "Router — configuração Wi-Fi", "Restaurante O Pátio",
     "Configuração de rede de convidados e atualização de firmware.", "Navy", "Low", 100, 8, 2, 3, "", "", "demo"},
    {"c7a1e0f2-0011-4000-8000-000000000011", "ENTREGUE", "Portátil HP — teclado", "Carlos Pinto",
     "Teclado substituído &amp; limpeza geral.", "", "Medium", 100, 20, 7, 10, "", "", "tecnico"},
    {"c7a1e0f2-0012-4000-8000-000000000012", "ENTREGUE", "Aspirador Dyson V11", "Sofia Almeida",
     "Orçamento recusado pela cliente; devolvido sem reparação.", "Pink", "Low", 10, 15, 5, 6, "", "yes", "demo"},
    {"c7a1e0f2-0013-4000-8000-000000000013", "ENTREGUE", "Monitor LG 27\"", "Hugo Matos",
     "Fonte de alimentação substituída.", "", "Low", 100, 70, 10, 55, "", "", "tecnico"},
    {"c7a1e0f2-0014-4000-8000-000000000014", "G-RECEBIDA", "Frigorífico Bosch — garantia", "Luísa Reis",
     "Não arrefece; pedido de garantia ao fabricante.", "Purple", "High", 0, 3, 15, -1, "", "", "demo"},
    {"c7a1e0f2-0015-4000-8000-000000000015", "G-ANALISE", "Auscultadores Sony — garantia", "Pedro Gomes",
     "Canal esquerdo sem som; aguarda resposta do fabricante.", "", "Low", 40, 10, 20, -1, "yes", "", "tecnico"},
};

// A negative offset gives a day after the creation day, which is how due dates in the future are
// made.
QString kanbanDay(const QDate &createdOn, int daysAgo)
{
    return createdOn.addDays(-daysAgo).toString(Qt::ISODate);
}

} // namespace

namespace KanbanSampleData {

// Writes parents before children: templates, then boards, then cards. The inserts are plain ones
// with fixed keys, so this is meant for a database that does not hold the sample rows yet.
void seed(QSqlDatabase &db, const QDate &createdOn)
{
    // A second sign-in user of "x": the workshop's technician (password "tecnico").
    const QByteArray salt = QByteArrayLiteral("kivo-sample-tecnico");
    runSql(db,
           QStringLiteral("INSERT INTO users (name, salt, hash, language, level, seller) VALUES (?, ?, ?, 'PT', '2', '0')"),
           {QStringLiteral("tecnico"), salt, passwordHash(QStringLiteral("tecnico"), salt)});
    // This link is what makes the user appear among the board users that the lookup returns for
    // the company.
    runSql(db, QStringLiteral("INSERT INTO user_companies (user_name, company, position) VALUES ('tecnico', 'x', 3)"));

    runSql(db, QStringLiteral("INSERT INTO kanban_templates (company, code, label, position) VALUES "
                              "('x', 'OFICINA', 'Oficina', 1), ('x', 'GARANTIA', 'Garantias', 2)"));
    int position = 0;
    for (const KanbanBoardSeed &b : kanbanBoardSeeds) {
        // The position runs on across templates, so the GARANTIA boards get 6 to 8. That does no
        // harm, as boards are read one template at a time and only their order matters.
        runSql(db,
               QStringLiteral("INSERT INTO kanban_boards (company, template, id, title, color, capacity, drag_to, "
                              "position) VALUES ('x', ?, ?, ?, ?, ?, ?, ?)"),
               {QString::fromUtf8(b.templateCode), QString::fromUtf8(b.id), QString::fromUtf8(b.title),
                QString::fromUtf8(b.color), QString::fromUtf8(b.capacity), QString::fromUtf8(b.dragTo), ++position});
    }
    position = 0;
    for (const KanbanCardSeed &c : kanbanCardSeeds) {
        const int started = c.startedDaysAgo;
        // The due day is the start offset less the days allowed: started 8 days ago with 10 days
        // to go gives -2, two days after creation. For an unfinished card (-1) an empty value is
        // bound and NULLIF stores NULL, which the board query reads as open.
        runSql(db,
               QStringLiteral("INSERT INTO kanban_cards (id, company, board, label, title, description, color, "
                              "priority, progress, start_date, end_date, wait, canceled, user, finished_on, position) "
                              "VALUES (?, 'x', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, NULLIF(?, ''), ?)"),
               {QString::fromUtf8(c.id), QString::fromUtf8(c.board), QString::fromUtf8(c.label),
                QString::fromUtf8(c.title), QString::fromUtf8(c.description), QString::fromUtf8(c.color),
                QString::fromUtf8(c.priority), c.progress, kanbanDay(createdOn, started),
                kanbanDay(createdOn, started - c.dueInDays), QString::fromUtf8(c.wait), QString::fromUtf8(c.canceled),
                QString::fromUtf8(c.user),
                c.finishedDaysAgo < 0 ? QString() : kanbanDay(createdOn, c.finishedDaysAgo),
                ++position});
    }
}

// Adds `count` generated cards in a single transaction, so either all of them are stored or none.
// Returns false if the transaction cannot start, a row fails or the commit fails. Nothing is
// random: the same index always gives the same card, apart from its dates, which follow `today`.
bool seedCards(QSqlDatabase &db, int count, const QDate &today)
{
    static const char *const boards[] = {"ENTRADA", "DIAGNOSTICO", "REPARACAO", "PRONTO", "ENTREGUE"};
    static const char *const things[] = {"Portátil", "Telemóvel", "Tablet", "Impressora", "Monitor", "Consola"};
    static const char *const faults[] = {
        "Não liga.", "Ecrã partido; cliente pede orçamento antes da reparação.",
        "Bateria não carrega e aquece muito durante a carga; verificar conector, placa e bateria.", ""};
    static const char *const priorities[] = {"High", "Medium", "Low"};
    if (!db.transaction()) {
        return false;
    }
    QSqlQuery insert(db);
    // The ids depend only on the index, so a second run meets rows that exist and OR IGNORE passes
    // over them; asking for a larger count adds just the extra cards. `finished_on` is not listed,
    // so all of these cards are open, even in the last column.
    insert.prepare(QStringLiteral("INSERT OR IGNORE INTO kanban_cards (id, company, board, label, title, description, "
                                  "priority, progress, start_date, end_date, user, position) "
                                  "VALUES (?, 'x', ?, ?, ?, ?, ?, ?, ?, ?, 'demo', ?)"));
    for (int i = 0; i < count; ++i) {
        const int started = i % 28;
        // Values are bound by position and must follow the column order of the INSERT. The index
        // is padded to four digits, so card 12 gets `5eed0000-0012-` at the start of its id.
        insert.addBindValue(QStringLiteral("5eed0000-%1-4000-8000-000000000000").arg(i, 4, 10, QLatin1Char('0')));
        insert.addBindValue(QString::fromLatin1(boards[i % 5]));
        insert.addBindValue(QStringLiteral("%1 nº %2").arg(QString::fromUtf8(things[i % 6])).arg(i + 1));
        insert.addBindValue(QStringLiteral("Cliente %1").arg(i % 97 + 1));
        insert.addBindValue(QString::fromUtf8(faults[i % 4]));
        insert.addBindValue(QString::fromLatin1(priorities[i % 3]));
        // Spreads progress over 0 to 100: index 3 gives 111 % 101 = 10.
        insert.addBindValue((i * 37) % 101);
        insert.addBindValue(kanbanDay(today, started));
        // Due seven days after the start. With starts 0 to 27 days back, a card started 3 days ago
        // is due in 4 days, and one started 20 days ago has been overdue for 13.
        insert.addBindValue(kanbanDay(today, started - 7));
        // Starts at 1000 so that the generated cards sort behind the fixed sample cards, whose
        // positions are 1 to 15.
        insert.addBindValue(1000 + i);
        if (!insert.exec()) {
            db.rollback();
            return false;
        }
    }
    return db.commit();
}

} // namespace KanbanSampleData
