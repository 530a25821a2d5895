// Texts as long as their field holds and no longer: the editor's rule and the sample back end
// give one limit per field, and a text past it is refused in words with nothing stored.
#include "handlers/field_rule_words.h"
#include "platform/field_rules.h"
#include "sample_office_client.h"

#include <QDate>
#include <QTest>

namespace {

// Sends one text of a chosen length to the editor's FieldRules and to the sample back end, and
// expects the same verdict from both. Each value here stands for one request with one free text in
// it; limitSend builds that request, sends it and counts the matching rows afterwards. The data
// rows pair a request with the field name whose limit applies, a length and the expected outcome.
// An accepted text must leave one row and a refused one none.
enum class LimitWrite { customerName, articleDescription, categoryDescription, lineDescription, appointmentNotes };

// Sends `text` in `write`; the refusal's text (empty when accepted) and the rows holding it after.
std::pair<QString, QString> limitSend(SampleOfficeClient &office, LimitWrite write, const QString &text)
{
    // Both are filled by the case that runs. A request that gets no row back leaves reply empty,
    // which reads as no refusal, so the stored count is what tells it from an accepted one.
    SoapNode reply;
    QString stored;
    switch (write) {
    case LimitWrite::customerName:
        // The text is put into the XML, and into some of the SQL below, as it stands, so it must
        // hold no markup or quotes. The test passes only runs of the letter a.
        reply = replyRows(office.send(QStringLiteral("JQ"), QStringLiteral("Entity.Create"), QStringLiteral("0"),
                                      QStringLiteral("<EntidadeFicha><Nome>%1</Nome><Pais>PT</Pais><Tipo_Entidade>C"
                                                     "</Tipo_Entidade></EntidadeFicha>")
                                          .arg(text)))
                    .value(0);
        // Found by the name itself, whereas the article and the category below are found by the
        // fixed code sent with them.
        stored = office.scalar(QStringLiteral("SELECT COUNT(*) FROM entities WHERE name = '%1'").arg(text));
        break;
    case LimitWrite::articleDescription:
        reply = office
                    .rows(QStringLiteral("Catalog.Save"), QString(),
                          {{QStringLiteral("Referencia"), QStringLiteral("LIM1")},
                           {QStringLiteral("Descricao"), text},
                           {QStringLiteral("Categoria"), QStringLiteral("CAF")},
                           {QStringLiteral("Preco_Venda"), QStringLiteral("1")}})
                    .value(0);
        // Counted by reference and not by text, so an article saved with a shortened description
        // would still be counted and fail the refused case.
        stored = office.scalar(QStringLiteral("SELECT COUNT(*) FROM articles WHERE reference = 'LIM1'"));
        break;
    case LimitWrite::categoryDescription:
        reply = office
                    .rows(QStringLiteral("Category.Save"), QString(),
                          {{QStringLiteral("Categoria"), QStringLiteral("LIMC")}, {QStringLiteral("Descricao"), text}})
                    .value(0);
        stored = office.scalar(QStringLiteral("SELECT COUNT(*) FROM categories WHERE code = 'LIMC'"));
        break;
    case LimitWrite::lineDescription:
        reply = office
                    .rows(QStringLiteral("Document.Create"), QString(),
                          {{QStringLiteral("Tipo_Documento"), QStringLiteral("FT")},
                           {QStringLiteral("Serie"), QStringLiteral("A")},
                           {QStringLiteral("Entidade"), QStringLiteral("C0001")},
                           {QStringLiteral("Total_Linhas"), QStringLiteral("1")},
                           {QStringLiteral("Referencia_1"), QStringLiteral("ART1")},
                           {QStringLiteral("Descricao_1"), text},
                           {QStringLiteral("Quantidade_1"), QStringLiteral("1")},
                           {QStringLiteral("Preco_1"), QStringLiteral("10")},
                           {QStringLiteral("IVA_1"), QStringLiteral("NOR")}})
                    .value(0);
        // Counts lines rather than documents, since the text is kept on the line.
        stored = office.scalar(QStringLiteral("SELECT COUNT(*) FROM office_document_lines WHERE description = '%1'").arg(text));
        break;
    case LimitWrite::appointmentNotes:
        // Date, hour and name are fixed and short, so only the notes can be over their limit.
        reply = replyRows(office.send(QStringLiteral("JQ"), QStringLiteral("Agenda.Create"), QString(),
                                      SampleOfficeClient::fieldsXml(
                                          {{QStringLiteral("Data_Agenda"), QDate::currentDate().toString(Qt::ISODate)},
                                           {QStringLiteral("Hora_Agenda"), QStringLiteral("09:00")},
                                           {QStringLiteral("Nome"), QStringLiteral("Marcação longa")},
                                           {QStringLiteral("Observacoes"), text}})))
                    .value(0);
        stored = office.scalar(QStringLiteral("SELECT COUNT(*) FROM agenda_appointments WHERE notes = '%1'").arg(text));
        break;
    }
    // Erro_Texto is passed on only when Erro is 1, so an empty first value means the request was
    // not refused.
    const QString refusal = reply.field(QStringLiteral("Erro")) == u"1" ? reply.field(QStringLiteral("Erro_Texto")) : QString();
    return {refusal, stored};
}

} // namespace

class TestSampleTextLimits : public QObject
{
    Q_OBJECT

    SeededSampleFile m_seeded;

private Q_SLOTS:
    void initTestCase() { m_seeded.seed(); }

    void aTextPastItsFieldIsRefusedOnBothSides_data()
    {
        QTest::addColumn<LimitWrite>("write");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("customer name of 5,000") << LimitWrite::customerName << "Nome" << 5000 << false;
        // Together with the row of 101 this fixes the limit for a name at exactly 100. The other
        // fields are tried at a length that must fit and at 5,000, or at 5,000 alone.
        QTest::newRow("customer name of 100") << LimitWrite::customerName << "Nome" << 100 << true;
        QTest::newRow("customer name of 101") << LimitWrite::customerName << "Nome" << 101 << false;
        QTest::newRow("article description of 5,000") << LimitWrite::articleDescription << "Descricao" << 5000 << false;
        QTest::newRow("article description of 250") << LimitWrite::articleDescription << "Descricao" << 250 << true;
        QTest::newRow("category description of 5,000") << LimitWrite::categoryDescription << "Descricao" << 5000 << false;
        // The limit is looked up under the numbered name, so FieldRules has to know Descricao_1 as
        // well as Descricao.
        QTest::newRow("line description of 5,000") << LimitWrite::lineDescription << "Descricao_1" << 5000 << false;
        QTest::newRow("line description of 250") << LimitWrite::lineDescription << "Descricao_1" << 250 << true;
        QTest::newRow("appointment notes of 5,000") << LimitWrite::appointmentNotes << "Observacoes" << 5000 << false;
        QTest::newRow("appointment notes of 2,000") << LimitWrite::appointmentNotes << "Observacoes" << 2000 << true;
    }

    void aTextPastItsFieldIsRefusedOnBothSides()
    {
        QFETCH(LimitWrite, write);
        QFETCH(QString, field);
        QFETCH(int, length);
        QFETCH(bool, accepted);
        // One plain letter repeated, so the length is the same whether characters or UTF-8 bytes
        // are counted.
        const QString text = QString(length, QLatin1Char('a'));
        // Runs the editor's check on its own, before the back end sees the text, so a failure
        // shows which of the two sides disagrees with the table.
        const FieldRules::Checked atTheField = FieldRules::text(text, FieldRules::textLimit(field));
        QCOMPARE(atTheField.ok(), accepted);
        SampleOfficeClient office(m_seeded.fresh());
        const auto [refusal, stored] = limitSend(office, write, text);
        if (accepted) {
            QCOMPARE(refusal, QString());
        } else {
            QVERIFY(fieldRuleWords(atTheField).contains(QStringLiteral("no máximo")));
            // The back end must quote the editor's own limit: a name of 101 letters has to be
            // refused with "no máximo 100 caracteres".
            QVERIFY2(refusal.contains(QStringLiteral("no máximo %1 caracteres").arg(FieldRules::textLimit(field))),
                     qPrintable(refusal));
        }
        // scalar returns text, so the counts are compared as strings. This runs in both outcomes:
        // a refusal that still stored the row fails here.
        QCOMPARE(stored, accepted ? QStringLiteral("1") : QStringLiteral("0"));
    }
};

QTEST_MAIN(TestSampleTextLimits)
#include "tst_sample_text_limits.moc"
