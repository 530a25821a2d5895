// Sample data of the point of sale: terminals, document types and series, categories,
// articles, warehouses and sellers. Fixed lists, so every new database is the same.
#include "pos_common.h"

#include "handler_context.h"

namespace {
// One tile group of the sale screen. Its place is not a field: the seeding functions number the
// entries in list order.
struct SampleCategory
{
    const char *code;
    const char *description;
    TileColour colour;
};

// The texts are UTF-8 literals and must go through QString::fromUtf8, or the accented letters
// would be lost.
struct SampleArticle
{
    // Must be the code of a category seeded for the same company. soldLines finds the category
    // through it and otherwise reports an empty one.
    const char *category;
    const char *reference;
    const char *description;
    // The unit price in whole cents, copied into ticket lines as unit_cents.
    int cents;
    // Whole percent. A rate of 0 makes seedCompanyPos store an exemption code with the article.
    int taxRate;
};

// The order counts: the entries become positions 1 to 6.
const SampleCategory sampleCategories[] = {
    {"BEB", "Bebidas", {0x1e, 0x88, 0xe5}},   {"CAF", "Cafetaria", {0x6d, 0x4c, 0x41}},
    {"PRA", "Pratos", {0xe5, 0x39, 0x35}},    {"SOB", "Sobremesas", {0xd8, 0x1b, 0x60}},
    {"MER", "Mercearia", {0x43, 0xa0, 0x47}}, {"DIV", "Diversos", {0x75, 0x75, 0x75}},
};

// The other seeds refer to these references: the issued documents, the open tables, the barcode
// and the picture name. Most of them pick the article with a WHERE or a join, so a renamed
// reference would leave out a line or an update without an error.
const SampleArticle sampleArticles[] = {
    {"BEB", "BEB001", "Água 0,5 L", 120, 6},          {"BEB", "BEB002", "Água com gás 0,25 L", 150, 6},
    {"BEB", "BEB003", "Sumo de laranja natural", 280, 13}, {"BEB", "BEB004", "Refrigerante de cola", 200, 23},
    {"BEB", "BEB005", "Refrigerante de laranja", 200, 23}, {"BEB", "BEB006", "Chá gelado de limão", 200, 23},
    {"BEB", "BEB007", "Cerveja de pressão 0,2 L", 150, 23}, {"BEB", "BEB008", "Cerveja de pressão 0,4 L", 280, 23},
    {"BEB", "BEB009", "Vinho tinto, copo", 300, 13},   {"BEB", "BEB010", "Vinho branco, copo", 300, 13},
    {"BEB", "BEB011", "Vinho verde, garrafa", 1200, 13}, {"BEB", "BEB012", "Limonada caseira", 250, 13},
    {"BEB", "BEB013", "Água tónica", 200, 23},          {"BEB", "BEB014", "Sidra", 300, 23},
    {"CAF", "CAF001", "Café expresso", 80, 13},         {"CAF", "CAF002", "Café descafeinado", 85, 13},
    {"CAF", "CAF003", "Meia de leite", 140, 13},        {"CAF", "CAF004", "Galão", 150, 13},
    {"CAF", "CAF005", "Cappuccino", 220, 13},           {"CAF", "CAF006", "Chá de camomila", 120, 13},
    {"CAF", "CAF007", "Chocolate quente", 200, 13},     {"CAF", "CAF008", "Torrada", 160, 13},
    {"CAF", "CAF009", "Tosta mista", 320, 13},          {"CAF", "CAF010", "Croissant simples", 130, 13},
    {"CAF", "CAF011", "Pastel de nata", 130, 13},       {"CAF", "CAF012", "Bola de Berlim", 150, 13},
    {"CAF", "CAF013", "Sumo de maçã", 180, 13},         {"PRA", "PRA001", "Bitoque", 1050, 13},
    {"PRA", "PRA002", "Bacalhau à Brás", 1250, 13},     {"PRA", "PRA003", "Polvo à lagareiro", 1690, 13},
    {"PRA", "PRA004", "Francesinha", 1150, 13},         {"PRA", "PRA005", "Arroz de pato", 1200, 13},
    {"PRA", "PRA006", "Frango assado, meio", 850, 13},  {"PRA", "PRA007", "Sardinhas assadas", 1100, 13},
    {"PRA", "PRA008", "Salada de atum", 850, 13},       {"PRA", "PRA009", "Caldo verde", 300, 13},
    {"PRA", "PRA010", "Sopa do dia", 280, 13},          {"PRA", "PRA011", "Hambúrguer no pão", 950, 13},
    {"PRA", "PRA012", "Prego no pão", 650, 13},         {"PRA", "PRA013", "Omelete de queijo", 750, 13},
    {"PRA", "PRA014", "Lasanha vegetariana", 990, 13},  {"SOB", "SOB001", "Arroz doce", 350, 13},
    {"SOB", "SOB002", "Mousse de chocolate", 380, 13},  {"SOB", "SOB003", "Leite creme", 380, 13},
    {"SOB", "SOB004", "Pudim flan", 350, 13},           {"SOB", "SOB005", "Salada de fruta", 400, 13},
    {"SOB", "SOB006", "Bolo de bolacha", 420, 13},      {"SOB", "SOB007", "Gelado, duas bolas", 350, 13},
    {"SOB", "SOB008", "Tarte de amêndoa", 400, 13},     {"SOB", "SOB009", "Pera bêbada", 450, 13},
    {"SOB", "SOB010", "Queijo da serra, fatia", 550, 13}, {"SOB", "SOB011", "Fruta da época", 250, 6},
    {"SOB", "SOB012", "Baba de camelo", 380, 13},       {"MER", "MER001", "Pão de forma", 189, 6},
    {"MER", "MER002", "Leite meio-gordo 1 L", 95, 6},   {"MER", "MER003", "Azeite virgem extra 0,75 L", 899, 6},
    {"MER", "MER004", "Arroz carolino 1 kg", 149, 6},   {"MER", "MER005", "Massa esparguete 500 g", 109, 6},
    {"MER", "MER006", "Feijão encarnado 1 kg", 239, 6}, {"MER", "MER007", "Açúcar 1 kg", 119, 6},
    {"MER", "MER008", "Sal marinho 1 kg", 69, 6},       {"MER", "MER009", "Ovos, dúzia", 299, 6},
    {"MER", "MER010", "Queijo flamengo 200 g", 259, 6}, {"MER", "MER011", "Manteiga 250 g", 279, 6},
    {"MER", "MER012", "Café moído 250 g", 399, 6},      {"MER", "MER013", "Chocolate de leite 100 g", 149, 23},
    {"MER", "MER014", "Bolachas de água e sal", 119, 23}, {"DIV", "DIV001", "Vale de oferta 10 EUR", 1000, 0},
    {"DIV", "DIV002", "Vale de oferta 25 EUR", 2500, 0}, {"DIV", "DIV003", "Jornal diário", 130, 6},
    {"DIV", "DIV004", "Revista semanal", 350, 6},       {"DIV", "DIV005", "Livro de receitas", 1490, 6},
    {"DIV", "DIV006", "Saco reutilizável", 50, 23},     {"DIV", "DIV007", "Postal ilustrado", 100, 23},
    {"DIV", "DIV008", "Caneta esferográfica", 90, 23},  {"DIV", "DIV009", "Pilhas AA, pack 4", 450, 23},
    {"DIV", "DIV010", "Guarda-chuva", 990, 23},         {"DIV", "DIV011", "Íman de frigorífico", 300, 23},
};

struct SampleDocumentType
{
    const char *code;
    const char *description;
    bool requiresTaxId;
    // The sales summaries count only documents whose type has this set.
    bool fiscal;
};

// VM is the one type that is not fiscal, so a table consultation stays out of the summaries. The
// credit note is fiscal and is subtracted there.
const SampleDocumentType sampleDocumentTypes[] = {
    {"FS", "Fatura simplificada", false, true}, {"FT", "Fatura", true, true},
    {"FR", "Fatura-recibo", true, true},        {"NC", "Nota de crédito", true, true},
    {"VM", "Consulta de mesa", false, false},
};

// Fills one company with the whole sample set. Both companies get the same types, categories,
// articles, warehouses and sellers; only the number of tables, the terminal and the prefix of the
// validation codes differ. It uses plain INSERTs, so it is meant for a company that has none of
// these rows yet.
void seedCompanyPos(QSqlDatabase &db, const QString &company, int tables, const QString &terminal, const QString &prefix)
{
    // The default type FS has to be one of the sampleDocumentTypes inserted below.
    runSql(db, QStringLiteral("INSERT INTO pos_config (company, document_type, tables, terminal) VALUES (?, 'FS', ?, ?)"),
           {company, tables, terminal});
    for (const SampleDocumentType &type : sampleDocumentTypes) {
        // Used for both the type and its series, so that the two rows match.
        const QString code = QString::fromUtf8(type.code);
        runSql(db,
               QStringLiteral("INSERT INTO document_types (company, code, description, requires_tax_id, fiscal) "
                              "VALUES (?, ?, ?, ?, ?)"),
               {company, code, QString::fromUtf8(type.description), type.requiresTaxId ? 1 : 0, type.fiscal ? 1 : 0});
        // Each type, VM included, gets an open series A that starts at number 1. The validation
        // code joins prefix, type and a fixed ending: JX and FS give JXFSA7Q.
        runSql(db,
               QStringLiteral("INSERT INTO series (company, document_type, series, validation_code, next_number) "
                              "VALUES (?, ?, 'A', ?, 1)"),
               {company, code, prefix + code + QStringLiteral("A7Q")});
    }
    // Raised before use, so the first category gets position 1.
    int position = 0;
    for (const SampleCategory &category : sampleCategories) {
        runSql(db,
               QStringLiteral("INSERT INTO categories (company, code, description, position, red, green, blue) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?)"),
               {company, QString::fromUtf8(category.code), QString::fromUtf8(category.description), ++position,
                category.colour.red, category.colour.green, category.colour.blue});
    }
    // Starts again for the articles and then runs through all categories without a break: the 14
    // drinks take 1 to 14, so CAF001 gets 15 and the last article 78.
    position = 0;
    for (const SampleArticle &article : sampleArticles) {
        // Only DIV001 and DIV002 have rate 0 and get the exemption code. The ticket lines copy it
        // from here, so it has to be on the article before a line is made.
        runSql(db,
               QStringLiteral("INSERT INTO articles (company, reference, description, category, price_cents, tax_rate, "
                              "exemption, position) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
               {company, QString::fromUtf8(article.reference), QString::fromUtf8(article.description),
                QString::fromUtf8(article.category), article.cents, article.taxRate,
                article.taxRate == 0 ? QStringLiteral("M99") : QString(), ++position});
    }
    // The codes repeat in each company; the company column tells the rows apart, as with the
    // sellers below.
    runSql(db, QStringLiteral("INSERT INTO warehouses (company, code, description) VALUES (?, 'A1', 'Armazém principal'), "
                              "(?, 'A2', 'Armazém da cozinha')"),
           {company, company});
    runSql(db, QStringLiteral("INSERT INTO sellers (company, code, name) VALUES (?, '1', 'Demonstração'), "
                              "(?, '2', 'Marta Silva'), (?, '3', 'João Pereira')"),
           {company, company, company});
}
} // namespace

// The first of the seeds in this file. The others update its articles or add tickets for its
// companies, so they depend on it having run.
void seedPointOfSale(QSqlDatabase &db)
{
    // "x" is a restaurant with tables 1-20 (0 is the counter); LOJA2 a counter with order cards.
    seedCompanyPos(db, QStringLiteral("x"), 20, QStringLiteral("restaurante"), QStringLiteral("JX"));
    // Without tables this company works with order cards, and the two below are inserted for it
    // alone.
    seedCompanyPos(db, QStringLiteral("LOJA2"), 0, QStringLiteral("balcao"), QStringLiteral("JL"));
    runSql(db, QStringLiteral("INSERT INTO order_cards (company, card, name, phone) VALUES "
                              "('LOJA2', '101', 'Ana Martins', '912345678'), ('LOJA2', '102', '', '')"));
}

namespace {
// VIN has no entry in moreArticles; its articles are put together from the two wine lists.
const SampleCategory moreCategories[] = {
    {"VIN", "Vinhos", {0x8e, 0x24, 0xaa}},  {"PET", "Petiscos", {0xfb, 0x8c, 0x00}}, {"GEL", "Gelados", {0x00, 0xac, 0xc1}},
    {"PAD", "Padaria", {0xa1, 0x88, 0x7f}}, {"FRU", "Fruta", {0x7c, 0xb3, 0x42}},
};

// Each region is combined with each kind: 7 x 4 = 28 wines. Another entry here adds four articles
// and shifts the numbers, and with them the prices, of the wines that follow it.
const char *const wineRegions[] = {"Douro", "Dão", "Alentejo", "Bairrada", "Lisboa", "Tejo", "Minho"};
const char *const wineKinds[] = {"tinto", "branco", "rosé", "reserva"};

// The INSERT for this list writes a fixed empty exemption, unlike the one in seedCompanyPos, so it
// suits only articles with a rate above 0.
const SampleArticle moreArticles[] = {
    {"PET", "PET001", "Pica-pau", 750, 13},       {"PET", "PET002", "Ameijoas à Bulhão Pato", 1100, 13},
    {"PET", "PET003", "Pastéis de bacalhau", 150, 13}, {"PET", "PET004", "Tremoços", 150, 13},
    {"PET", "PET005", "Amendoins torrados", 200, 13}, {"PET", "PET006", "Pão com chouriço", 300, 13},
    {"GEL", "GEL001", "Gelado de baunilha", 250, 13}, {"GEL", "GEL002", "Gelado de morango", 250, 13},
    {"GEL", "GEL003", "Sorvete de limão", 250, 13},  {"PAD", "PAD001", "Pão de mistura", 40, 6},
    {"PAD", "PAD002", "Broa de milho", 180, 6},      {"PAD", "PAD003", "Pão de Deus", 120, 6},
    {"FRU", "FRU001", "Maçã", 60, 6},                {"FRU", "FRU002", "Banana", 50, 6},
    {"FRU", "FRU003", "Laranja", 50, 6},
};
} // namespace

// Adds to both companies what seedPointOfSale left small, then opens one ticket in the restaurant.
// Within a company the articles must be inserted before the two picture updates, which would
// otherwise match no row.
void seedPointOfSaleMore(QSqlDatabase &db)
{
    // More categories than a page of tiles, and one with more articles than a page.
    for (const char *company : {"x", "LOJA2"}) {
        // The first set ends at position 6, so the new categories follow it as 101 to 105.
        int position = 100;
        for (const SampleCategory &category : moreCategories) {
            runSql(db,
                   QStringLiteral("INSERT INTO categories (company, code, description, position, red, green, blue) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                   {QString::fromUtf8(company), QString::fromUtf8(category.code), QString::fromUtf8(category.description), ++position,
                    category.colour.red, category.colour.green, category.colour.blue});
        }
        // Shared by all the wines, which differ only in reference, name, price and position; rate
        // and exemption are fixed in the text.
        const QString insert = QStringLiteral(
            "INSERT INTO articles (company, reference, description, category, price_cents, tax_rate, exemption, "
            "position) VALUES (?, ?, ?, ?, ?, 13, '', ?)");
        // Starts again for the articles, above the 78 of the first set: the wines take 101 to 128
        // and the list after them goes on to 143.
        position = 100;
        // Runs on across the regions and feeds both the reference and the price, so neither
        // repeats within a company.
        int number = 0;
        for (const char *region : wineRegions) {
            for (const char *kind : wineKinds) {
                ++number;
                // Each wine costs 45 cents more than the one before: VIN001, Douro tinto, 900 + 45
                // = 945 cents; VIN028, Minho reserva, 900 + 28 x 45 = 2160 cents.
                runSql(db, insert,
                       {QString::fromUtf8(company), QStringLiteral("VIN%1").arg(number, 3, 10, QLatin1Char('0')),
                        QStringLiteral("%1 %2, garrafa").arg(QString::fromUtf8(region), QString::fromUtf8(kind)),
                        QStringLiteral("VIN"), 900 + number * 45, ++position});
            }
        }
        for (const SampleArticle &article : moreArticles) {
            // Here the rate comes from the list, since these articles mix 6 and 13 percent.
            runSql(db,
                   QStringLiteral("INSERT INTO articles (company, reference, description, category, price_cents, "
                                  "tax_rate, exemption, position) VALUES (?, ?, ?, ?, ?, ?, '', ?)"),
                   {QString::fromUtf8(company), QString::fromUtf8(article.reference), QString::fromUtf8(article.description),
                    QString::fromUtf8(article.category), article.cents, article.taxRate, ++position});
        }
        // One article without a picture and one whose picture lives where nobody answers.
        runSql(db, QStringLiteral("UPDATE articles SET image = '' WHERE company = ? AND reference = 'PET004'"),
               {QString::fromUtf8(company)});
        // The top-level domain .invalid is reserved and does not resolve, so the download fails
        // the same way on any machine.
        runSql(db,
               QStringLiteral("UPDATE articles SET image = 'https://imagens.invalid/amendoins.png' "
                              "WHERE company = ? AND reference = 'PET005'"),
               {QString::fromUtf8(company)});
    }
    // An open ticket on the counter (table 0) of the restaurant.
    runSql(db, QStringLiteral("INSERT INTO tickets (company, table_no, document_type, status, opened_at) "
                              "VALUES ('x', '0', 'FS', 'A', datetime('now', 'localtime', '-12 minutes'))"));
    // The ticket's id is not known here, so the line finds it by company, table and open status;
    // the ticket must be inserted first. Price and description are written out rather than read
    // from the article, so a change in sampleArticles has to be repeated here.
    runSql(db, QStringLiteral("INSERT INTO ticket_lines (ticket, line_no, reference, description, quantity, unit_cents, "
                              "tax_rate, discount, exemption) SELECT t.id, 1, 'CAF001', 'Café expresso', 2, 80, 13, 0, '' "
                              "FROM tickets t WHERE t.company = 'x' AND t.table_no = '0' AND t.status = 'A'"));
    // Line number 2 puts it behind the coffee. Together the ticket holds 2 x 80 + 130 = 290 cents.
    runSql(db, QStringLiteral("INSERT INTO ticket_lines (ticket, line_no, reference, description, quantity, unit_cents, "
                              "tax_rate, discount, exemption) SELECT t.id, 2, 'CAF011', 'Pastel de nata', 1, 130, 13, 0, '' "
                              "FROM tickets t WHERE t.company = 'x' AND t.table_no = '0' AND t.status = 'A'"));
}

// Needs the articles of seedPointOfSale. It opens the three tables first and then hangs the lines
// on them, because each line looks up its ticket by table number.
void seedBarcodesAndOpenTables(QSqlDatabase &db)
{
    // No company is named, so the article gets this barcode in both companies.
    runSql(db, QStringLiteral("UPDATE articles SET barcode = '4006381333931' WHERE reference = 'DIV008'"));
    // Restaurant "x": tables 11 and 14 hold orders, table 18 was opened with nothing on it yet.
    for (const char *table : {"11", "14", "18"}) {
        // The opening time is fixed, so these tickets look the same in each new database; the one
        // on the counter is counted back from the current time instead.
        runSql(db,
               QStringLiteral("INSERT INTO tickets (company, table_no, document_type, status, opened_at) "
                              "VALUES ('x', ?, 'FS', 'A', '2026-01-05 12:30:00')"),
               {QString::fromLatin1(table)});
    }
    struct Line
    {
        const char *table;
        const char *reference;
        // Multiplies the unit price the INSERT below takes from the article.
        double quantity;
    };
    // Table 18 is left out on purpose, so that an open ticket without lines exists too.
    const Line lines[] = {{"11", "CAF001", 2}, {"11", "PRA001", 1}, {"14", "BEB008", 4},
                          {"14", "PRA004", 2}, {"14", "SOB001", 2}, {"14", "CAF001", 4}};
    int lineNo = 0;
    for (const Line &line : lines) {
        // The join takes description, price, rate and exemption from the article of the ticket's
        // own company. Table 11 comes to 2 x 80 + 1050 = 1210 cents, table 14 to 4 x 280 + 2 x
        // 1150 + 2 x 350 + 4 x 80 = 4440.
        runSql(db,
               QStringLiteral("INSERT INTO ticket_lines (ticket, line_no, reference, description, quantity, unit_cents, "
                              "tax_rate, discount, exemption) SELECT t.id, ?, a.reference, a.description, ?, "
                              "a.price_cents, a.tax_rate, 0, a.exemption FROM tickets t JOIN articles a "
                              "ON a.company = t.company AND a.reference = ? "
                              "WHERE t.company = 'x' AND t.table_no = ? AND t.status = 'A'"),
               {++lineNo, line.quantity, QString::fromLatin1(line.reference), QString::fromLatin1(line.table)});
    }
}

void seedPictureNames(QSqlDatabase &db)
{
    // The company code becomes a folder of the path, so each company points to its own file
    // although one statement updates both. The name holds spaces, a comma and accented letters,
    // which have to be encoded when it goes into a URL.
    runSql(db, QStringLiteral("UPDATE articles SET image = 'images/' || company || '/Água com gás 0,25 L.png' "
                              "WHERE reference = 'BEB002'"));
}
