// The sample back end's card board: stored cards that survive a restart, a creation repeated
// with the same id, and board replies in both the strict and the relaxed form.
#include "repair/records/kanban_service.h"

#include "repair/records/kanban_card.h"
#include "repair/records/kanban_field.h"

#include "handlers/kanban_sample_data.h"
#include "handlers/print_tokens.h"
#include "sample_backend.h"

#include "soap_test_rows.h"

#include <QHash>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {
// The sample back end on a file, signed in as the sample user.
class Board
{
public:
    // Opens the database, signs in and picks the session of `company`. The tests pass `reset` as
    // true for a new sample and false to find again what an earlier Board stored.
    Board(const QString &path, bool reset, const QString &company = QStringLiteral("x"))
    {
        // Set before opening, so the log stays quiet from the start.
        m_backend.setLog([](const QString &) {});
        if (!m_backend.open(path, reset)) {
            qFatal("sample back end: %s", qPrintable(m_backend.errorString()));
        }
        const SoapReply access = m_backend.handle(parsedRequest(
            SoapReply::envelope("<Access><Username>demo</Username><Password>demo</Password></Access>")));
        // The sign-in answers with a session for each company the user may enter. The same parser
        // that reads requests is used on the reply to find those rows.
        QList<SoapNode> sessions;
        collectRows(parsedRequest(access.body).job, QStringLiteral("Session"), sessions);
        for (const SoapNode &row : sessions) {
            // Kept for each company, not only the chosen one, so tokenOf() can make a token for
            // another company of the same user.
            m_sessions.insert(row.field(QStringLiteral("Empresa")), row.field(QStringLiteral("Sessao")));
            if (row.field(QStringLiteral("Empresa")) == company) {
                m_session = row.field(QStringLiteral("Sessao"));
            }
        }
        if (m_session.isEmpty()) {
            // Without a session every later request would fail for the wrong reason, so the
            // program stops here.
            qFatal("no session of %s", qPrintable(company));
        }
    }

    // Builds one request, passes it to the back end in memory and flattens each reply row into
    // names and texts. Values nested deeper than a row's direct children are not carried over.
    Rows send(const QString &action, const QString &query, const QList<std::pair<QString, QString>> &fields = {})
    {
        // The ComId goes up with each call, so sending the same action twice is two separate
        // requests. The repeated creation and the repeated save in the tests rely on that. Action
        // and query are put in as they are and must hold no XML characters.
        QString xml = QStringLiteral("<JQ><Session>") + m_session + QStringLiteral("</Session><job><xml ComId=\"k-")
            + QString::number(++m_comIds) + QStringLiteral("\"><Action>") + action
            + QStringLiteral("</Action><Version>1.0</Version><Query>") + query
            + QStringLiteral("</Query><Page>0</Page>");
        for (const auto &[name, value] : fields) {
            // Values are escaped, so a test can send blanks, quotes or an ampersand; the field
            // names are written as given.
            xml += QLatin1Char('<') + name + QLatin1Char('>') + QString::fromUtf8(SoapReply::escape(value))
                + QStringLiteral("</") + name + QLatin1Char('>');
        }
        xml += QStringLiteral("</xml></job></JQ>");
        SoapRequest request = parsedRequest(SoapReply::envelope(xml.toUtf8()));
        // The addresses of attached files are made from this host and port, and the file test
        // checks for them.
        request.headers.append({QByteArrayLiteral("Host"), QByteArrayLiteral("kivo.test:8443")});
        const QList<SoapNode> nodes = replyRows(m_backend.handle(request));
        Rows rows;
        for (const SoapNode &node : nodes) {
            Row row;
            for (const SoapNode &child : node.children) {
                row.insert(child.name, child.text);
            }
            rows.append(row);
        }
        return rows;
    }

    // The boards of one template as the client's own reader sees them, so both the back end's
    // reply and the client's parsing are tested. The period is the last thirty days; "1" for
    // `open` leaves finished cards out.
    QList<KanbanBoard> boards(const QString &templateCode, const QString &open = QStringLiteral("0"))
    {
        const QDate today = QDate::currentDate();
        return KanbanService::readBoards(send(QStringLiteral("Kanban.Query"), QString(),
                                              {{QStringLiteral("Cards"), templateCode},
                                               {QStringLiteral("User"), QStringLiteral("demo")},
                                               {QStringLiteral("Begin"), today.addDays(-30).toString(Qt::ISODate)},
                                               {QStringLiteral("End"), today.toString(Qt::ISODate)},
                                               {QStringLiteral("Open"), open},
                                               {QStringLiteral("Agenda"), QStringLiteral("0")}}));
    }

    // For writes that should succeed: returns the rows, or none after a refusal. The reason goes
    // to the test's output, because a failed check on an empty result would not tell why.
    Rows confirmedWrite(const QString &action, const QString &card, const QList<std::pair<QString, QString>> &fields)
    {
        const Rows rows = send(action, card, fields);
        if (rows.isEmpty() || rows.first().value(QStringLiteral("Confirmado")) != QLatin1String("1")) {
            qWarning("%s was not confirmed: %s", qPrintable(action),
                     qPrintable(rows.isEmpty() ? QString() : rows.first().value(QStringLiteral("Erro_Texto"))));
            return {};
        }
        return rows;
    }

    // A plain GET without a session, as when an address is opened in a browser. Whatever grants
    // access has to be in the path itself.
    SoapReply get(const QByteArray &path)
    {
        SoapRequest request;
        request.method = "GET";
        request.path = path;
        return m_backend.handle(request);
    }

    // Counts in the table, past the protocol, so a doubled card can't be hidden by the way a board
    // is read. A failed query gives -1, which equals none of the expected counts.
    int stored(const QString &id) const
    {
        QSqlQuery query(m_backend.database());
        query.prepare(QStringLiteral("SELECT COUNT(*) FROM kanban_cards WHERE id = ?"));
        query.addBindValue(id);
        return query.exec() && query.next() ? query.value(0).toInt() : -1;
    }

    // Adds made-up cards on the back end's own connection; the copied QSqlDatabase refers to that
    // same connection.
    bool seedCards(int count)
    {
        QSqlDatabase db = m_backend.database();
        return KanbanSampleData::seedCards(db, count, QDate::currentDate());
    }

    // A token of the signed-in user's session of `company`, as addresses carry them.
    QByteArray tokenOf(const QString &company) const
    {
        // An unknown company has no entry in the map, so the token would then be asked for with an
        // empty session.
        return PrintTokens::issue(m_backend.database(), m_sessions.value(company), company).toUtf8();
    }

    // Every session last used at now + `shift` ("-2 days": past the idle limit).
    void lastUsed(const QString &shift)
    {
        QSqlQuery query(m_backend.database());
        // There is no WHERE, so the sessions of all companies move together, this Board's own
        // included. A test that ages them must set them back with "+0 seconds" before it sends
        // another request.
        query.prepare(QStringLiteral("UPDATE sessions SET last_used_at = datetime('now', ?), created_at = datetime('now', ?)"));
        query.addBindValue(shift);
        query.addBindValue(shift);
        query.exec();
    }

    // For checking that an address doesn't carry the session itself.
    const QString &session() const { return m_session; }

private:
    // Lives as long as the Board. The tests stand in for a restart by ending the Board's block and
    // opening a second one on the same file.
    SampleBackend m_backend;
    QString m_session;
    // Session by company code.
    QHash<QString, QString> m_sessions;
    // Last request number used; it starts again with each Board.
    int m_comIds = 0;
};

// Card names in the board's order, so comparing two lists checks both which cards are there and
// where they stand.
QStringList labels(const KanbanBoard &board)
{
    QStringList out;
    for (const KanbanCard &card : board.cards()) {
        out.append(card.label());
    }
    return out;
}
} // namespace

// Each test makes its own temporary folder and database. The folder is declared before the Board,
// so the Board is destroyed first and the file is no longer in use when the folder is removed.
class TstSampleKanban : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aCreatedCardSurvivesARestart()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("kanban.sqlite"));
        // The client chooses the card's id, which lets the back end recognise a repeat of the same
        // creation.
        const QString id = KanbanService::newId();
        {
            // The block ends this Board before the file is opened again, so what is read later
            // comes from the disk.
            Board board(path, true);
            const Rows first = board.send(QStringLiteral("Kanban.Create"), id, {{QStringLiteral("Cards"), QStringLiteral("OFICINA")}});
            QCOMPARE(first.size(), 1);
            QCOMPARE(first.first().value(QStringLiteral("Confirmado")), QStringLiteral("1"));
            // A repeat with the same id (another request) confirms without a second card.
            const Rows again = board.send(QStringLiteral("Kanban.Create"), id, {{QStringLiteral("Cards"), QStringLiteral("OFICINA")}});
            QCOMPARE(again.first().value(QStringLiteral("Confirmado")), QStringLiteral("1"));
            // Both requests were confirmed, yet one row is stored.
            QCOMPARE(board.stored(id), 1);
        }
        Board reopened(path, false);
        const QList<KanbanBoard> boards = reopened.boards(QStringLiteral("OFICINA"));
        // The template's five columns come back even where they hold no new card.
        QCOMPARE(boards.size(), 5);
        QCOMPARE(boards.first().id(), QStringLiteral("ENTRADA"));
        // The creation sent neither a column nor a name, so the card stands in the first column
        // under its default name.
        QVERIFY(labels(boards.first()).contains(QStringLiteral("Novo cartão")));
        QCOMPARE(reopened.stored(id), 1);
    }

    void seededCardsShowOnTheBoardOnce()
    {
        QTemporaryDir folder;
        Board board(folder.filePath(QStringLiteral("kanban.sqlite")), true);
        // Number of cards in each column, read through the board reply and not from the table, so
        // a card outside the period would be missing from it.
        const auto count = [&board] {
            QList<int> out;
            for (const KanbanBoard &b : board.boards(QStringLiteral("OFICINA"))) {
                out.append(int(b.cards().size()));
            }
            return out;
        };
        const QList<int> before = count();
        // Counted as a difference to the cards the sample already has, which may change without
        // touching this test.
        QVERIFY(board.seedCards(1000));
        const QList<int> after = count();
        QCOMPARE(after.size(), before.size());
        int added = 0;
        for (qsizetype i = 0; i < after.size(); ++i) {
            // Spread over every column, all of them within the board's default month.
            QVERIFY(after.at(i) - before.at(i) >= 150);
            added += after.at(i) - before.at(i);
        }
        // Neither fewer, which would mean cards the board doesn't show, nor more, which would mean
        // cards shown twice.
        QCOMPARE(added, 1000);
        // Seeding again adds none.
        QVERIFY(board.seedCards(1000));
        // Compared column by column, so cards moved about by the second seeding would show too.
        QCOMPARE(count(), after);
    }

    void boardsReadInBothFormsAndFollowThePeriod()
    {
        QTemporaryDir folder;
        Board board(folder.filePath(QStringLiteral("kanban.sqlite")), true);
        const QList<KanbanBoard> all = board.boards(QStringLiteral("OFICINA"));
        QStringList titles;
        int cards = 0;
        for (const KanbanBoard &b : all) {
            // Title, limit of cards and next columns in one text, so one comparison covers them
            // and their order. An empty part leaves its slashes: "Entrada//DIAGNOSTICO" has no
            // limit, and "Entregue//" has no next column either.
            titles.append(b.title() + QLatin1Char('/') + b.capacity() + QLatin1Char('/') + b.destinations().join(QLatin1Char(',')));
            cards += int(b.cards().size());
        }
        QCOMPARE(titles, (QStringList{QStringLiteral("Entrada//DIAGNOSTICO"), QStringLiteral("Diagnóstico/5/REPARACAO"),
                                      QStringLiteral("Em reparação/4/PRONTO"), QStringLiteral("Pronto//ENTREGUE"),
                                      QStringLiteral("Entregue//")}));
        // Twelve cards in the period; the monitor delivered two months ago is left out.
        QCOMPARE(cards, 12);
        QVERIFY(!labels(all.last()).contains(QStringLiteral("Monitor LG 27\"")));
        // Held but not cancelled: the two flags are read apart.
        const KanbanCard printer = all.at(1).cards().at(1);
        QVERIFY(printer.locked());
        QVERIFY(!printer.canceled());
        // Only the beginning is compared, enough to show that the field reached the card.
        QCOMPARE(printer.text("description").left(12), QStringLiteral("Encrava pape"));
        QVERIFY(all.last().cards().last().canceled());

        // Open only: the delivered cards are finished.
        const QList<KanbanBoard> open = board.boards(QStringLiteral("OFICINA"), QStringLiteral("1"));
        // The last column empties while the first keeps its two cards, so the filter leaves out
        // finished cards and not others.
        QVERIFY(open.last().cards().isEmpty());
        QCOMPARE(open.first().cards().size(), 2);
    }

    void movesAndColoursSurviveARestart()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("kanban.sqlite"));
        // A card of the sample that starts in the first column; several tests below use it.
        const QString laptop = QStringLiteral("c7a1e0f2-0001-4000-8000-000000000001");
        {
            Board board(path, true);
            // The one column ENTRADA leads to, so the move is allowed.
            const Rows moved = board.send(QStringLiteral("Kanban.Move"), laptop, {{QStringLiteral("State"), QStringLiteral("DIAGNOSTICO")}});
            QCOMPARE(moved.first().value(QStringLiteral("Confirmado")), QStringLiteral("1"));
            // Sent in small letters and read back in capitals after the restart.
            const Rows coloured = board.send(QStringLiteral("Kanban.Column.Color"), QStringLiteral("ENTREGUE"),
                                             {{QStringLiteral("Cards"), QStringLiteral("OFICINA")},
                                              {QStringLiteral("Color"), QStringLiteral("#a0b1c2")}});
            QCOMPARE(coloured.first().value(QStringLiteral("Confirmado")), QStringLiteral("1"));
        }
        Board reopened(path, false);
        const QList<KanbanBoard> boards = reopened.boards(QStringLiteral("OFICINA"));
        // The card must be gone from its old column as well as present in the new one, or it would
        // show twice.
        QVERIFY(!labels(boards.at(0)).contains(QStringLiteral("Portátil Asus VivoBook")));
        // Placed after the cards already there.
        QCOMPARE(labels(boards.at(1)).last(), QStringLiteral("Portátil Asus VivoBook"));
        QCOMPARE(boards.at(4).color(), QStringLiteral("#A0B1C2"));
    }

    // Each row is a write with one thing wrong: the target, the card or the colour. Name and value
    // are the single field that differs between the rows.
    void refusedWritesChangeNothing_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        const QString laptop = QStringLiteral("c7a1e0f2-0001-4000-8000-000000000001");
        // ENTRADA leads only to DIAGNOSTICO, so going straight to PRONTO passes over two columns.
        QTest::newRow("a stage skipped") << "Kanban.Move" << laptop << "State" << "PRONTO";
        QTest::newRow("a board of another template") << "Kanban.Move" << laptop << "State" << "G-ANALISE";
        QTest::newRow("an unknown card") << "Kanban.Move" << "nada" << "State" << "DIAGNOSTICO";
        // A colour needs six digits after the sign.
        QTest::newRow("five digits") << "Kanban.Column.Color" << "ENTRADA" << "Color" << "#12345";
        // The column exists, but not in the template sent along with the request.
        QTest::newRow("a board of another template colored")
            << "Kanban.Column.Color" << "G-ANALISE" << "Color" << "#123456";
    }

    void refusedWritesChangeNothing()
    {
        QFETCH(QString, action);
        QFETCH(QString, query);
        QFETCH(QString, name);
        QFETCH(QString, value);
        QTemporaryDir folder;
        Board board(folder.filePath(QStringLiteral("kanban.sqlite")), true);
        // Read through the same Board before and after the write, so any difference is the write's
        // doing.
        const QList<KanbanBoard> before = board.boards(QStringLiteral("OFICINA"));
        const Rows rows = board.send(action, query, {{QStringLiteral("Cards"), QStringLiteral("OFICINA")}, {name, value}});
        QVERIFY(!rows.isEmpty());
        // A refusal has no Confirmado, an Erro of "1" and a reason in words; the client needs all
        // three to tell it from success.
        QVERIFY(rows.first().value(QStringLiteral("Confirmado")).isEmpty());
        QCOMPARE(rows.first().value(QStringLiteral("Erro")), QStringLiteral("1"));
        QVERIFY(!rows.first().value(QStringLiteral("Erro_Texto")).isEmpty());
        const QList<KanbanBoard> after = board.boards(QStringLiteral("OFICINA"));
        for (qsizetype i = 0; i < before.size(); ++i) {
            // Names in order and the colour of each column, as these are what the two kinds of
            // write could have changed.
            QCOMPARE(labels(after.at(i)), labels(before.at(i)));
            QCOMPARE(after.at(i).color(), before.at(i).color());
        }
    }

    // A move or colour carries what the card or column held when it was chosen: one chosen
    // before another change is refused in words and changes nothing; a current one goes.
    void aWriteOverAnOlderStateIsRefusedInWords_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("query");
        // The field that carries the state the user saw: From for a move, Before for a colour.
        QTest::addColumn<QString>("stampName");
        QTest::addColumn<QString>("stamp");
        QTest::addColumn<QString>("refusal"); // empty: applied
        const QString laptop = QStringLiteral("c7a1e0f2-0001-4000-8000-000000000001");
        // The card is in ENTRADA, as the sender believes, so the move goes through.
        QTest::newRow("a move from the card's column") << "Kanban.Move" << laptop << "From" << "ENTRADA" << QString();
        // The sender believes the card is in DIAGNOSTICO. The refusal names the column where it
        // really stands.
        QTest::newRow("a move from a column it left")
            << "Kanban.Move" << laptop << "From" << "DIAGNOSTICO"
            << "O cartão foi movido entretanto para Entrada por outro utilizador: esta mudança não foi feita.";
        // Small letters here, while the stored colour is written #1B7485: the comparison must not
        // depend on the case.
        QTest::newRow("a colour over the column's") << "Kanban.Column.Color" << "ENTRADA" << "Before" << "#1b7485"
                                                     << QString();
        // The refusal gives the colour now stored and the one that was not, so the user can decide
        // again.
        QTest::newRow("a colour over an older one")
            << "Kanban.Column.Color" << "ENTRADA" << "Before" << "#FF9800"
            << "A cor da coluna Entrada foi mudada entretanto por outro utilizador para #1B7485: a cor #00FF7F não "
               "foi gravada.";
    }
    void aWriteOverAnOlderStateIsRefusedInWords()
    {
        QFETCH(QString, action);
        QFETCH(QString, query);
        QFETCH(QString, stampName);
        QFETCH(QString, stamp);
        QFETCH(QString, refusal);
        QTemporaryDir folder;
        Board board(folder.filePath(QStringLiteral("kanban.sqlite")), true);
        const QList<KanbanBoard> before = board.boards(QStringLiteral("OFICINA"));
        // State and Color are both sent for either action, so one request serves all rows; the
        // action decides which of them counts.
        const Rows rows = board.send(action, query,
                                     {{QStringLiteral("Cards"), QStringLiteral("OFICINA")},
                                      {QStringLiteral("State"), QStringLiteral("DIAGNOSTICO")},
                                      {QStringLiteral("Color"), QStringLiteral("#00FF7F")},
                                      {stampName, stamp}});
        QVERIFY(!rows.isEmpty());
        // An applied write has no error text, so the empty refusal is compared just the same.
        QCOMPARE(rows.first().value(QStringLiteral("Erro_Texto")), refusal);
        const QList<KanbanBoard> after = board.boards(QStringLiteral("OFICINA"));
        if (refusal.isEmpty()) {
            QCOMPARE(rows.first().value(QStringLiteral("Confirmado")), QStringLiteral("1"));
            // A move changes the first column's cards and a colour changes its colour. One check
            // covers both actions.
            QVERIFY(labels(after.at(0)) != labels(before.at(0)) || after.at(0).color() != before.at(0).color());
            return;
        }
        // After a refusal, all columns must read as they did before.
        for (qsizetype i = 0; i < before.size(); ++i) {
            QCOMPARE(labels(after.at(i)), labels(before.at(i)));
            QCOMPARE(after.at(i).color(), before.at(i).color());
        }
    }

    // A card's address and its hold carry what they were read as; one laid over another user's
    // later change is refused in words and stores nothing.
    void anAddressOrHoldOverAnOlderOneIsRefusedInWords_data()
    {
        using Fields = QList<std::pair<QString, QString>>;
        QTest::addColumn<QString>("action");
        QTest::addColumn<Fields>("fields");
        // The stored address isn't known while the table is written, so this flag tells the test
        // to read it and send it as Before.
        QTest::addColumn<bool>("overTheStoredAddress"); // "Before" is the address as stored now
        QTest::addColumn<QString>("refusal");            // empty: applied; %1 is the stored address
        // The coordinates are those of Porto: X holds the latitude and Y the longitude.
        const Fields address{{QStringLiteral("Morada"), QStringLiteral("Rua Nova 2, Porto")},
                             {QStringLiteral("X"), QStringLiteral("41.15")},
                             {QStringLiteral("Y"), QStringLiteral("-8.61")}};
        QTest::newRow("an address over the one read") << "Kanban.Maps.Save" << address << true << QString();
        // Before has three parts, the address, X and Y, joined by bars. This one never matched the
        // card, so it stands for an address read before someone else's change.
        QTest::newRow("an address over an older one")
            << "Kanban.Maps.Save" << address + Fields{{QStringLiteral("Before"), QStringLiteral("Rua Velha 1|0|0")}}
            << false
            << "A morada do cartão foi alterada entretanto por outro utilizador para \"%1\": esta morada não foi "
               "gravada.";
        // The card is not on hold, which From states as "0", so putting it on hold is accepted.
        QTest::newRow("a hold from the state read")
            << "Kanban.Wait" << Fields{{QStringLiteral("Wait"), QStringLiteral("1")}, {QStringLiteral("From"), QStringLiteral("0")}}
            << false << QString();
        // From says the card was already on hold when it was read. It isn't, so the request is
        // refused even though it asks for the same result as the row above.
        QTest::newRow("a hold over an older state")
            << "Kanban.Wait" << Fields{{QStringLiteral("Wait"), QStringLiteral("1")}, {QStringLiteral("From"), QStringLiteral("1")}}
            << false << "O cartão foi retirado de espera entretanto por outro utilizador: esta alteração não foi feita.";
    }

    void anAddressOrHoldOverAnOlderOneIsRefusedInWords()
    {
        using Fields = QList<std::pair<QString, QString>>;
        QFETCH(QString, action);
        // The alias is needed because QFETCH is a macro: a comma inside the written-out pair type
        // would split it into two arguments.
        QFETCH(Fields, fields);
        QFETCH(bool, overTheStoredAddress);
        QFETCH(QString, refusal);
        QTemporaryDir folder;
        Board board(folder.filePath(QStringLiteral("kanban.sqlite")), true);
        const QString laptop = QStringLiteral("c7a1e0f2-0001-4000-8000-000000000001");
        // Read first for two uses: to build the Before of an up-to-date write, and to compare with
        // after a refused one.
        const Rows mapBefore = board.send(QStringLiteral("Kanban.Maps"), laptop);
        QVERIFY(!mapBefore.isEmpty());
        const Row stored = mapBefore.first();
        if (overTheStoredAddress) {
            // Must be put together as the back end does it, in the order address, X, Y, or an
            // unchanged address would look like an older one.
            fields.append({QStringLiteral("Before"),
                           QStringList{stored.value(QStringLiteral("Morada")), stored.value(QStringLiteral("X")),
                                       stored.value(QStringLiteral("Y"))}
                               .join(QLatin1Char('|'))});
        }
        const Rows rows = board.send(action, laptop, fields);
        QVERIFY(!rows.isEmpty());
        // Only one of the refusals quotes the address. Calling arg() on a text without a place
        // marker would print a warning.
        if (refusal.contains(QStringLiteral("%1"))) {
            refusal = refusal.arg(stored.value(QStringLiteral("Morada")));
        }
        QCOMPARE(rows.first().value(QStringLiteral("Erro_Texto")), refusal);
        if (refusal.isEmpty()) {
            QCOMPARE(rows.first().value(QStringLiteral("Confirmado")), QStringLiteral("1"));
        } else {
            // The whole reply is compared, so a change to the text or to either coordinate alone
            // would be noticed.
            QCOMPARE(board.send(QStringLiteral("Kanban.Maps"), laptop), mapBefore);
        }
    }

    void cardFieldsSaveAndReadBackAfterARestart()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("kanban.sqlite"));
        const QString laptop = QStringLiteral("c7a1e0f2-0001-4000-8000-000000000001");
        // Kept outside the block so the stamp from before the save can be compared after the
        // restart.
        QString oldStamp;
        {
            Board board(path, true);
            const QList<KanbanField> fields = KanbanService::readFields(board.send(QStringLiteral("Kanban.Read"), laptop));
            QStringList types;
            for (const KanbanField &field : fields) {
                types.append(field.type());
            }
            // The sample card must offer each kind of field the client can draw; the message names
            // the one that is missing.
            for (const char *type : {"text", "textarea", "money", "percent", "date", "lov", "color", "progress", "password"}) {
                QVERIFY2(types.contains(QLatin1String(type)), type);
            }
            // Returns a copy of the field. The result of the search is used without comparing it
            // to the end, so it may be asked only for names the card has.
            const auto find = [&fields](const QString &bind) {
                return *std::find_if(fields.cbegin(), fields.cend(), [&bind](const KanbanField &f) { return f.id() == bind; });
            };
            // One field for each flag, so the reader's three flags are each seen set at least
            // once.
            QVERIFY(find(QStringLiteral("serial")).readOnly());
            QVERIFY(find(QStringLiteral("contract")).object());
            QVERIFY(find(QStringLiteral("title")).required());
            QCOMPARE(find(QStringLiteral("title")).value(), QStringLiteral("Marta Silva"));
            QCOMPARE(find(QStringLiteral("priority")).options().size(), 3);
            const KanbanField budget = find(QStringLiteral("budget"));
            oldStamp = budget.stamp();
            QVERIFY(!oldStamp.isEmpty());
            // Builds the document the client sends when saving: two fields as they were read, with
            // their stamps, and the new values for them.
            const QString values = KanbanService::changedFields({budget, find(QStringLiteral("progress"))},
                                                                {{QStringLiteral("budget"), QStringLiteral("99.90")},
                                                                 {QStringLiteral("progress"), QStringLiteral("40")}});
            const Rows saved = board.send(QStringLiteral("Kanban.Save"), laptop, {{QStringLiteral("Values"), values}});
            QCOMPARE(saved.first().value(QStringLiteral("Confirmado")), QStringLiteral("1"));
            // The same document again carries a stamp that is no longer the stored one.
            const Rows stale = board.send(QStringLiteral("Kanban.Save"), laptop, {{QStringLiteral("Values"), values}});
            // The first save gave the fields new stamps, so the same document is now out of date
            // and is refused instead of being written twice.
            QCOMPARE(stale.first().value(QStringLiteral("Erro")), QStringLiteral("1"));
            // No From is sent here, and the hold is accepted without it.
            const Rows held = board.send(QStringLiteral("Kanban.Wait"), laptop, {{QStringLiteral("Wait"), QStringLiteral("1")}});
            QCOMPARE(held.first().value(QStringLiteral("Confirmado")), QStringLiteral("1"));
        }
        Board reopened(path, false);
        const QList<KanbanField> fields = KanbanService::readFields(reopened.send(QStringLiteral("Kanban.Read"), laptop));
        for (const KanbanField &field : fields) {
            if (field.id() == QLatin1String("budget")) {
                QCOMPARE(field.value(), QStringLiteral("99.90"));
                // A stored change must also renew the stamp, or a later save from an old reading
                // could not be recognised.
                QVERIFY(field.stamp() != oldStamp);
            }
        }
        // The board shows the progress and the lock.
        const KanbanCard card = reopened.boards(QStringLiteral("OFICINA")).first().cards().first();
        // Still the first card of the first column, so the save and the hold did not move it.
        QCOMPARE(card.id(), laptop);
        // The card's bar takes its value from the field saved as "40".
        QCOMPARE(card.progress(), 40.0);
        QVERIFY(card.locked());
        QStringList history;
        for (const Row &row : reopened.send(QStringLiteral("Kanban.History"), laptop)) {
            history.append(row.value(QStringLiteral("Descricao")));
        }
        // Newest first: the hold came after the save. Both fields of one save share one entry,
        // named by their titles and not by their ids.
        QCOMPARE(history.at(0), QStringLiteral("Colocou o cartão em espera"));
        QCOMPARE(history.at(1), QStringLiteral("Alterou Orçamento, Progresso"));
    }

    void aCreatedCardGetsItsTemplatesFieldsAndTabsRead()
    {
        QTemporaryDir folder;
        Board board(folder.filePath(QStringLiteral("kanban.sqlite")), true);
        const QString id = KanbanService::newId();
        // Created in the other template, so its fields must be that template's and not those of
        // the workshop board.
        board.send(QStringLiteral("Kanban.Create"), id, {{QStringLiteral("Cards"), QStringLiteral("GARANTIA")}});
        const QList<KanbanField> fields = KanbanService::readFields(board.send(QStringLiteral("Kanban.Read"), id));
        QCOMPARE(fields.size(), 6); // the card's name first
        QCOMPARE(fields.at(0).id(), QStringLiteral("label"));
        QCOMPARE(fields.at(2).id(), QStringLiteral("claim"));
        const QString laptop = QStringLiteral("c7a1e0f2-0001-4000-8000-000000000001");
        const Rows users = board.send(QStringLiteral("Kanban.Users"), laptop);
        // The first row stands for all users; another test checks that it can't be deleted.
        QCOMPARE(users.first().value(QStringLiteral("UserID")), QStringLiteral("All"));
        QCOMPARE(board.send(QStringLiteral("Kanban.Notes"), laptop).size(), 2);
        QVERIFY(!board.send(QStringLiteral("Kanban.Files"), laptop).first().value(QStringLiteral("HL")).isEmpty());
        QVERIFY(!board.send(QStringLiteral("Kanban.Maps"), laptop).first().value(QStringLiteral("X")).isEmpty());
        QCOMPARE(board.send(QStringLiteral("Kanban.Links"), laptop).size(), 1);
        // Another company's card is no card here.
        Board other(folder.filePath(QStringLiteral("kanban.sqlite")), false, QStringLiteral("LOJA2"));
        QCOMPARE(other.send(QStringLiteral("Kanban.Read"), laptop).first().value(QStringLiteral("Erro")), QStringLiteral("1"));
    }

    void tabWritesAreStoredAndServedBackAfterARestart()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("kanban.sqlite"));
        const QString laptop = QStringLiteral("c7a1e0f2-0001-4000-8000-000000000001");
        // A PDF heading followed by 3000 bytes that are not valid UTF-8, so treating the contents
        // as text anywhere between sending and serving would change them.
        QByteArray bytes("%PDF-1.4\n");
        bytes.append(QByteArray(3000, '\xff'));
        {
            Board board(path, true);
            // The five writes, one for each tab, are made by a Board that ends before anything is
            // read back.
            QVERIFY(!board.confirmedWrite(QStringLiteral("Kanban.User.Add"), laptop,
                                          {{QStringLiteral("User"), QStringLiteral("marta")},
                                           {QStringLiteral("CoOwner"), QStringLiteral("1")}})
                         .isEmpty());
            QVERIFY(!board.confirmedWrite(QStringLiteral("Kanban.Note.Add"), laptop,
                                          {{QStringLiteral("To"), QStringLiteral("tecnico")},
                                           {QStringLiteral("Message"), QStringLiteral("Ligar ao cliente")}})
                         .isEmpty());
            // The contents travel as Base64, since raw bytes can't stand in XML.
            QVERIFY(!board.confirmedWrite(QStringLiteral("Kanban.File.Add"), laptop,
                                          {{QStringLiteral("Nome_Ficheiro"), QStringLiteral("fatura.pdf")},
                                           {QStringLiteral("Descricao"), QStringLiteral("Fatura do fornecedor")},
                                           {QStringLiteral("Tipo"), QStringLiteral("application/pdf")},
                                           {QStringLiteral("Conteudo"), QString::fromLatin1(bytes.toBase64())}})
                         .isEmpty());
            QVERIFY(!board.confirmedWrite(QStringLiteral("Kanban.Maps.Save"), laptop,
                                          {{QStringLiteral("Morada"), QStringLiteral("Rua do Ouro 10, Lisboa")},
                                           {QStringLiteral("X"), QStringLiteral("38.71")},
                                           {QStringLiteral("Y"), QStringLiteral("-9.14")}})
                         .isEmpty());
            QVERIFY(!board.confirmedWrite(QStringLiteral("Kanban.Link.Add"), laptop,
                                          {{QStringLiteral("URL"), QStringLiteral("loja.exemplo.pt/peca")},
                                           {QStringLiteral("Observacao"), QStringLiteral("Peça")}})
                         .isEmpty());
        }
        Board board(path, false);
        const Rows users = board.send(QStringLiteral("Kanban.Users"), laptop);
        // New rows are added at the end of each tab, which is why the tests read the last one.
        QCOMPARE(users.last().value(QStringLiteral("UserID")), QStringLiteral("marta"));
        const Rows notes = board.send(QStringLiteral("Kanban.Notes"), laptop);
        QCOMPARE(notes.size(), 3);
        const Row note = notes.last();
        // The request named only the receiver; the sender is the user who signed in.
        QCOMPARE(note.value(QStringLiteral("From")), QStringLiteral("demo"));
        QCOMPARE(note.value(QStringLiteral("Message")), QStringLiteral("Ligar ao cliente"));
        const Rows files = board.send(QStringLiteral("Kanban.Files"), laptop);
        QCOMPARE(files.size(), 2);
        const Row file = files.last();
        QCOMPARE(file.value(QStringLiteral("Nome_Ficheiro")), QStringLiteral("fatura.pdf"));
        // The address is complete, with https and the host and port of the request, so it can be
        // opened outside the application.
        const QUrl address(file.value(QStringLiteral("HL")));
        QCOMPARE(address.scheme(), QStringLiteral("https"));
        QCOMPARE(address.authority(), QStringLiteral("kivo.test:8443"));
        // Kept percent-encoded, so the path and token are requested exactly as the address gives
        // them.
        const QByteArray filePath = address.path(QUrl::FullyEncoded).toUtf8();
        const SoapReply served = board.get(filePath + "?" + address.query(QUrl::FullyEncoded).toUtf8());
        QCOMPARE(served.status, 200);
        // Byte for byte what was sent, after the database and a restart.
        QCOMPARE(served.body, bytes);
        QCOMPARE(served.contentType, QByteArray("application/pdf"));
        // A valid token but no such file: 404, and not the 403 of a missing or wrong token.
        QCOMPARE(board.get("/kanban-files/nada?t=" + board.tokenOf(QStringLiteral("x"))).status, 404);
        // Only a live session of the card's company is served the file.
        QVERIFY(!address.query().contains(board.session()));
        // Three ways to fail: no token, a good token of another company, and a token that was
        // never issued. The second gets 404, as if the file did not exist.
        QCOMPARE(board.get(filePath).status, 403);
        QCOMPARE(board.get(filePath + "?t=" + board.tokenOf(QStringLiteral("LOJA2"))).status, 404); // not its card
        QCOMPARE(board.get(filePath + "?t=not-a-token").status, 403);
        // The very address that was served above is refused once the session behind its token has
        // been idle too long.
        board.lastUsed(QStringLiteral("-2 days"));
        QCOMPARE(board.get(filePath + "?" + address.query(QUrl::FullyEncoded).toUtf8()).status, 403);
        // Brings the sessions back to the present; without it the requests below would come from
        // an expired one.
        board.lastUsed(QStringLiteral("+0 seconds"));
        const Row place = board.send(QStringLiteral("Kanban.Maps"), laptop).first();
        QCOMPARE(place.value(QStringLiteral("Morada")), QStringLiteral("Rua do Ouro 10, Lisboa"));
        QCOMPARE(place.value(QStringLiteral("Y")), QStringLiteral("-9.14"));
        const Rows links = board.send(QStringLiteral("Kanban.Links"), laptop);
        // Stored as typed, with no scheme put in front.
        QCOMPARE(links.last().value(QStringLiteral("URL")), QStringLiteral("loja.exemplo.pt/peca"));

        // Reactions, then the deletes: each row leaves its tab.
        QVERIFY(!board.confirmedWrite(QStringLiteral("Kanban.Note.React"), laptop,
                                      {{QStringLiteral("IDMessage"), note.value(QStringLiteral("IDMessage"))},
                                       {QStringLiteral("Like"), QStringLiteral("0")},
                                       {QStringLiteral("Dislike"), QStringLiteral("1")},
                                       {QStringLiteral("Data"), note.value(QStringLiteral("Data"))}})
                     .isEmpty());
        QCOMPARE(board.send(QStringLiteral("Kanban.Notes"), laptop).last().value(QStringLiteral("Dislike")),
                 QStringLiteral("1"));
        QVERIFY(!board.confirmedWrite(QStringLiteral("Kanban.User.Delete"), laptop,
                                      {{QStringLiteral("User"), QStringLiteral("marta")}})
                     .isEmpty());
        // Ids come from the rows read above, so the deletes hit the rows this test added and not
        // the sample's.
        QVERIFY(!board.confirmedWrite(QStringLiteral("Kanban.File.Delete"), laptop,
                                      {{QStringLiteral("Ficheiro"), file.value(QStringLiteral("Ficheiro"))},
                                       {QStringLiteral("Data"), file.value(QStringLiteral("Data"))}})
                     .isEmpty());
        QVERIFY(!board.confirmedWrite(QStringLiteral("Kanban.Link.Delete"), laptop,
                                      {{QStringLiteral("Link"), links.last().value(QStringLiteral("Link"))}})
                     .isEmpty());
        // Compared with the earlier size, so one row and no more has gone from each tab.
        QCOMPARE(board.send(QStringLiteral("Kanban.Users"), laptop).size(), users.size() - 1);
        QCOMPARE(board.send(QStringLiteral("Kanban.Files"), laptop).size(), 1);
        QCOMPARE(board.send(QStringLiteral("Kanban.Links"), laptop).size(), links.size() - 1);
        // The token is good again, so the 404 comes from the deleted file and not from the
        // session.
        QCOMPARE(board.get(filePath + "?" + address.query(QUrl::FullyEncoded).toUtf8()).status, 404);
        QStringList history;
        for (const Row &row : board.send(QStringLiteral("Kanban.History"), laptop)) {
            history.append(row.value(QStringLiteral("Descricao")));
        }
        // The entry of the upload is still there after the restart and after the file itself was
        // deleted, next to that of the deleted link.
        QVERIFY(history.contains(QStringLiteral("Anexou o ficheiro fatura.pdf")));
        QVERIFY(history.contains(QStringLiteral("Eliminou o link loja.exemplo.pt/peca")));
    }

    // Each row gives a write with one bad field and the action that reads the same tab, so the
    // test can show the tab unchanged.
    void refusedTabWritesStoreNothing_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("readAction");
        QTest::newRow("file contents that are not Base64") << "Kanban.File.Add" << "Conteudo" << "%%%" << "Kanban.Files";
        QTest::newRow("an empty file") << "Kanban.File.Add" << "Conteudo" << "" << "Kanban.Files";
        QTest::newRow("a user of no company here") << "Kanban.User.Add" << "User" << "ninguem" << "Kanban.Users";
        // The sample card already has this user, so adding it again would make a duplicate row.
        QTest::newRow("a user already on the card") << "Kanban.User.Add" << "User" << "demo" << "Kanban.Users";
        QTest::newRow("the row of all users") << "Kanban.User.Delete" << "User" << "All" << "Kanban.Users";
        // Three blanks are not an empty text, so checking only for emptiness would let this note
        // through.
        QTest::newRow("a note of blanks") << "Kanban.Note.Add" << "Message" << "   " << "Kanban.Notes";
        QTest::newRow("a link without address") << "Kanban.Link.Add" << "URL" << "" << "Kanban.Links";
        // The id belongs to no link of this card, so there is nothing to delete and the request
        // must say so.
        QTest::newRow("a link of another card") << "Kanban.Link.Delete" << "Link" << "nada" << "Kanban.Links";
    }

    void refusedTabWritesStoreNothing()
    {
        QFETCH(QString, action);
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(QString, readAction);
        QTemporaryDir folder;
        Board board(folder.filePath(QStringLiteral("kanban.sqlite")), true);
        const QString laptop = QStringLiteral("c7a1e0f2-0001-4000-8000-000000000001");
        const Rows before = board.send(readAction, laptop);
        // The bad field goes first and the others make the rest of the request complete. In the
        // note of blanks Message is therefore sent twice, and the row expects the blank one, the
        // first, to count.
        const Rows rows = board.send(action, laptop,
                                     {{name, value},
                                      {QStringLiteral("Nome_Ficheiro"), QStringLiteral("a.txt")},
                                      {QStringLiteral("Message"), QStringLiteral("nota")}});
        QVERIFY(!rows.isEmpty());
        QCOMPARE(rows.first().value(QStringLiteral("Erro")), QStringLiteral("1"));
        QVERIFY(!rows.first().value(QStringLiteral("Erro_Texto")).isEmpty());
        // Whole rows in order, so a changed value is noticed as well as a row added or lost.
        QCOMPARE(board.send(readAction, laptop), before);
    }

    void permissionsFollowWhoCreatedTheCard_data()
    {
        QTest::addColumn<QString>("user");
        // How many rows the reply has: one for a known user and none for a name that belongs to
        // nobody.
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("view");
        QTest::newRow("the creator may do everything") << "demo" << 1 << "1" << "1";
        QTest::newRow("another user may look") << "tecnico" << 1 << "0" << "1";
        QTest::newRow("a name of no user") << "ninguem" << 0 << "" << "";
        QTest::newRow("no name") << "" << 0 << "" << "";
    }

    void permissionsFollowWhoCreatedTheCard()
    {
        QFETCH(QString, user);
        QFETCH(int, rows);
        QFETCH(QString, change);
        QFETCH(QString, view);
        QTemporaryDir folder;
        Board board(folder.filePath(QStringLiteral("kanban.sqlite")), true);
        // The card is made by this test and not taken from the sample, so its creator is surely
        // the signed-in user, demo.
        const QString id = KanbanService::newId();
        board.send(QStringLiteral("Kanban.Create"), id, {{QStringLiteral("Cards"), QStringLiteral("OFICINA")}});
        // The user asked about goes in a field; the request itself still runs in demo's session,
        // whichever row is tested.
        const Rows reply = board.send(QStringLiteral("Kanban.Permissions"), id, {{QStringLiteral("User"), user}});
        QCOMPARE(reply.size(), rows);
        if (rows == 0) {
            // An unknown user gets no row at all, so there are no permissions to look at.
            return;
        }
        const Row row = reply.first();
        // The client gets the full set of permissions each time, with "0" for what is not allowed
        // rather than a missing name.
        QCOMPARE(row.size(), 21);
        QCOMPARE(row.value(QStringLiteral("Change")), change);
        // The name is spelled this way in the reply and has to be asked for in the same spelling.
        QCOMPARE(row.value(QStringLiteral("Permisson.Change")), change);
        QCOMPARE(row.value(QStringLiteral("State.Change")), change);
        QCOMPARE(row.value(QStringLiteral("Permisson.View")), view);
        QCOMPARE(row.value(QStringLiteral("History.View")), view);
    }

    void lookupsNameTemplatesAndUsers()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("kanban.sqlite"));
        {
            Board board(path, true);
            QStringList kinds;
            for (const Row &row : board.send(QStringLiteral("Kanban.Lookup"), QString())) {
                // Kind and code in one text, as "User:demo", so a user and a template with the
                // same code stay apart.
                kinds.append(row.value(QStringLiteral("Kind")) + QLatin1Char(':') + row.value(QStringLiteral("Code")));
            }
            // The workshop template must be the very first row, while the others may stand
            // anywhere.
            QVERIFY(kinds.startsWith(QStringLiteral("Template:OFICINA")));
            QVERIFY(kinds.contains(QStringLiteral("Template:GARANTIA")));
            QVERIFY(kinds.contains(QStringLiteral("User:demo")));
            QVERIFY(kinds.contains(QStringLiteral("User:tecnico")));
        }
        // The same file seen from another company: the templates belong to the first one and must
        // not appear here.
        Board store(path, false, QStringLiteral("LOJA2"));
        for (const Row &row : store.send(QStringLiteral("Kanban.Lookup"), QString())) {
            QVERIFY(row.value(QStringLiteral("Kind")) != QLatin1String("Template"));
        }
    }
};

// Runs the private slots as tests, those with a matching _data slot once for each of its rows. The
// moc output included next belongs to the class above, which is defined in no header.
QTEST_MAIN(TstSampleKanban)
#include "tst_sample_kanban.moc"
