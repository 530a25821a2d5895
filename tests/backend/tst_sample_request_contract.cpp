// The sample back end's side of a request id and of a record's change stamp: an id answers
// only the request first applied under it, and a change read before another clerk's is refused.
#include "handler_context.h"
#include "handler_registry.h"
#include "sample_backend.h"
#include "soap_test_rows.h"

#include <QHash>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Wraps one operation element in a SOAP envelope and parses it at once, so the tests hand handle()
// a request in the same parsed state for both message forms. The caller supplies finished XML:
// nothing is escaped here.
SoapRequest contractRequest(const QByteArray &operationXml)
{
    SoapRequest request;
    request.method = "POST";
    request.body = SoapReply::envelope(operationXml);
    request.parseBody();
    return request;
}

// A request as the office client writes it: Session beside the job, ComId on it.
SoapRequest contractJq(const QString &session, const QString &comId, const QString &action, const QString &query,
                       const QByteArray &fields)
{
    // The texts are escaped but fields goes in as it is, so it must already be well-formed XML
    // with its values escaped. The empty xmlns takes the job's elements out of the urn:test
    // namespace that JQ declares. Version and Page are fixed, so two requests differ only by what
    // the caller passes.
    return contractRequest("<JQ xmlns=\"urn:test\"><Session>" + SoapReply::escape(session)
                           + "</Session><job><xml xmlns=\"\" ComId=\"" + SoapReply::escape(comId) + "\"><Action>"
                           + SoapReply::escape(action) + "</Action><Version>1.0</Version><Query>"
                           + SoapReply::escape(query) + "</Query><Page>0</Page>" + fields + "</xml></job></JQ>");
}

// A request as the point of sale writes its closes: the whole Mob form, Session before the job.
SoapRequest contractMob(const QString &session, const QString &comId, const QByteArray &elements)
{
    // Unlike contractJq, the job here has no empty xmlns and so stays in urn:test, and elements
    // must bring Action, Version and Query themselves. Session stands outside the job, which lets
    // a test change the session and leave the job byte for byte the same.
    return contractRequest("<Mob xmlns=\"urn:test\"><Session>" + SoapReply::escape(session)
                           + "</Session><job><xml ComId=\"" + SoapReply::escape(comId) + "\">" + elements
                           + "</xml></job></Mob>");
}

// Signs in as demo and picks the session id of the reply row whose Empresa is the company asked
// for, since one sign-in may answer with several. With no such row the result is empty, which the
// callers notice by a check on it or on the first read made with it.
QString contractSignIn(SampleBackend &backend, const QString &company)
{
    const SoapReply reply = backend.handle(contractRequest(
        "<Access><Username>demo</Username><Password>demo</Password><IP>Mobile</IP><Programa>POS</Programa></Access>"));
    for (const SoapNode &row : replyRows(reply, QStringLiteral("Session"))) {
        if (row.field(QStringLiteral("Empresa")) == company) {
            return row.field(QStringLiteral("Sessao"));
        }
    }
    return {};
}

// Another session of the same company, as the next cashier or a sign-in again has.
QString contractOtherSession(const SampleBackend &backend, const QString &user, const QString &company)
{
    // The row is written straight into the sessions table, with no sign-in request. The id is
    // derived from the user alone, so "rui" gives "session-of-rui". A failed insert gives an empty
    // string, which the test checks before it uses the session.
    QSqlQuery insert(backend.database());
    insert.prepare(QStringLiteral("INSERT INTO sessions (id, user_name, company, language) VALUES (?, ?, ?, 'PT')"));
    const QString id = QStringLiteral("session-of-") + user;
    insert.addBindValue(id);
    insert.addBindValue(user);
    insert.addBindValue(company);
    return insert.exec() ? id : QString();
}

QString contractScalar(const SampleBackend &backend, const QString &sql)
{
    QSqlQuery query(backend.database());
    return query.exec(sql) && query.next() ? query.value(0).toString() : QStringLiteral("<none>");
}

// Reads a field of the reply's first row of that name. value(0) falls back to a default node when
// there is no row, so a reply of another shape ends in a failed comparison instead of a read past
// the end of the list.
QString contractField(const SoapReply &reply, const QString &name, const QString &rowName = QStringLiteral("Empresa"))
{
    return replyRows(reply, rowName).value(0).field(name);
}

// The fields of the request first applied. The rows of the repeated-id test are judged by how they
// depart from this exact text, so a change here must be carried into the rows that spell their
// fields out.
const QByteArray contractFields = "<Nome>Ana</Nome><Valor>10.00</Valor>";
// The whole job of the first close, its Query included. One row swaps the Amount element by its
// literal text, so that element must keep the same spelling in both places.
const QByteArray contractClose = "<Action>POS.Test.Close</Action><Version>1.0</Version><Query>41</Query>"
                                 "<Talao>41</Talao><Doc_Type>FS</Doc_Type><Amount>12.50</Amount>";
} // namespace

// Qt Test runs each slot once per row of the slot with the same name and "_data". Each run opens
// its own database in a temporary folder, so no row sees the ids, stamps or deletions of another
// and the rows can stand in any order.
class TestSampleRequestContract : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row describes only the second request. The first is fixed: query R1 with
    // contractFields, or contractClose for a Mob row, sent in a session of company x. "answered"
    // tells whether the second must get the first one's stored reply or a refusal.
    void aRepeatedIdAnswersOnlyItsOwnRequest_data()
    {
        QTest::addColumn<bool>("mob");
        QTest::addColumn<QString>("session"); // "same", "cashier" (same company) or "other company"
        QTest::addColumn<QString>("query");
        QTest::addColumn<QByteArray>("body"); // the fields, or the Mob job's elements
        QTest::addColumn<bool>("answered");

        QTest::newRow("identical, same session") << false << "same" << "R1" << contractFields << true;
        // The session is the only difference here and the reply is still given, so the session id
        // must stay out of what is compared. The next row sends the same content from another
        // company and is refused, so the company must count.
        QTest::newRow("identical, another session of the company")
            << false << "cashier" << "R1" << contractFields << true;
        QTest::newRow("identical, another company") << false << "other company" << "R1" << contractFields << false;
        QTest::newRow("a field changed") << false << "same" << "R1" << QByteArray("<Nome>Ana</Nome><Valor>11.00</Valor>")
                                         << false;
        QTest::newRow("a field added") << false << "same" << "R1" << contractFields + "<Nota>x</Nota>" << false;
        QTest::newRow("a field left out") << false << "same" << "R1" << QByteArray("<Nome>Ana</Nome>") << false;
        // The same names and values as the first request, only swapped. The refusal fixes that the
        // order of the fields is part of what makes a request the same.
        QTest::newRow("fields in another order")
            << false << "same" << "R1" << QByteArray("<Valor>10.00</Valor><Nome>Ana</Nome>") << false;
        QTest::newRow("another query") << false << "same" << "R2" << contractFields << false;
        // The added Operation element leads to the Delete operation that the test registers next
        // to the plain write, so an id used for one operation of an action cannot be used for
        // another.
        QTest::newRow("another job operation")
            << false << "same" << "R1" << QByteArray("<Operation>Delete</Operation>") + contractFields << false;
        // contractMob takes no query, so the column stays empty in the Mob rows: the close carries
        // its Query of 41 inside the body.
        QTest::newRow("close, the next cashier's session") << true << "cashier" << "" << contractClose << true;
        // replace() changes the array it is called on, so it works on a copy of the constant. Only
        // the amount moves, from 12.50 to 12.60, and that alone must be enough for a refusal.
        QTest::newRow("close, another amount")
            << true << "cashier" << ""
            << QByteArray(contractClose).replace("<Amount>12.50</Amount>", "<Amount>12.60</Amount>") << false;
    }

    // As a payment service treats an idempotency key: the very request first applied gets its
    // stored reply, whoever of the company resends it; anything else under the id is refused
    // with the reason, and nothing is applied again.
    void aRepeatedIdAnswersOnlyItsOwnRequest()
    {
        QFETCH(bool, mob);
        QFETCH(QString, session);
        QFETCH(QString, query);
        QFETCH(QByteArray, body);
        QFETCH(bool, answered);
        HandlerRegistry registry = HandlerRegistry::sampleBackend();
        // Counts the runs of every test handler and is also written into their replies as
        // Aplicado. A second run would answer 2 where the first answered 1, so a handler run again
        // shows in the counter and in the reply body alike. The handlers hold it by reference, so
        // it must outlive the back end.
        int applied = 0;
        auto write = [&applied](HandlerContext &context) {
            ++applied;
            return SoapReply::jqRows({{{QStringLiteral("Erro"), QStringLiteral("0")},
                                       {QStringLiteral("Aplicado"), QString::number(applied)},
                                       {QStringLiteral("Campo"), context.field(QStringLiteral("Valor"))}}});
        };
        registry.add(QStringLiteral("JQ"), QStringLiteral("Test.Record"), {}, HandlerRegistry::Kind::Write, write);
        // Delete shares the counting handler with the plain write. If a repeat under the same id
        // got through to either of them, the counter would leave 1.
        registry.addOperation(QStringLiteral("JQ"), QStringLiteral("Test.Record"), QStringLiteral("Delete"),
                              HandlerRegistry::Kind::Write, write);
        registry.add(QStringLiteral("Mob"), QStringLiteral("POS.Test.Close"), {}, HandlerRegistry::Kind::Write,
                     [&applied](HandlerContext &) {
                         ++applied;
                         return SoapReply::mob(SoapReply::record({{QStringLiteral("Status"), QStringLiteral("OK")},
                                                                  {QStringLiteral("Aplicado"), QString::number(applied)}},
                                                                 QStringLiteral("Table")));
                     });
        // Declared before the back end so that it is destroyed after it: the folder and the
        // database file in it are still there while the back end shuts down.
        QTemporaryDir folder;
        SampleBackend backend(registry);
        backend.setLog([](const QString &) {});
        QVERIFY(backend.open(folder.filePath(QStringLiteral("db.sqlite"))));
        const QString first = contractSignIn(backend, QStringLiteral("x"));
        QVERIFY(!first.isEmpty());
        const SoapRequest original = mob ? contractMob(first, QStringLiteral("1700000000000001-1"), contractClose)
                                         : contractJq(first, QStringLiteral("1700000000000001-1"),
                                                      QStringLiteral("Test.Record"), QStringLiteral("R1"), contractFields);
        const SoapReply applyReply = backend.handle(original);
        // The first request must really have been applied. Without this, a count that does not
        // move after the repeat would prove nothing.
        QCOMPARE(applied, 1);

        // "same" needs no branch: the repeat then goes out in the session of the first request.
        QString again = first;
        if (session == u"cashier") {
            again = contractOtherSession(backend, QStringLiteral("rui"), QStringLiteral("x"));
        } else if (session == u"other company") {
            // The user is demo, as at the sign-in, so the company is what sets this session apart
            // and the refusal cannot come from a change of user.
            again = contractOtherSession(backend, QStringLiteral("demo"), QStringLiteral("LOJA2"));
        }
        QVERIFY(!again.isEmpty());
        // The id is the one the first request used; only the session, the query and the body come
        // from the row.
        const SoapRequest repeat = mob ? contractMob(again, QStringLiteral("1700000000000001-1"), body)
                                       : contractJq(again, QStringLiteral("1700000000000001-1"),
                                                    QStringLiteral("Test.Record"), query, body);
        // A body that did not parse could be refused for that alone, so the repeat must be well
        // formed before its reply says anything about the id.
        QVERIFY(repeat.wellFormed);
        const SoapReply repeatReply = backend.handle(repeat);
        // The count stays at 1 for an answered repeat as well: the reply must come from what was
        // stored, not from a second run.
        QCOMPARE(applied, 1);
        // Checked both ways: an answered repeat gets the same bytes as the first reply, and a
        // refused one must get something else.
        QCOMPARE(repeatReply.body == applyReply.body, answered);
        if (!answered) {
            // A refusal comes in the row its message form uses: Table for Mob, Empresa for JQ.
            const QString rowName = mob ? QStringLiteral("Table") : QStringLiteral("Empresa");
            QCOMPARE(contractField(repeatReply, QStringLiteral("Codigo_Erro"), rowName), QStringLiteral("Erro_ComId"));
            const QString reason = contractField(repeatReply, QStringLiteral("Erro_Texto"), rowName);
            QVERIFY2(reason.startsWith(QStringLiteral("Este pedido não foi aceite")), qPrintable(reason));
            // The sentence saying that the id was already used for a different request is asked
            // for only within the same company. For another company the test settles for the error
            // code and the opening words.
            if (session != u"other company") {
                QVERIFY2(reason.contains(QStringLiteral("1700000000000001-1 já foi usado num pedido diferente")),
                         qPrintable(reason));
            }
        }
    }

    void aChangeReadBeforeAnotherIsRefused_data()
    {
        QTest::addColumn<QString>("record"); // "customer" or "article"
        QTest::addColumn<QString>("stamp");  // "as read", "read before a change", "none"
        QTest::addColumn<bool>("gone");
        QTest::addColumn<QString>("error"); // empty when applied

        // Each kind of record has its own error code for a record that is not there, and the rows
        // with gone set expect that code.
        const QHash<QString, QString> missingOf{{QStringLiteral("customer"), QStringLiteral("Erro_Entidade")},
                                                {QStringLiteral("article"), QStringLiteral("Erro_Artigo_Inexistente")},
                                                {QStringLiteral("category"), QStringLiteral("Erro_Categoria_Inexistente")}};
        // Five rows for each of the three kinds, fifteen in all. A deleted record must give its
        // missing code even when a stamp is sent, not Erro_Registo_Alterado, so the existence of
        // the record decides before its stamp does.
        for (const QString &record : {QStringLiteral("customer"), QStringLiteral("article"), QStringLiteral("category")}) {
            const QString missing = missingOf.value(record);
            const QByteArray name = record.toUtf8();
            QTest::newRow(name + ", stamp as read") << record << "as read" << false << QString();
            QTest::newRow(name + ", stamp read before another change")
                << record << "read before a change" << false << QStringLiteral("Erro_Registo_Alterado");
            QTest::newRow(name + ", no stamp (a client that reads none)") << record << "none" << false << QString();
            QTest::newRow(name + ", gone since it was read") << record << "as read" << true << missing;
            // A change names its record: gone, it is refused, never made again.
            QTest::newRow(name + ", gone, no stamp") << record << "none" << true << missing;
        }
    }

    // Customers and articles carry a change stamp in their read reply, as documents do; a
    // change that sends it is applied only to the record as it was read.
    void aChangeReadBeforeAnotherIsRefused()
    {
        QFETCH(QString, record);
        QFETCH(QString, stamp);
        QFETCH(bool, gone);
        QFETCH(QString, error);
        QTemporaryDir folder;
        SampleBackend backend;
        backend.setLog([](const QString &) {});
        QVERIFY(backend.open(folder.filePath(QStringLiteral("db.sqlite"))));
        const QString session = contractSignIn(backend, QStringLiteral("x"));
        const bool customer = record == u"customer";
        const bool category = record == u"category";
        int ids = 0;
        // A new id for every request, reads included: 1700000000000002-1, then -2 and so on. An id
        // used twice would be taken as a repeat of the earlier request, and the change under test
        // would not be judged on its stamp.
        auto nextId = [&ids] { return QStringLiteral("1700000000000002-%1").arg(++ids); };
        // Gives the change stamp of the record as a client would read it. The customer is named in
        // the query, while the category and the article are found by a filter field with the query
        // left empty.
        auto read = [&] {
            const SoapReply reply = customer
                ? backend.handle(contractJq(session, nextId(), QStringLiteral("Entity.Read"), QStringLiteral("C0002"), {}))
                : category ? backend.handle(contractJq(session, nextId(), QStringLiteral("Category.Query"), QString(),
                                                       "<Categoria>CAF</Categoria>"))
                           : backend.handle(contractJq(session, nextId(), QStringLiteral("Catalog.Query"), QString(),
                                                       "<Referencia>CAF001</Referencia>"));
            return contractField(reply, QStringLiteral("Data_Alteracao"));
        };
        // phone is the text that marks a change: the telephone of a customer, or the end of the
        // description for the others, so "111" becomes "Café 111". An empty stamp leaves the
        // element out altogether, as a client that reads none would.
        auto change = [&](const QString &phone, const QString &sentStamp) {
            const QByteArray stampXml =
                sentStamp.isEmpty() ? QByteArray() : "<Data_Alteracao>" + SoapReply::escape(sentStamp) + "</Data_Alteracao>";
            // The customer's fields, the stamp among them, sit inside EntidadeFicha. The category
            // and the article send theirs directly in the job.
            if (customer) {
                return backend.handle(contractJq(session, nextId(), QStringLiteral("Entity.Update"), QStringLiteral("C0002"),
                                                 "<EntidadeFicha><Nome>Bruno Costa Unipessoal Lda.</Nome><Telefone>"
                                                     + SoapReply::escape(phone) + "</Telefone>" + stampXml
                                                     + "</EntidadeFicha>"));
            }
            if (category) {
                return backend.handle(contractJq(session, nextId(), QStringLiteral("Category.Save"), QStringLiteral("CAF"),
                                                 "<Categoria>CAF</Categoria><Descricao>Café " + SoapReply::escape(phone)
                                                     + "</Descricao><Activo>1</Activo>" + stampXml));
            }
            return backend.handle(contractJq(session, nextId(), QStringLiteral("Catalog.Save"), QStringLiteral("CAF001"),
                                             "<Referencia>CAF001</Referencia><Descricao>Café " + SoapReply::escape(phone)
                                                 + "</Descricao><Categoria>CAF</Categoria><Preco_Venda>0.80</Preco_Venda>"
                                                 + stampXml));
        };
        const QString value = customer ? QStringLiteral("SELECT phone FROM entities WHERE company = 'x' AND code = 'C0002'")
            : category                 ? QStringLiteral("SELECT COUNT(*) || description FROM categories WHERE company = 'x' "
                                                        "AND code = 'CAF'")
                                       : QStringLiteral("SELECT COUNT(*) || description FROM articles WHERE company = 'x' "
                                                        "AND reference = 'CAF001'");

        const QString readStamp = read();
        // An empty stamp would make change() leave the element out, and the rows that send one
        // would then test the same thing as those that send none.
        QVERIFY(!readStamp.isEmpty());
        if (stamp == u"read before a change") {
            // Another clerk's change, made after this one read the record.
            QCOMPARE(contractField(change(QStringLiteral("222"), QString()), QStringLiteral("Erro")), QStringLiteral("0"));
            // The stamp must have moved, or the old one sent below would still match and the
            // refusal could not come from comparing them.
            QVERIFY(read() != readStamp);
        }
        if (gone) {
            // Deleted in the table itself, so no request or reply of the back end takes part in
            // the removal.
            QSqlQuery remove(backend.database());
            QVERIFY(remove.exec(customer   ? QStringLiteral("DELETE FROM entities WHERE company = 'x' AND code = 'C0002'")
                                    : category ? QStringLiteral("DELETE FROM categories WHERE company = 'x' AND code = 'CAF'")
                                               : QStringLiteral("DELETE FROM articles WHERE company = 'x' AND reference = 'CAF001'")));
        }
        // Taken after the other clerk's change and after the deletion, so it holds the state that
        // a refused change must leave as it is.
        const QString before = contractScalar(backend, value);
        // "as read" and "read before a change" send the same readStamp; what differs is only
        // whether another change came in between.
        const SoapReply reply = change(QStringLiteral("111"), stamp == u"none" ? QString() : readStamp);
        QCOMPARE(contractField(reply, QStringLiteral("Codigo_Erro")), error);
        if (!error.isEmpty()) {
            // Refused: nothing written, nothing brought back.
            QCOMPARE(contractScalar(backend, value), before);
            if (error == u"Erro_Registo_Alterado") {
                QCOMPARE(contractField(reply, QStringLiteral("Erro_Texto")),
                         QStringLiteral("O registo foi alterado entretanto por outro utilizador: abra-o de novo."));
            }
            return;
        }
        QCOMPARE(contractScalar(backend, value), customer ? QStringLiteral("111") : QStringLiteral("1Café 111"));
        // Each change gives a new stamp, never kept from the request; the answer names it.
        const QString after = read();
        QVERIFY(after != readStamp);
        // Only the category and article replies are compared with the new stamp. For a customer it
        // is taken from the read that follows the change.
        if (!customer) {
            QCOMPARE(contractField(reply, QStringLiteral("Data_Alteracao")), after);
        }
        // The last check looks into the record column of customers and articles, so a category
        // ends here.
        if (category) {
            return;
        }
        // The stamp sent with the change must not end up among the stored fields, where an old
        // value could later pass for the current one.
        QVERIFY(!contractScalar(backend, customer ? QStringLiteral("SELECT record FROM entities WHERE code = 'C0002'")
                                                  : QStringLiteral("SELECT record FROM articles WHERE reference = 'CAF001'"))
                     .contains(QStringLiteral("Data_Alteracao")));
    }

    void anArticleSaveNamesAnArticleThatIsThere_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("text");

        // A change names its article; one that is not there is never made.
        QTest::newRow("a change naming a missing code") << "ZZZ001" << "ZZZ001" << "Erro_Artigo_Inexistente"
                                                        << "O artigo ZZZ001 não existe.";
        // Query and Referencia name different articles. The refusal speaks of 2, not ZZZ001, so it
        // is the query that says which article is changed.
        QTest::newRow("a query naming another missing code") << "2" << "ZZZ001" << "Erro_Artigo_Inexistente"
                                                              << "O artigo 2 não existe.";
        QTest::newRow("a change giving its article another code") << "CAF001" << "CAF009" << "Erro_Artigo"
                                                                  << "O código do artigo CAF001 não se altera.";
        // The code ZZZ001 was refused above when the query named it. Only the empty query turns
        // the save into a new article, and the next row shows that such a save may not take over a
        // code in use.
        QTest::newRow("a new article (empty query)") << "" << "ZZZ001" << "" << "";
        QTest::newRow("a new article over a code in use") << "" << "CAF001" << "Erro_Artigo_Existente"
                                                          << "Já existe um artigo com o código CAF001.";
        QTest::newRow("a change of an article that is there") << "CAF001" << "CAF001" << "" << "";
    }

    // A change names its article in the query, a new one goes without: a change naming an article
    // that is not there is refused, never made a create.
    void anArticleSaveNamesAnArticleThatIsThere()
    {
        QFETCH(QString, query);
        QFETCH(QString, reference);
        QFETCH(QString, error);
        QFETCH(QString, text);
        QTemporaryDir folder;
        SampleBackend backend;
        backend.setLog([](const QString &) {});
        QVERIFY(backend.open(folder.filePath(QStringLiteral("db.sqlite"))));
        const QString session = contractSignIn(backend, QStringLiteral("x"));
        // Counts by the reference sent, not by the query, so in the row that gives CAF001 another
        // code it watches whether a CAF009 appears.
        const QString count = QStringLiteral("SELECT COUNT(*) FROM articles WHERE company = 'x' AND reference = '%1'")
                                  .arg(reference);
        const int before = contractScalar(backend, count).toInt();
        const SoapReply reply =
            backend.handle(contractJq(session, QStringLiteral("1700000000000003-1"), QStringLiteral("Catalog.Save"), query,
                                      "<Referencia>" + SoapReply::escape(reference)
                                          + "</Referencia><Descricao>Apagado</Descricao><Categoria>CAF</Categoria>"
                                            "<Preco_Venda>1.10</Preco_Venda>"));
        QCOMPARE(contractField(reply, QStringLiteral("Codigo_Erro")), error);
        QCOMPARE(contractField(reply, QStringLiteral("Erro_Texto")), text);
        // Only an accepted save of a code not yet there adds a row: ZZZ001 goes from 0 to 1. An
        // accepted change of CAF001 stays at 1, and a refused save leaves the count as it was, be
        // it 0 or 1.
        QCOMPARE(contractScalar(backend, count).toInt(), before + (error.isEmpty() && before == 0 ? 1 : 0));
    }
};

// The class is declared in this source file, so the moc output for its Q_OBJECT has to be included
// here, after the class.
QTEST_MAIN(TestSampleRequestContract)
#include "tst_sample_request_contract.moc"
