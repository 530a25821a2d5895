// The tax number's name follows the company's country; the language only words it.
#include "core/texts/pos_text.h"
#include "core/texts/tax_id_name.h"

#include <QTest>

// Checks the three ways TaxIdName words a tax number (a bare name, a refusal and a longer
// sentence) against tables of reader language and company country. Each `_data` slot fills the
// table that Qt Test feeds row by row to the slot of the same name, so a new case is one more row.
// The language code goes through PosText::fromCode first, while the country is handed over as the
// row has it.
class TestTaxIdName : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void followsTheCompanysCountry_data()
    {
        // Names and types here must match the QFETCH calls of the slot below; a mismatch shows up
        // when the test runs, not when it is built.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("name");
        QTest::newRow("Brazilian reader, Portuguese company") << "pt-BR" << "PT" << "NIF";
        // The country is padded and in lower case on purpose: the test does not tidy it, so `of`
        // itself has to.
        QTest::newRow("Brazilian reader, Brazilian company") << "pt-BR" << " br " << "CPF/CNPJ";
        QTest::newRow("Portuguese reader, Brazilian company") << "pt-PT" << "BR" << "CPF/CNPJ";
        QTest::newRow("German reader, Brazilian company") << "de-DE" << "BR" << "CPF/CNPJ";
        QTest::newRow("Portuguese reader, Portuguese company") << "pt-PT" << "PT" << "NIF";
        // Portugal does not force "NIF" on every reader: the English one gets the English term,
        // while "CPF/CNPJ" above stays the same even in German.
        QTest::newRow("English reader, Portuguese company") << "en-GB" << "PT" << "VAT no.";
        QTest::newRow("no country: the reader's word") << "fr-FR" << "" << "N° TVA";
    }

    void followsTheCompanysCountry()
    {
        QFETCH(QString, language);
        QFETCH(QString, country);
        QFETCH(QString, name);
        QCOMPARE(TaxIdName::of(PosText::fromCode(language), country), name);
    }

    // The refusal names the number as the field's label does.
    void refusalNamesTheLabelsNumber_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("Brazilian reader, Portuguese company") << "pt-BR" << "PT" << "NIF inválido.";
        QTest::newRow("Brazilian reader, Brazilian company") << "pt-BR" << "BR" << "CPF/CNPJ inválido.";
        QTest::newRow("Portuguese reader, Brazilian company") << "pt-PT" << "BR" << "CPF/CNPJ inválido.";
        // Whole sentences are compared because the wording around the name changes too: "CPF/CNPJ
        // ist ungültig." against "Ungültige USt-IdNr." for the same reader.
        QTest::newRow("German reader, Brazilian company") << "de-DE" << "BR" << "CPF/CNPJ ist ungültig.";
        QTest::newRow("German reader, Portuguese company") << "de-DE" << "PT" << "Ungültige USt-IdNr.";
        QTest::newRow("English reader, Brazilian company") << "en-GB" << "br" << "Invalid CPF/CNPJ.";
        QTest::newRow("Irish reader, Portuguese company") << "ga-IE" << "PT" << "Uimhir CBL neamhbhailí.";
    }

    void refusalNamesTheLabelsNumber()
    {
        QFETCH(QString, language);
        QFETCH(QString, country);
        QFETCH(QString, refusal);
        QCOMPARE(TaxIdName::invalid(PosText::fromCode(language), country), refusal);
    }

    void sentencesNameTheLabelsNumber_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("country");
        // The key picks the sentence, so one table can cover several texts.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("Brazilian reader, Portuguese company")
            << "pt-BR" << "PT" << "taxIdNotValidated" << "NIF não validado ou cliente não encontrado.";
        QTest::newRow("Brazilian reader, Brazilian company")
            << "pt-BR" << "BR" << "taxIdNotValidated" << "CPF/CNPJ não validado ou cliente não encontrado.";
        QTest::newRow("German reader, Brazilian company")
            << "de-DE" << "BR" << "taxIdNotValidated" << "CPF/CNPJ nicht geprüft oder Kunde nicht gefunden.";
        QTest::newRow("Portuguese reader, Portuguese company")
            << "pt-PT" << "PT" << "closeCustomerRefused"
            << "O servidor não aceitou o cliente neste talão. Nada foi fechado: verifique o NIF e o cliente e "
               "feche de novo.";
        // Differs from the row above only in the reader's word for the slip, "cupom" for "talão";
        // the number stays NIF because the company's country is the same.
        QTest::newRow("Brazilian reader, Portuguese company, refused")
            << "pt-BR" << "PT" << "closeCustomerRefused"
            << "O servidor não aceitou o cliente neste cupom. Nada foi fechado: verifique o NIF e o cliente e "
               "feche de novo.";
    }

    void sentencesNameTheLabelsNumber()
    {
        QFETCH(QString, language);
        QFETCH(QString, country);
        QFETCH(QString, key);
        QFETCH(QString, sentence);
        QCOMPARE(TaxIdName::sentence(PosText::fromCode(language), country, key), sentence);
    }
};

QTEST_MAIN(TestTaxIdName)
#include "tst_tax_id_name.moc"
