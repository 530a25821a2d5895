// One repair in the sample back end: its full row, its sections (rows whose keys may differ),
// and the writes of the repair page, each stored on the repair and kept across a reopening.
#include "sample_backend.h"

#include "soap_test_rows.h"

#include <QDate>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

namespace {
using RepairFieldList = QList<std::pair<QString, QString>>;

// Requests go to this repair unless a test passes another number. The expected values in the
// tests, such as the client Ana Martins, the two files and the action count, belong to it, so
// changing the number means working them out again.
const QString repair = QStringLiteral("1003");

// The sample back end on a file of its own, signed in to company "x".
class RepairWorkshop
{
public:
    // Opens the file at `path` and signs in, so a workshop can take requests once built. Two
    // workshops on one path, one after the other, stand for a program closed and started again:
    // the second has its own back end and session and gets nothing from the first but the file.
    explicit RepairWorkshop(const QString &path)
    {
        // The log function is replaced by one that drops its text, and before open(), so it is
        // already in place while the file is opened.
        m_backend.setLog([](const QString &) {});
        if (!m_backend.open(path)) {
            // qFatal ends the whole test program, as later checks would fail just because the file
            // is not open.
            qFatal("sample back end: %s", qPrintable(m_backend.errorString()));
        }
        const SoapReply access = m_backend.handle(parsedRequest(SoapReply::envelope(
            "<Access><Username>demo</Username><Password>demo</Password><IP>Mobile</IP><Programa>POS</Programa></Access>")));
        // m_session takes the Sessao of the row whose Empresa is x. Without such a row it stays
        // empty, and the requests go out with an empty Session element.
        for (const SoapNode &row : replyRows(access, QStringLiteral("Session"))) {
            if (row.field(QStringLiteral("Empresa")) == u"x") {
                m_session = row.field(QStringLiteral("Sessao"));
            }
        }
    }

    // One request of the repair page: the repair's identifiers, then `fields`.
    SoapReply kivo(const QString &operation, const RepairFieldList &fields = {}, const QString &number = repair)
    {
        // m_comIds goes up before it is used, so the requests of one workshop carry r-1, r-2 and
        // so on, and no two of them share a ComId. A reopened workshop starts again at r-1.
        QString xml = QStringLiteral("<JQ><Session>") + m_session + QStringLiteral("</Session><job><xml xmlns=\"\" ComId=\"")
            + QStringLiteral("r-%1").arg(++m_comIds) + QStringLiteral("\"><Action>KIVO</Action><Version>1.0</Version>")
            + QStringLiteral("<Operation>") + operation + QStringLiteral("</Operation>");
        // The same number goes out as Reparacao and as KIVO, so a test that passes 9999 names that
        // repair in both places.
        const RepairFieldList ids{{QStringLiteral("Reparacao"), number},
                            {QStringLiteral("KIVO"), number},
                            {QStringLiteral("Entidade"), QStringLiteral("-1")}};
        // The identifiers come first and `fields` after them, in the order given. Only the values
        // are escaped: a name is written as it is into both tags, so it must be a valid XML
        // element name.
        for (const auto &[name, value] : ids + fields) {
            xml += QLatin1Char('<') + name + QLatin1Char('>') + QString::fromUtf8(SoapReply::escape(value))
                + QStringLiteral("</") + name + QLatin1Char('>');
        }
        xml += QStringLiteral("</xml></job></JQ>");
        return m_backend.handle(parsedRequest(SoapReply::envelope(xml.toUtf8())));
    }

    // Reads one section of the default repair. A refusal also arrives as a row, with Erro and
    // Erro_Texto in it, so a row count alone does not show that the operation worked.
    QList<SoapNode> rows(const QString &operation) { return replyRows(kivo(operation)); }

    // A GET without a session, as an image is asked for.
    SoapReply get(const QByteArray &path)
    {
        SoapRequest request;
        // Method and path are all that is set here, so whatever answers this request has to do so
        // without a sign-in.
        request.method = "GET";
        request.path = path;
        return m_backend.handle(request);
    }

private:
    SampleBackend m_backend;
    // Filled once by the constructor and then sent with each request that kivo() builds.
    QString m_session;
    int m_comIds = 0;
};

// Gives the refusal's words, or an empty string when the first row's Erro is not 1. A reply
// without rows reads as empty too, since value(0) then gives a default node, so a test that needs
// a row has to check for it separately.
QString repairErrorText(const SoapReply &reply)
{
    const SoapNode row = replyRows(reply).value(0);
    return row.field(QStringLiteral("Erro")) == u"1" ? row.field(QStringLiteral("Erro_Texto")) : QString();
}

// The names come in the order they have in the row, repeats included, so comparing the result with
// a list checks the order as well as the names.
QStringList keys(const SoapNode &row)
{
    QStringList out;
    for (const SoapNode &field : row.children) {
        out.append(field.name);
    }
    return out;
}

// There is one entry for each row, in row order, so an index into the result is the same index
// into the rows and constLast() belongs to the last row.
QStringList column(const QList<SoapNode> &rows, const QString &key)
{
    QStringList out;
    for (const SoapNode &row : rows) {
        out.append(row.field(key));
    }
    return out;
}
} // namespace

// Each test builds its workshop on a new file in its own temporary folder, so no test sees
// another's writes and one can be run alone. Data goes in and comes back through requests: a write
// is judged by what a later query returns, not by looking into the tables.
class TestSampleKivoRepair : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readGivesTheWholeRowOfTheCompanysRepair()
    {
        // Declared before the workshop and so destroyed after it: the back end is gone by the time
        // the folder is removed.
        QTemporaryDir dir;
        RepairWorkshop workshop(dir.filePath(QStringLiteral("k.sqlite")));
        {
            const QList<SoapNode> rows = workshop.rows(QStringLiteral("Read"));
            QCOMPARE(rows.size(), 1);
            const SoapNode row = rows.first();
            QCOMPARE(row.field(QStringLiteral("Reparacao")), repair);
            QCOMPARE(row.field(QStringLiteral("Nome")), QStringLiteral("Ana Martins"));
            QCOMPARE(row.field(QStringLiteral("Observacoes")), QStringLiteral("Ecrã partido."));
            QCOMPARE(row.field(QStringLiteral("UserID")), QStringLiteral("demo"));
            // The key has to be in the row, whatever its value.
            QVERIFY(row.has(QStringLiteral("Senha")));
        }
        // 9999 lies outside 1001 to 1012, the numbers the section test below walks through. The
        // refusal has to repeat the number that was asked for.
        QCOMPARE(repairErrorText(workshop.kivo(QStringLiteral("Read"), {}, QStringLiteral("9999"))),
                 QStringLiteral("A reparação 9999 não existe."));
    }

    // Each data row is named by its operation, so a failure names the section.
    void everySampleRepairHasEverySection_data()
    {
        QTest::addColumn<QString>("operation");
        for (const char *operation :
             {"Credential.Query", "Action.Query", "Product.Query", "Service.Query", "Variable.Query", "File.Query"}) {
            QTest::newRow(operation) << QString::fromLatin1(operation);
        }
    }

    void everySampleRepairHasEverySection()
    {
        QFETCH(QString, operation);
        QTemporaryDir dir;
        RepairWorkshop workshop(dir.filePath(QStringLiteral("k.sqlite")));
        // Twelve repairs are read for each section. The number is printed on failure because the
        // data row's name tells only the operation.
        for (int number = 1001; number <= 1012; ++number) {
            const SoapReply reply = workshop.kivo(operation, {}, QString::number(number));
            QVERIFY2(!replyRows(reply).isEmpty(), qPrintable(QString::number(number)));
            // Needed beside the check above: a refusal is a row too and would make the reply
            // non-empty.
            QCOMPARE(repairErrorText(reply), QString());
        }
    }

    void rowsOfASectionMayDifferInTheirKeys()
    {
        QTemporaryDir dir;
        RepairWorkshop workshop(dir.filePath(QStringLiteral("k.sqlite")));
        const QList<SoapNode> files = workshop.rows(QStringLiteral("File.Query"));
        QCOMPARE(files.size(), 2);
        // The second file has a fourth key, Tamanho, that the first lacks. A reader therefore has
        // to take the keys from each row and not from the first one.
        QCOMPARE(keys(files[0]), (QStringList{"Ficheiro", "Tipo", "Data"}));
        QCOMPARE(keys(files[1]), (QStringList{"Ficheiro", "Tipo", "Data", "Tamanho"}));
    }

    // Sends the writes through a first workshop, lets it go out of scope, and reads the results
    // through a second one on the same path, so what the second sees must have come from the file.
    void writesAreStoredOnTheRepairAndSurviveAReopening()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("k.sqlite"));
        {
            RepairWorkshop workshop(path);
            // The order counts. Move comes after Update, so its state PRO replaces REP, and the
            // last four commands leave their actions in the order sent. The first Line.Create
            // gives an article without description or price; the second gives both for FLEX-01.
            const QList<std::pair<QString, RepairFieldList>> writes{
                {QStringLiteral("Update"),
                 {{QStringLiteral("Descricao"), QStringLiteral("Smartphone")},
                  {QStringLiteral("Estado"), QStringLiteral("REP")},
                  {QStringLiteral("Data_Inicio"), QStringLiteral("2026-01-02")},
                  {QStringLiteral("Observacoes"), QStringLiteral("Vidro e moldura.")}}},
                {QStringLiteral("Credential.Create"),
                 {{QStringLiteral("Servico"), QStringLiteral("iCloud")}, {QStringLiteral("Senha"), QStringLiteral("s3gr3d0")}}},
                {QStringLiteral("Line.Create"),
                 {{QStringLiteral("Artigo"), QStringLiteral("mo-hora")}, {QStringLiteral("Quantidade"), QStringLiteral("1.5")}}},
                {QStringLiteral("Line.Create"),
                 {{QStringLiteral("Artigo"), QStringLiteral("FLEX-01")},
                  {QStringLiteral("Descricao_Linha"), QStringLiteral("Flex do botão")},
                  {QStringLiteral("Quantidade"), QStringLiteral("1")},
                  {QStringLiteral("Preco"), QStringLiteral("8.50")}}},
                {QStringLiteral("Variable.Create"),
                 {{QStringLiteral("Variavel"), QStringLiteral("COR")}, {QStringLiteral("Valor"), QStringLiteral("Azul")}}},
                {QStringLiteral("Action.Save"),
                 {{QStringLiteral("Accao"), QStringLiteral("2")},
                  {QStringLiteral("Descricao"), QStringLiteral("Diagnóstico completo")},
                  {QStringLiteral("Efectuar"), QStringLiteral("true")}}},
                {QStringLiteral("Move"), {{QStringLiteral("Estado"), QStringLiteral("PRO")}, {QStringLiteral("Posicao"), QStringLiteral("B1")}}},
                {QStringLiteral("Transfer"), {{QStringLiteral("Tecnico"), QStringLiteral("marta")}}},
                {QStringLiteral("Document.Create"),
                 {{QStringLiteral("Tipo_Documento"), QStringLiteral("FT")}, {QStringLiteral("Serie_Documento"), QStringLiteral("A")}}},
                {QStringLiteral("Email.Send"),
                 {{QStringLiteral("Email"), QStringLiteral("ana@exemplo.pt")},
                  {QStringLiteral("Assunto"), QStringLiteral("Pronto")},
                  {QStringLiteral("Texto"), QStringLiteral("Pode levantar.")}}},
            };
            // The first write that is refused ends the test here and prints the refusal's text,
            // before the checks below could fail for a less clear reason.
            for (const auto &[operation, fields] : writes) {
                QCOMPARE(repairErrorText(workshop.kivo(operation, fields)), QString());
            }
        }
        // Built after the inner scope has destroyed the first workshop, so the two do not exist at
        // the same time.
        RepairWorkshop reopened(path);
        const SoapNode row = reopened.rows(QStringLiteral("Read")).value(0);
        QCOMPARE(row.field(QStringLiteral("Descricao")), QStringLiteral("Smartphone"));
        QCOMPARE(row.field(QStringLiteral("Descricao_Estado")), QStringLiteral("Pronto")); // moved after the update
        QCOMPARE(row.field(QStringLiteral("Posicao")), QStringLiteral("B1"));
        QCOMPARE(row.field(QStringLiteral("Tecnico")), QStringLiteral("marta"));
        QCOMPARE(row.field(QStringLiteral("Observacoes")), QStringLiteral("Vidro e moldura."));
        // Update sent the bare date; the row has it with the time 16:05, which no write here sent.
        // startsWith leaves open what follows the minutes.
        QVERIFY(row.field(QStringLiteral("Data_Inicio")).startsWith(QStringLiteral("2026-01-02 16:05")));

        // The repair had credentials before this test wrote one, as the section test shows, so the
        // new one is looked for at the end, after those already there.
        QCOMPARE(column(reopened.rows(QStringLiteral("Credential.Query")), QStringLiteral("Servico")).constLast(),
                 QStringLiteral("iCloud"));
        // A service of the price list joins the services, with its description and price.
        const SoapNode work = reopened.rows(QStringLiteral("Service.Query")).constLast();
        // The request said mo-hora in small letters. The article was found all the same, and the
        // row holds MO-HORA.
        QCOMPARE(work.field(QStringLiteral("Artigo")), QStringLiteral("MO-HORA"));
        QCOMPARE(work.field(QStringLiteral("Preco")), QStringLiteral("35.00"));
        // FLEX-01 was sent through the same operation, with no section named, but is read back
        // among the products: Line.Create itself settles which section a line goes to.
        QCOMPARE(column(reopened.rows(QStringLiteral("Product.Query")), QStringLiteral("Descricao_Linha")).constLast(),
                 QStringLiteral("Flex do botão"));
        QCOMPARE(column(reopened.rows(QStringLiteral("Variable.Query")), QStringLiteral("Valor")).constLast(),
                 QStringLiteral("Azul"));

        // The repair starts with two actions. Action.Save changed the second in place, and the
        // four commands after it added one each, so the commands' own actions begin at index 2,
        // which is where mid(2) below starts.
        const QList<SoapNode> actions = reopened.rows(QStringLiteral("Action.Query"));
        // Accao 2 in the write is index 1 here, as actions are numbered from 1.
        const SoapNode diagnosis = actions.value(1);
        QCOMPARE(diagnosis.field(QStringLiteral("Descricao")), QStringLiteral("Diagnóstico completo"));
        // Action.Save was sent with Efectuar true, and the action has to hold a completion date
        // afterwards; which date is left open.
        QVERIFY(!diagnosis.field(QStringLiteral("Data_Conclusao")).isEmpty());
        // Each command leaves a done action behind, in order.
        const QStringList logged = column(actions, QStringLiteral("Descricao")).mid(2);
        // The document by its number; the e-mail as still to send, since nothing sends it here.
        QCOMPARE(logged, (QStringList{"Movida para Pronto", "Passada para marta", "Documento FT A/1 emitido",
                                      "Email por enviar para ana@exemplo.pt"}));
        // Two actions at the start and one each from Move, Transfer, Document.Create and
        // Email.Send make six.
        QCOMPARE(column(actions, QStringLiteral("Accao")).constLast(), QStringLiteral("6"));
    }

    // A row made in a section is named by its reply, and the change sent with that name changes
    // that row, checked as the create checks it, without adding one.
    void aChangeReachesTheRowItsCreateNamed_data()
    {
        // `fields` makes the row, and `changed` is the whole row again with one value different or
        // added. `query` then reads the section, and `expected` is what `column` must hold in the
        // changed row.
        QTest::addColumn<QString>("create");
        QTest::addColumn<RepairFieldList>("fields");
        QTest::addColumn<RepairFieldList>("changed");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("expected");
        const RepairFieldList flex{{"Artigo", "FLEX-02"}, {"Descricao_Linha", "Flex"}};
        QTest::newRow("line") << "Line.Create" << flex + RepairFieldList{{"Quantidade", "1"}}
                              << flex + RepairFieldList{{"Quantidade", "3"}} << "Product.Query" << "Quantidade" << "3";
        // The create sends no Comentarios, so this change fills in a field that the row was made
        // without.
        const RepairFieldList gmail{{"Servico", "Gmail"}, {"Senha", "1"}};
        QTest::newRow("credential") << "Credential.Create" << gmail
                                    << gmail + RepairFieldList{{"Comentarios", "PIN à parte"}} << "Credential.Query"
                                    << "Comentarios" << "PIN à parte";
        QTest::newRow("variable") << "Variable.Create" << RepairFieldList{{"Variavel", "COR"}, {"Valor", "Verde"}}
                                  << RepairFieldList{{"Variavel", "COR"}, {"Valor", "Verde-água"}} << "Variable.Query"
                                  << "Valor" << "Verde-água";
        // Both e-mail cases use this subject. A waiting e-mail is kept as an action, with its
        // address in Descricao and its text in Mensagem, hence Action.Query for both.
        const RepairFieldList message{{"Assunto", "Pronto"}, {"Texto", "Já."}};
        QTest::newRow("e-mail waiting") << "Email.Send" << RepairFieldList{{"Email", "ana@exemplo.pt"}} + message
                                        << RepairFieldList{{"Email", "rui@exemplo.pt"}} + message << "Action.Query"
                                        << "Descricao" << "Email por enviar para rui@exemplo.pt";
        // The message is kept beside its subject, as typed, not only the subject.
        QTest::newRow("e-mail's message") << "Email.Send" << RepairFieldList{{"Email", "ana@exemplo.pt"}} + message
                                          << RepairFieldList{{"Email", "ana@exemplo.pt"}, {"Assunto", "Pronto"},
                                                             {"Texto", "Pode levantar amanhã, depois das 10h."}}
                                          << "Action.Query" << "Mensagem" << "Pode levantar amanhã, depois das 10h.";
    }

    void aChangeReachesTheRowItsCreateNamed()
    {
        QFETCH(QString, create);
        QFETCH(RepairFieldList, fields);
        QFETCH(RepairFieldList, changed);
        QFETCH(QString, query);
        // This local name hides the column() helper inside the test, so values are read through
        // field() here.
        QFETCH(QString, column);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        RepairWorkshop workshop(dir.filePath(QStringLiteral("k.sqlite")));
        const SoapNode made = replyRows(workshop.kivo(create, fields)).value(0);
        // Asks for an explicit 0, where repairErrorText would let through anything but 1.
        QCOMPARE(made.field(QStringLiteral("Erro")), QStringLiteral("0"));
        const QString line = made.field(QStringLiteral("Linha"));
        QVERIFY(!line.isEmpty());
        // Counted after the create, so the same count after the change means that the change added
        // no row.
        const int rows = workshop.rows(query).size();
        // Both values are taken from the create's reply and not worked out here. A line needs
        // Seccao beside Linha: without it the change is refused, as the next test shows.
        const RepairFieldList named{{QStringLiteral("Linha"), line},
                                    {QStringLiteral("Seccao"), made.field(QStringLiteral("Seccao"))}};
        // Line.Create has its dot at index 4, so left(4) gives Line and the operation becomes
        // Line.Update.
        const QString update = create.left(create.indexOf(QLatin1Char('.'))) + QStringLiteral(".Update");
        const SoapNode answered = replyRows(workshop.kivo(update, named + changed)).value(0);
        QCOMPARE(answered.field(QStringLiteral("Erro")), QStringLiteral("0"));
        QCOMPARE(answered.field(QStringLiteral("Linha")), line);
        const QList<SoapNode> after = workshop.rows(query);
        QCOMPARE(after.size(), rows);
        QCOMPARE(after.value(line.toInt() - 1).field(column), expected);
    }

    void writesRefuseWhatTheyCannotStore_data()
    {
        // `message` is the full text of the refusal, compared word for word, so new wording in the
        // back end needs the same change here.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<RepairFieldList>("fields");
        QTest::addColumn<QString>("message");
        QTest::newRow("line without quantity")
            << "Line.Create" << RepairFieldList{{"Artigo", "CAP-SIL"}, {"Quantidade", "0"}}
            << "A quantidade tem de ser maior que zero.";
        // An article outside the price list has no description to take over, so the request has to
        // bring one.
        QTest::newRow("unknown article without description")
            << "Line.Create" << RepairFieldList{{"Artigo", "XPTO"}, {"Quantidade", "1"}}
            << "O artigo XPTO não está na tabela de preços: indique a descrição.";
        QTest::newRow("unknown variable") << "Variable.Create" << RepairFieldList{{"Variavel", "PESO"}, {"Valor", "1"}}
                                          << "A variável PESO não existe.";
        QTest::newRow("unknown action") << "Action.Save" << RepairFieldList{{"Accao", "99"}, {"Descricao", "x"}}
                                        << "A ação 99 não existe nesta reparação.";
        QTest::newRow("unknown state") << "Move" << RepairFieldList{{"Estado", "ZZZ"}} << "O estado ZZZ não existe.";
        QTest::newRow("credential without password") << "Credential.Create" << RepairFieldList{{"Servico", "iCloud"}}
                                                     << "Indique a senha.";
        QTest::newRow("change of a line that is not there")
            << "Line.Update"
            << RepairFieldList{{"Seccao", "product"}, {"Linha", "99"}, {"Artigo", "CAP-SIL"}, {"Quantidade", "1"}}
            << "A linha 99 não existe nesta reparação.";
        // Linha alone does not say which section is meant, and the request is refused instead of a
        // section being picked.
        QTest::newRow("change of a line without its section")
            << "Line.Update" << RepairFieldList{{"Linha", "1"}, {"Artigo", "CAP-SIL"}, {"Quantidade", "1"}}
            << "Indique a secção da linha.";
        // The text is the same as for the create: a change has to pass the same check on the
        // quantity, so a stored line cannot be brought down to zero.
        QTest::newRow("change of a line to no quantity")
            << "Line.Update"
            << RepairFieldList{{"Seccao", "product"}, {"Linha", "1"}, {"Artigo", "CAP-SIL"}, {"Quantidade", "0"}}
            << "A quantidade tem de ser maior que zero.";
        // A Linha that is no number gets the same answer as a number without a row.
        QTest::newRow("change of a credential that is not there")
            << "Credential.Update" << RepairFieldList{{"Linha", "x"}, {"Servico", "iCloud"}, {"Senha", "1"}}
            << "A linha x não existe nesta reparação.";
        // Action 1 is one of the repair's own actions and not an e-mail waiting to be sent, and
        // Email.Update may change only the latter.
        QTest::newRow("change of an action that is no e-mail waiting")
            << "Email.Update"
            << RepairFieldList{{"Linha", "1"}, {"Email", "ana@exemplo.pt"}, {"Assunto", "A"}, {"Texto", "B"}}
            << "Este email já foi tratado: envie outro.";
    }

    void writesRefuseWhatTheyCannotStore()
    {
        QFETCH(QString, operation);
        QFETCH(RepairFieldList, fields);
        QFETCH(QString, message);
        QTemporaryDir dir;
        RepairWorkshop workshop(dir.filePath(QStringLiteral("k.sqlite")));
        // Some commands, Move among them, leave an action behind when they succeed. The equal
        // count shows that a refused one logged nothing.
        const QList<SoapNode> before = workshop.rows(QStringLiteral("Action.Query"));
        QCOMPARE(repairErrorText(workshop.kivo(operation, fields)), message);
        QCOMPARE(workshop.rows(QStringLiteral("Action.Query")).size(), before.size());
    }
    // Reads the order sheet before any save, saves this repair's sheet four times with different
    // sets of fields, and reads it again after a reopening. The third of those saves is refused,
    // so the final values come from the other three.
    void orderReadsTheSheetAndKeepsWhatIsSaved()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("k.sqlite"));
        {
            RepairWorkshop workshop(path);
            // Nothing has been saved yet, so these values come from what is already known of the
            // repair: DescricaoCliente has the same text as Observacoes in the Read test.
            const SoapNode order = workshop.rows(QStringLiteral("Order.Read")).value(0);
            QCOMPARE(order.field(QStringLiteral("Reparacao")), repair);
            QCOMPARE(order.field(QStringLiteral("Empresa")), QStringLiteral("x"));
            QCOMPARE(order.field(QStringLiteral("Nome")), QStringLiteral("Ana Martins"));
            QCOMPARE(order.field(QStringLiteral("NIF")), QStringLiteral("123456789"));
            QCOMPARE(order.field(QStringLiteral("Tipo")), QStringLiteral("Telemóvel"));
            QCOMPARE(order.field(QStringLiteral("NumeroSerie")), QStringLiteral("F2LXK4QJN72"));
            QCOMPARE(order.field(QStringLiteral("DescricaoCliente")), QStringLiteral("Ecrã partido."));
            QVERIFY(!order.field(QStringLiteral("NomeEmpresa")).isEmpty());
            QVERIFY(order.field(QStringLiteral("CabecalhoEmpresa")).contains(QStringLiteral("<b>")));
            // The logo's address is relative and names the company; the last test in this class
            // asks for the same path with a slash in front.
            QVERIFY(order.field(QStringLiteral("CabecalhoEmpresa")).contains(QStringLiteral("<img src=\"kivo-logo/x.png\"")));
            // Presence is checked here and not content, and QVERIFY2 prints the key that is
            // missing.
            for (const char *name : {"NumeroOrdem", "DataAbertura", "PrevisaoDiagnostico", "Senha", "PinSIM",
                                     "Acessorios", "EstadoGeral", "EntradaBalcao", "EntradaTransportadora",
                                     "PadraoDesbloqueio", "RodapeEmpresa"}) {
                QVERIFY2(order.has(QString::fromLatin1(name)), name);
            }
            // Neither this save nor the next one for this repair sends Alterado, and both are
            // taken: the stamp is compared when a request carries one.
            const SoapReply saved = workshop.kivo(QStringLiteral("Order.Save"),
                                                  {{QStringLiteral("PrevisaoDiagnostico"), QStringLiteral("2026-12-31")},
                                                   {QStringLiteral("IMEI"), QStringLiteral("356938035643809")},
                                                   {QStringLiteral("EntradaBalcao"), QStringLiteral("0")},
                                                   {QStringLiteral("EntradaTransportadora"), QStringLiteral("1")},
                                                   {QStringLiteral("PinSIM"), QStringLiteral("4321")},
                                                   {QStringLiteral("PadraoDesbloqueio"), QStringLiteral("1-5-9-6")},
                                                   {QStringLiteral("CondicoesVersao"), QStringLiteral("ZKPM-2026-01")}});
            QCOMPARE(repairErrorText(saved), QString());
            QCOMPARE(repairErrorText(workshop.kivo(QStringLiteral("Order.Save"), {}, QStringLiteral("9999"))),
                     QStringLiteral("A reparação 9999 não existe."));
            // A later save without a date keeps the stored one, and so every field it does not send.
            workshop.kivo(QStringLiteral("Order.Save"), {{QStringLiteral("PinSIM"), QStringLiteral("9999")},
                                                         {QStringLiteral("PadraoDesbloqueio"), QStringLiteral("1-5-9-6")},
                                                         {QStringLiteral("EntradaTransportadora"), QStringLiteral("1")},
                                                         {QStringLiteral("IMEI"), QStringLiteral("356938035643809")}});
            // Each save leaves a stamp; a save made over an older one is refused in words.
            const QString stamp = workshop.rows(QStringLiteral("Order.Read")).value(0).field(QStringLiteral("Alterado"));
            QVERIFY(!stamp.isEmpty());
            // This text is not the stamp just read, so it stands for a sheet opened before the
            // last save. The IMEI 111 sent with it must not be stored, which the reading after the
            // reopening confirms.
            QCOMPARE(repairErrorText(workshop.kivo(QStringLiteral("Order.Save"),
                                                   {{QStringLiteral("Alterado"), QStringLiteral("antigo")},
                                                    {QStringLiteral("IMEI"), QStringLiteral("111")}})),
                     QStringLiteral("A Ordem de Serviço ou a reparação foi alterada entretanto por outro utilizador: "
                                    "esta gravação não foi feita. Abra a folha de novo para ver o que ficou guardado."));
            // With the stamp just read the save goes through. Besides the stamp it sends just the
            // IMEI, so the PIN and the rest have to stay as they are.
            const SoapReply current = workshop.kivo(QStringLiteral("Order.Save"),
                                                    {{QStringLiteral("Alterado"), stamp},
                                                     {QStringLiteral("IMEI"), QStringLiteral("356938035643809")}});
            QCOMPARE(repairErrorText(current), QString());
            // A successful save replaces the stamp, so a sheet still being edited has to take the
            // new one before it is saved again.
            QVERIFY(workshop.rows(QStringLiteral("Order.Read")).value(0).field(QStringLiteral("Alterado")) != stamp);
        }
        RepairWorkshop reopened(path);
        const SoapNode order = reopened.rows(QStringLiteral("Order.Read")).value(0);
        // Sent by the first save alone, and still there after two more that left it out.
        QCOMPARE(order.field(QStringLiteral("PrevisaoDiagnostico")), QStringLiteral("2026-12-31"));
        QCOMPARE(order.field(QStringLiteral("IMEI")), QStringLiteral("356938035643809"));
        // Not sent by the later save: kept as the first one stored it.
        QCOMPARE(order.field(QStringLiteral("EntradaBalcao")), QStringLiteral("0"));
        QCOMPARE(order.field(QStringLiteral("EntradaTransportadora")), QStringLiteral("1"));
        // The second save's 9999 replaced the first one's 4321, and the last save, which did not
        // send the field, left it in place.
        QCOMPARE(order.field(QStringLiteral("PinSIM")), QStringLiteral("9999"));
        QCOMPARE(order.field(QStringLiteral("PadraoDesbloqueio")), QStringLiteral("1-5-9-6"));
    }

    void theLetterheadLogoIsServedForAKnownCompanyOnly_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("status");
        QTest::newRow("company x") << QByteArray("/kivo-logo/x.png") << 200;
        // The part from the question mark on plays no role in finding the logo.
        QTest::newRow("with a query") << QByteArray("/kivo-logo/x.png?v=2") << 200;
        QTest::newRow("unknown company") << QByteArray("/kivo-logo/nobody.png") << 404;
        QTest::newRow("not a png") << QByteArray("/kivo-logo/x.gif") << 404;
        QTest::newRow("a folder deeper") << QByteArray("/kivo-logo/a/x.png") << 404;
        // Resolved, this path would lead to company x's logo; it has to be refused as written and
        // not tidied up first.
        QTest::newRow("climbing out") << QByteArray("/kivo-logo/../kivo-logo/x.png") << 404;
        // Percent-decoded, the name is x' OR 1=1. It has to count as the name of a company that
        // does not exist and must not alter the lookup.
        QTest::newRow("quoted") << QByteArray("/kivo-logo/x%27%20OR%201%3D1.png") << 404;
    }
    void theLetterheadLogoIsServedForAKnownCompanyOnly()
    {
        QFETCH(QByteArray, path);
        QFETCH(int, status);
        QTemporaryDir dir;
        RepairWorkshop workshop(dir.filePath(QStringLiteral("k.sqlite")));
        const SoapReply reply = workshop.get(path);
        QCOMPARE(reply.status, status);
        // The content is looked at for status 200 alone, as the other paths have no image to give.
        if (status == 200) {
            QCOMPARE(reply.contentType, QByteArray("image/png"));
            // Decoding the body shows that it really is a PNG: a failed decode gives a null image,
            // whose size is 0 × 0, and the next check fails.
            const QImage logo = QImage::fromData(reply.body, "PNG");
            QCOMPARE(logo.size(), QSize(96, 96));
            // Column 48 is the middle of the 96 and row 4 is close to the top edge. PNG is
            // lossless, so the colour can be compared exactly.
            QCOMPARE(logo.pixelColor(48, 4), QColor(0x1f, 0x5f, 0xa8)); // the badge's rim
        }
    }
};

// Supplies main(). The .moc file has to be included after it because the Q_OBJECT class is
// declared in this source file and not in a header.
QTEST_MAIN(TestSampleKivoRepair)
#include "tst_sample_kivo_repair.moc"
