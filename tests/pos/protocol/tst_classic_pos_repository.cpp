/*
 * Exercises the decisions ClassicPosRepository takes without a back end: building image addresses,
 * picking the open ticket of a table, listing tables to join and judging a reply. imageUri() needs
 * an instance because it reads the site from GlobalData; the other three are static and work on
 * what the test passes in. ticket() builds the rows for both ticket tests. In the case tables an
 * empty expected text stands for no result, or for acceptance in requireNoFault(), and the test
 * functions branch on it.
 */
#include "platform/data/xml_parse_error.h"
#include "platform/errors/state_error.h"
#include "pos/protocol/classic_pos_repository.h"
#include "pos/protocol/pos_refused_exception.h"

#include <QTest>


namespace {

// The blanks, backslashes, path, query and fragment all have to be shed before an image can be
// placed under the host and port.
const QString site = QStringLiteral(" https://site.example:8443\\kivo\\app?x=1#top ");

// A null date leaves Data_Talao out altogether, whereas an empty text would add a blank cell.
// extra is written last so that it can replace a default, as joinTableCandidates() does with
// Tipo_Documento to get an FR row.
Row ticket(const QString &mesa, const QString &talao, const QString &date = {}, const Row &extra = {})
{
    Row row{{QStringLiteral("Mesa"), mesa},
            {QStringLiteral("Tipo_Documento"), QStringLiteral("FS")},
            {QStringLiteral("Talao"), talao}};
    if (!date.isNull()) {
        row.insert(QStringLiteral("Data_Talao"), date);
    }
    for (const auto &[key, value] : extra) {
        row.insert(key, value);
    }
    return row;
}

QStringList talaoOf(const Rows &rows)
{
    QStringList out;
    for (const Row &row : rows) {
        out << row.value(QStringLiteral("Talao"));
    }
    return out;
}

} // namespace

class TestClassicPosRepository : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A relative image goes at the root of the site, not below the site's path, and results use
    // https even where the source said http. An absolute address needs no site, but a relative one
    // without a host to go under gives none. Other schemes are turned down, and a drive letter
    // falls with them because c: reads as a scheme.
    void imageUri_data()
    {
        QTest::addColumn<QString>("caminho");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // empty: no address
        QTest::newRow("relative, backslashes and spaces")
            << site << " img\\sub dir\\a b.png " << "https://site.example:8443/img/sub%20dir/a%20b.png";
        QTest::newRow("relative from the root") << site << "/img/a.png" << "https://site.example:8443/img/a.png";
        // Removing one slash leaves /img/a.png, which is still a path. With both slashes kept, the
        // URL rules would read img as the host.
        QTest::newRow("only one leading slash removed") << site << "//img/a.png" << "https://site.example:8443/img/a.png";
        QTest::newRow("site over http, no port") << "http://site.example/kivo/" << "a.png" << "https://site.example/a.png";
        QTest::newRow("site without a host") << "site.example/kivo" << "a.png" << "";
        QTest::newRow("no site") << "" << "a.png" << "";
        QTest::newRow("http becomes https") << "" << "http://cdn.example/x/a.png" << "https://cdn.example/x/a.png";
        QTest::newRow("scheme in capitals") << "" << "HTTP://cdn.example/a.png" << "https://cdn.example/a.png";
        QTest::newRow("user information dropped") << "" << "https://user:pw@cdn.example/a.png"
                                                  << "https://cdn.example/a.png";
        QTest::newRow("port, query and fragment kept")
            << "" << "https://cdn.example:8080/a.png?v=2#f" << "https://cdn.example:8080/a.png?v=2#f";
        QTest::newRow("empty query dropped") << "" << "https://cdn.example/a.png?" << "https://cdn.example/a.png";
        QTest::newRow("encoded space not encoded twice") << "" << "https://cdn.example/a%20b.png"
                                                         << "https://cdn.example/a%20b.png";
        QTest::newRow("backslashes in an absolute address") << "" << "https:\\\\cdn.example\\a.png"
                                                            << "https://cdn.example/a.png";
        QTest::newRow("file") << site << "file:///srv/a.png" << "";
        QTest::newRow("data") << site << "data:image/png;base64,AAAA" << "";
        QTest::newRow("drive letter") << site << "c:\\images\\a.png" << "";
        QTest::newRow("other scheme") << site << "ftp://cdn.example/a.png" << "";
        // After the one leading slash is removed, nothing may lead off the site.
        QTest::newRow("slash then an http address") << site << "/http://evil.example/a.png" << "";
        QTest::newRow("slash then a file address") << site << "/file:///etc/passwd" << "";
        QTest::newRow("slash then data") << site << "/data:image/png;base64,AAAA" << "";
        QTest::newRow("slash then a drive letter") << site << "/c:/a.png" << "";
        // With one slash removed, two slashes and a name remain, which the URL rules read as a
        // different host, so no address is given.
        QTest::newRow("three slashes then a host") << site << "///evil.example/a.png" << "";
        // The dots climb above the root, where URL resolution stops, so what is left is /a.png on
        // the same host.
        QTest::newRow("dot segments stay on the site") << site << "/../../a.png" << "https://site.example:8443/a.png";
        QTest::newRow("empty") << site << "" << "";
        QTest::newRow("dot") << site << "  .  " << "";
    }

    void imageUri()
    {
        QFETCH(QString, caminho);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        GlobalData data;
        data.caminho = caminho;
        // No request is made here, so the ComId generator may return an empty string.
        const ClassicPosRepository repository(data, [](const GlobalData &) { return QString(); });
        const std::optional<QUrl> address = repository.imageUri(text);
        if (expected.isEmpty()) {
            // The conditional is needed because the message may be built even when the check
            // passes, and an empty optional has no address to print.
            QVERIFY2(!address, qPrintable(address ? address->toString() : QString()));
        } else {
            QVERIFY(address.has_value());
            QCOMPARE(address->toString(QUrl::FullyEncoded), expected);
        }
    }

    // Tables compare by value, so 5 and 05 match while 15 and 50 do not; the document type ignores
    // case and outer blanks. A row is skipped when Estado is F, when Fechado or Anulado is 1, or
    // when Talao is empty. Among the rest the latest Data_Talao wins, wherever it stands in the
    // list.
    void openTicket_data()
    {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("documentType");
        QTest::addColumn<QString>("expected"); // Talao, or empty: none
        const Row closedState{{QStringLiteral("Estado"), QStringLiteral(" f ")}};
        const Row closedFlag{{QStringLiteral("Fechado"), QStringLiteral(" 1")}};
        const Row cancelled{{QStringLiteral("Anulado"), QStringLiteral("1")}};
        const Row openFlags{{QStringLiteral("Fechado"), QStringLiteral("0")}, {QStringLiteral("Estado"), QStringLiteral("A")}};

        QTest::newRow("5 matches 05") << Rows{ticket("5", "T1")} << " 05 " << "FS" << "T1";
        QTest::newRow("05 matches 5") << Rows{ticket("05", "T1")} << "5" << "FS" << "T1";
        QTest::newRow("other table") << Rows{ticket("15", "T1"), ticket("50", "T2")} << "5" << "FS" << "";
        QTest::newRow("type in any case") << Rows{ticket("5", "T1")} << "5" << " fs " << "T1";
        QTest::newRow("other type") << Rows{ticket("5", "T1")} << "5" << "FR" << "";
        QTest::newRow("state F in any case") << Rows{ticket("5", "T1", {}, closedState)} << "5" << "FS" << "";
        QTest::newRow("closed") << Rows{ticket("5", "T1", {}, closedFlag)} << "5" << "FS" << "";
        QTest::newRow("cancelled") << Rows{ticket("5", "T1", {}, cancelled)} << "5" << "FS" << "";
        QTest::newRow("open flags") << Rows{ticket("5", "T1", {}, openFlags)} << "5" << "FS" << "T1";
        QTest::newRow("no ticket number") << Rows{ticket("5", "")} << "5" << "FS" << "";
        QTest::newRow("closed newer one left out")
            << Rows{ticket("5", "T1", "2024-03-01 10:00:00"), ticket("5", "T2", "2024-03-02 10:00:00", closedFlag)}
            << "5" << "FS" << "T1";
        QTest::newRow("later date wins, first")
            << Rows{ticket("5", "T2", "2024-03-01 12:30:00"), ticket("5", "T1", "2024-03-01 10:00:00")} << "5" << "FS"
            << "T2";
        // The two times differ by 250 milliseconds and in their separator, a blank against a T, so
        // both forms must be read and the fraction kept.
        QTest::newRow("later date wins, last")
            << Rows{ticket("5", "T1", "2024-03-01 10:00:00"), ticket("5", "T2", "2024-03-01T10:00:00.250")} << "5"
            << "FS" << "T2";
        // 1950 lies before 1970, so a missing date taken as zero in Unix time would count as later
        // and win. The undated row has to rank below even a date this old, given here without a
        // time.
        QTest::newRow("undated loses") << Rows{ticket("5", "T1"), ticket("5", "T2", "1950-06-01")} << "5" << "FS"
                                       << "T2";
        QTest::newRow("unreadable date loses")
            << Rows{ticket("5", "T1", "ontem"), ticket("5", "T2", "1950-06-01 08:00:00")} << "5" << "FS" << "T2";
        QTest::newRow("no rows") << Rows{} << "5" << "FS" << "";
    }

    void openTicket()
    {
        QFETCH(Rows, rows);
        QFETCH(QString, table);
        QFETCH(QString, documentType);
        QFETCH(QString, expected);
        const std::optional<Row> found = ClassicPosRepository::openTicket(rows, table, documentType);
        if (expected.isEmpty()) {
            QVERIFY(!found);
        } else {
            QVERIFY(found.has_value());
            QCOMPARE(found->value(QStringLiteral("Talao")), expected);
        }
    }

    void joinTableCandidates_data()
    {
        QTest::addColumn<QString>("currentTicket");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("current ticket left out") << "T10" << QStringList{"T30", "T120"};
        QTest::newRow("no current ticket") << "" << QStringList{"T10", "T30", "T120"};
    }

    void joinTableCandidates()
    {
        QFETCH(QString, currentTicket);
        QFETCH(QStringList, expected);
        const Row otherType{{QStringLiteral("Tipo_Documento"), QStringLiteral("FR")}};
        const Row closed{{QStringLiteral("Estado"), QStringLiteral("F")}};
        // Eight rows come down to three. abc and -2 are no usable table numbers, T40 has another
        // type and T20 is closed. Table 3 appears once, with T30 as the later of its two tickets.
        // The result is ordered by table value, 1, 3, 12; sorted as text, 12 would come before 3.
        const Rows rows{
            ticket("12", "T120"),
            ticket("3", "T29", "2024-01-01 09:00:00"),
            ticket("abc", "T99"),
            ticket("-2", "T98"),
            ticket("1", "T10"),
            ticket("3", "T30", "2024-01-01 11:00:00"),
            ticket("4", "T40", {}, otherType),
            ticket("2", "T20", {}, closed),
        };
        QCOMPARE(talaoOf(ClassicPosRepository::joinTableCandidates(rows, QStringLiteral("FS"), currentTicket)),
                 expected);
    }

    // A Status refuses when, trimmed and in any case, it equals ERRO, ERROR or FAIL; FAILED does
    // not match. Prefixes are ignored and one refusing Status is enough, even after an OK. A fault
    // is reported ahead of a refusal. A missing or blank reply is an error too, because nothing in
    // it confirms the operation.
    void requireNoFault_data()
    {
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<QString>("message"); // empty: accepted; "xml": the parser's error
        const QString refused = QStringLiteral("O servidor recusou a operação.");
        const QString fault = QStringLiteral("O servidor devolveu um erro.");
        const QString blank = QStringLiteral("O servidor não confirmou a operação. Atualize o talão antes de repetir.");
        QTest::newRow("missing") << std::optional<QString>() << blank;
        QTest::newRow("blank") << std::optional<QString>(" \n ") << blank;
        QTest::newRow("status OK") << std::optional<QString>("<r><Status> ok </Status></r>") << "";
        QTest::newRow("no status") << std::optional<QString>("<r><Talao>7</Talao></r>") << "";
        QTest::newRow("status erro in lower case") << std::optional<QString>("<r><Status> erro </Status></r>") << refused;
        QTest::newRow("status ERROR") << std::optional<QString>("<r><Status>ERROR</Status></r>") << refused;
        QTest::newRow("status FAIL, prefixed")
            << std::optional<QString>("<r xmlns:p=\"urn:p\"><Status>OK</Status><p:Status>Fail</p:Status></r>") << refused;
        QTest::newRow("status FAILED is not a refusal") << std::optional<QString>("<r><Status>FAILED</Status></r>") << "";
        QTest::newRow("fault")
            << std::optional<QString>("<s:Envelope xmlns:s=\"urn:s\"><s:Body><s:Fault/></s:Body></s:Envelope>") << fault;
        QTest::newRow("fault before refusal")
            << std::optional<QString>("<r><Status>ERROR</Status><Fault>x</Fault></r>") << fault;
        QTest::newRow("malformed") << std::optional<QString>("<r><Status>OK</r>") << "xml";
        // The back end's own words win over the generic refusal; a bare flag or code does not.
        QTest::newRow("refusal with its reason")
            << std::optional<QString>("<r><Status>ERROR</Status><Erro>1</Erro><Erro_Texto>O artigo 4006381333931 não "
                                      "existe.</Erro_Texto><Codigo_Erro>Erro_Artigo_Inexistente</Codigo_Erro></r>")
            << "O artigo 4006381333931 não existe.";
        QTest::newRow("refusal with a message")
            << std::optional<QString>("<r><Status>FAIL</Status><Mensagem>Mesa fechada</Mensagem></r>") << "Mesa fechada";
        QTest::newRow("refusal with a code only")
            << std::optional<QString>("<r><Status>ERROR</Status><Erro>Erro_Talao_Vazio</Erro></r>") << refused;
        // The text of a fault speaks of the server's internals, so the fixed message replaces it.
        QTest::newRow("a fault's string is no reason for the cashier")
            << std::optional<QString>("<s:Envelope xmlns:s=\"urn:s\"><s:Body><s:Fault><faultstring>SqlException: "
                                      "deadlock</faultstring></s:Fault></s:Body></s:Envelope>")
            << fault;
    }

    void requireNoFault()
    {
        QFETCH(std::optional<QString>, text);
        QFETCH(QString, message);
        if (message.isEmpty()) {
            // Acceptance leaves nothing to compare: the call just has to return, since an
            // exception leaving the test fails the row.
            ClassicPosRepository::requireNoFault(text);
        } else if (message == QLatin1String("xml")) {
            QVERIFY_THROWS_EXCEPTION(XmlParseError, ClassicPosRepository::requireNoFault(text));
        } else {
            // Both exception types are checked for the same text, so the table fixes the wording
            // and not the type. QFAIL makes a wrongly accepted reply fail, and an exception of
            // another type escapes and fails the row too.
            try {
                ClassicPosRepository::requireNoFault(text);
                QFAIL("accepted");
            } catch (const StateError &error) {
                QCOMPARE(error.message(), message);
            } catch (const PosRefusedException &error) {
                QCOMPARE(error.reason(), message);
            }
        }
    }
};

QTEST_MAIN(TestClassicPosRepository)
#include "tst_classic_pos_repository.moc"
