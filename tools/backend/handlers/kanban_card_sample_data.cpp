/*
 * Fills the card tables with sample rows and gives cards their fields from a template. The seed
 * first stores the field definitions of two templates, then goes through the sample company's
 * cards and copies the matching definitions to each one, with a starting value and a fresh stamp,
 * before adding its users, notes, file, history, address and link. The definitions must be stored
 * first, because the copying step reads them back from the database. Outside the seed, a card gets
 * its fields by the same kind of copy from its company's template, and history rows are added
 * through one shared insert.
 */
#include "handlers/kanban_card_sample_data.h"

#include "session_rows.h"

#include <QSqlQuery>
#include <QUuid>

namespace {

// One field definition of a template. The numbers are flags, 0 or 1, stored as they are in the
// integer columns; kanbanSave refuses a field whose readOnly or object flag is 1.
struct KanbanFieldSeed
{
    const char *templateCode;
    const char *bind;
    const char *label;
    const char *type;
    const char *options; // a JSON list, or empty
    int readOnly;
    int required;
    int object;
};

// The value is what a card stores and what a save is checked against; Name is the text to go with
// it. Changing a value here would leave cards that hold the old one outside their own list.
const char kanbanPriorityOptions[] =
    R"([{"value":"High","Name":"Alta"},{"value":"Medium","Name":"Média"},{"value":"Low","Name":"Baixa"}])";

// The order of the rows is the order of the fields on the card. A bind may appear once per
// template, as company, template and bind form the primary key.
const KanbanFieldSeed kanbanFieldSeeds[] = {
    {"OFICINA", "label", "Nome do cartão", "text", "", 0, 1, 0},
    {"OFICINA", "title", "Cliente", "text", "", 0, 1, 0},
    {"OFICINA", "serial", "N.º de série", "text", "", 1, 0, 0},
    {"OFICINA", "description", "Avaria", "textarea", "", 0, 1, 0},
    {"OFICINA", "budget", "Orçamento", "money", "", 0, 1, 0},
    {"OFICINA", "discount", "Desconto", "percent", "", 0, 0, 0},
    {"OFICINA", "end_date", "Entrega prevista", "date", "", 0, 0, 0},
    {"OFICINA", "priority", "Prioridade", "lov", kanbanPriorityOptions, 0, 0, 0},
    {"OFICINA", "color", "Cor", "color", "", 0, 0, 0},
    {"OFICINA", "progress", "Progresso", "progress", "", 0, 0, 0},
    {"OFICINA", "access", "Código de acesso", "password", "", 0, 0, 0},
    {"OFICINA", "contract", "Contrato", "text", "", 0, 0, 1},
    {"GARANTIA", "label", "Nome do cartão", "text", "", 0, 1, 0},
    {"GARANTIA", "title", "Cliente", "text", "", 0, 1, 0},
    {"GARANTIA", "claim", "N.º do pedido", "text", "", 0, 1, 0},
    {"GARANTIA", "description", "Descrição", "textarea", "", 0, 0, 0},
    {"GARANTIA", "end_date", "Resposta até", "date", "", 0, 0, 0},
    {"GARANTIA", "priority", "Prioridade", "lov", kanbanPriorityOptions, 0, 0, 0},
};

// Coordinates are kept as text, as in kanban_maps. x holds the latitude and y the longitude, so
// Lisbon is 38.7104 and -9.1376.
const struct
{
    const char *address;
    const char *x;
    const char *y;
} kanbanAddresses[] = {
    {"Rua Augusta 120, 1100-053 Lisboa", "38.7104", "-9.1376"},
    {"Avenida dos Aliados 45, 4000-065 Porto", "41.1488", "-8.6110"},
    {"Rua Ferreira Borges 80, 3000-180 Coimbra", "40.2089", "-8.4292"},
    {"Praça do Giraldo 12, 7000-508 Évora", "38.5714", "-7.9090"},
};

// Gives each copied field its own stamp, in the same eight-digit form that a save writes later.
QString kanbanNewStamp()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
}

// The value a sample card starts with: its own column for the binds the board shows.
QString kanbanSampleValue(const QSqlQuery &card, const QString &bind, int number)
{
    // The numbers are column positions in the card query of seed(). The label is column 11 because
    // it stands last there, so new columns should go after it.
    if (bind == QLatin1String("title")) {
        return card.value(2).toString();
    }
    if (bind == QLatin1String("label")) {
        return card.value(11).toString();
    }
    if (bind == QLatin1String("description")) {
        return card.value(3).toString();
    }
    if (bind == QLatin1String("end_date")) {
        return card.value(4).toString();
    }
    if (bind == QLatin1String("priority")) {
        return card.value(5).toString();
    }
    if (bind == QLatin1String("color")) {
        return card.value(6).toString();
    }
    if (bind == QLatin1String("progress")) {
        return card.value(7).toString();
    }
    if (bind == QLatin1String("serial")) {
        // From here on values are worked out from the card's running number, so each run gives the
        // same ones. Card 1 gets SN-240137 and a budget of 47.50.
        return QStringLiteral("SN-%1").arg(240100 + number * 37);
    }
    if (bind == QLatin1String("budget")) {
        return QString::number(35 + number * 12.5, 'f', 2);
    }
    if (bind == QLatin1String("claim")) {
        return QStringLiteral("GAR-%1").arg(5000 + number);
    }
    if (bind == QLatin1String("access")) {
        // Only cards with an even number get a code, so the samples show the field both filled and
        // blank: card 2 gets 1014, card 1 nothing.
        return number % 2 == 0 ? QStringLiteral("%1").arg(1000 + number * 7) : QString();
    }
    if (bind == QLatin1String("contract")) {
        // Padded to three digits, so card 7 gets CT-007.
        return QStringLiteral("CT-%1").arg(number, 3, 10, QLatin1Char('0'));
    }
    // Reached by binds without a rule above, such as discount, which start blank.
    return QString();
}

} // namespace

namespace KanbanCardSampleData {

void seed(QSqlDatabase &db, const QDate &createdOn)
{
    int position = 0;
    for (const KanbanFieldSeed &f : kanbanFieldSeeds) {
        // The position keeps counting from one template to the next, so GARANTIA starts at 13.
        // That does no harm, since fields are read for one template at a time and only their order
        // counts.
        runSql(db,
               QStringLiteral("INSERT INTO kanban_template_fields (company, template, position, bind, label, type, "
                              "options, read_only, required, object) VALUES ('x', ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               {QString::fromUtf8(f.templateCode), ++position, QString::fromUtf8(f.bind), QString::fromUtf8(f.label),
                QString::fromUtf8(f.type), QString::fromUtf8(f.options), f.readOnly, f.required, f.object});
    }
    QSqlQuery cards(db);
    // The join supplies the board's template and title. A card whose board is not found is left
    // out and gets no sample rows.
    cards.exec(QStringLiteral("SELECT c.id, b.template, c.title, c.description, c.end_date, c.priority, c.color, "
                              "c.progress, c.user, c.start_date, b.title, c.label FROM kanban_cards c JOIN kanban_boards b "
                              "ON b.company = c.company AND b.id = c.board WHERE c.company = 'x' ORDER BY c.position"));
    int number = 0;
    const QString day = createdOn.toString(Qt::ISODate);
    while (cards.next()) {
        ++number;
        const QString id = cards.value(0).toString();
        const QString started = cards.value(9).toString();
        const QString owner = cards.value(8).toString();
        // The second person in the notes, always different from the owner: tecnico for a card of
        // demo, and demo for anyone else's.
        const QString other = owner == QLatin1String("demo") ? QStringLiteral("tecnico") : QStringLiteral("demo");
        QSqlQuery fields(db);
        fields.prepare(QStringLiteral("SELECT position, bind, label, type, options, read_only, required, object "
                                      "FROM kanban_template_fields WHERE company = 'x' AND template = ? ORDER BY position"));
        fields.addBindValue(cards.value(1));
        fields.exec();
        while (fields.next()) {
            const QString bind = fields.value(1).toString();
            runSql(db,
                   QStringLiteral("INSERT INTO kanban_fields (card, position, bind, label, type, options, read_only, "
                                  "required, object, value, stamp) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {id, fields.value(0), bind, fields.value(2), fields.value(3), fields.value(4), fields.value(5),
                    fields.value(6), fields.value(7), kanbanSampleValue(cards, bind, number), kanbanNewStamp()});
        }
        // The entry All comes first and the owner second, the same order addTemplateFields uses.
        // The owner's views vary with the number: 3 for card 1, 2 for card 5.
        runSql(db,
               QStringLiteral("INSERT INTO kanban_card_users (card, position, user_id, created, views) VALUES "
                              "(?, 1, 'All', ?, 0), (?, 2, ?, ?, ?)"),
               {id, started, id, owner, started, 2 + number % 5});
        // The minute depends on the card, 10:11:00 for card 1. The second note is at 15:30:00, so
        // the two keep their order when sorted by time.
        const QString noteDay = started + QStringLiteral(" 10:%1:00").arg(10 + number, 2, 10, QLatin1Char('0'));
        runSql(db,
               QStringLiteral("INSERT INTO kanban_notes (id, card, from_user, to_user, message, created, likes, dislikes) "
                              "VALUES (?, ?, ?, ?, 'Cliente contactado; aguarda confirmação do orçamento.', ?, '1', '0'), "
                              "(?, ?, ?, ?, 'Peça encomendada ao fornecedor.', ?, '0', '0')"),
               {id + QStringLiteral("-n1"), id, owner, other, noteDay, id + QStringLiteral("-n2"), id, other, owner,
                started + QStringLiteral(" 15:30:00")});
        // No content is stored for this file, so kanbanFiles answers with the url given here. Ids
        // made of the card id and a suffix stay unique as long as each card has one row per
        // suffix.
        runSql(db,
               QStringLiteral("INSERT INTO kanban_files (id, card, file_name, description, created, url) VALUES "
                              "(?, ?, ?, 'Orçamento enviado ao cliente', ?, ?)"),
               {id + QStringLiteral("-f1"), id, QStringLiteral("orcamento-%1.pdf").arg(number), started,
                QStringLiteral("https://ficheiros.exemplo.pt/kanban/%1/orcamento.pdf").arg(number)});
        runSql(db,
               QStringLiteral("INSERT INTO kanban_history (card, user, description, created) VALUES "
                              "(?, ?, 'Criou o cartão', ?), (?, ?, ?, ?)"),
               {id, owner, started + QStringLiteral(" 09:00:00"), id, owner,
                QStringLiteral("Moveu para %1").arg(cards.value(10).toString()), started + QStringLiteral(" 16:00:00")});
        // The remainder keeps the index inside the table and starts over when there are more cards
        // than addresses: with four of them, card 1 takes the second and card 4 the first.
        const auto &place = kanbanAddresses[number % std::size(kanbanAddresses)];
        runSql(db, QStringLiteral("INSERT INTO kanban_maps (card, address, x, y) VALUES (?, ?, ?, ?)"),
               {id, QString::fromUtf8(place.address), QString::fromUtf8(place.x), QString::fromUtf8(place.y)});
        runSql(db,
               QStringLiteral("INSERT INTO kanban_links (id, card, url, note, created) VALUES "
                              "(?, ?, 'www.exemplo.pt/suporte/manuais', 'Manual do fabricante', ?)"),
               {id + QStringLiteral("-l1"), id, day});
    }
}

// Gives a card its own copy of the template's fields and its first two users. The card and its
// template code come from the caller. A template without definitions adds no fields, but the user
// rows are still written.
void addTemplateFields(HandlerContext &context, const QString &card, const QString &templateCode)
{
    for (const Fields &field : context.rows(QStringLiteral("SELECT position, bind, label, type, options, read_only, "
                                                           "required, object, value FROM kanban_template_fields "
                                                           "WHERE company = ? AND template = ? ORDER BY position"),
                                            {context.company(), templateCode})) {
        // The card goes first, then the nine selected columns in their order, then the stamp,
        // which makes the eleven values of the INSERT. The SELECT and the column list below must
        // change together.
        QVariantList values{card};
        for (const auto &[name, value] : field) {
            values.append(value);
        }
        values.append(kanbanNewStamp());
        context.exec(QStringLiteral("INSERT INTO kanban_fields (card, position, bind, label, type, options, read_only, "
                                    "required, object, value, stamp) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     values);
    }
    // The signed-in user starts with one view and All with none; the date is the database's
    // current day in UTC.
    context.exec(QStringLiteral("INSERT INTO kanban_card_users (card, position, user_id, created, views) VALUES "
                                "(?, 1, 'All', date('now'), 0), (?, 2, ?, date('now'), 1)"),
                 {card, card, context.session().user});
}

// The user and the time are passed in by the caller, and the row id is left to the database, which
// numbers the entries in the order they are added.
void addHistory(HandlerContext &context, const QString &card, const QString &user, const QString &what,
                const QString &when)
{
    context.exec(QStringLiteral("INSERT INTO kanban_history (card, user, description, created) VALUES (?, ?, ?, ?)"),
                 {card, user, what, when});
}

} // namespace KanbanCardSampleData
