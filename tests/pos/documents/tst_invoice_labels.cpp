/*
 * Checks the second-language texts that PosInvoiceLabels puts beside the Portuguese ones on
 * printed documents, against the JSON table that class names in tablePath. The first test checks
 * the table's shape: its row counts, its keys and that its labels are not blank. The data-driven
 * tests then build a PosInvoiceLabels per language and compare raw lookups, joined getter texts,
 * document titles and payment statuses with expected strings. Qt Test calls each _data slot first
 * and runs the slot of the same name once per row it added. The tests share only the constant
 * tables and helpers at the top, so they can run in any order.
 */
#include "pos/documents/pos_invoice_builder.h"
#include "pos/documents/pos_invoice_labels.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <optional>

namespace {

using LabelOptText = std::optional<QString>;
using Getter = QString (PosInvoiceLabels::*)() const;

// The exact key set of every label row: assetRowsHoldEveryKey fails on an extra key as well as on
// a missing one. A key added to the asset therefore has to be added here too, and once only, since
// the sorted lists are compared entry by entry.
const QStringList kKeys = {
    QStringLiteral("invoiceDate"),          QStringLiteral("invoiceCustomer"),   QStringLiteral("invoiceItemsServices"),
    QStringLiteral("invoiceTaxSummary"),    QStringLiteral("invoiceQty"),        QStringLiteral("invoicePrice"),
    QStringLiteral("invoiceVat"),           QStringLiteral("invoiceAmount"),     QStringLiteral("invoiceRate"),
    QStringLiteral("invoiceTaxable"),       QStringLiteral("invoiceLaw"),        QStringLiteral("invoiceSubtotal"),
    QStringLiteral("invoiceTaxes"),         QStringLiteral("invoicePayment"),    QStringLiteral("invoicePaymentMethod"),
    QStringLiteral("invoicePaidAmount"),    QStringLiteral("invoiceChange"),     QStringLiteral("invoicePaymentStatus"),
    QStringLiteral("invoiceTotalEur"),      QStringLiteral("invoiceCopy"),       QStringLiteral("invoiceSimplifiedTitle"),
    QStringLiteral("invoiceReceiptTitle"),  QStringLiteral("creditNoteTitle"),   QStringLiteral("deliveryNoteTitle"),
    QStringLiteral("invoiceGrossTotal"),    QStringLiteral("invoiceDiscounts"),  QStringLiteral("invoiceDocument"),
    QStringLiteral("invoiceTableCommand"),  QStringLiteral("invoiceServiceCharge"),
    QStringLiteral("tablePreviewTitle"),    QStringLiteral("transportGuideTitle"), QStringLiteral("entryGuideTitle"),
    QStringLiteral("invoiceGeneralDiscount"), QStringLiteral("invoiceRounding"),
};

// Reads the table straight from tablePath rather than through PosInvoiceLabels, so expected texts
// do not depend on the lookup being tested. Malformed JSON does not stop here: fromJson then gives
// a null document and object() an empty object, which the row count in assetRowsHoldEveryKey
// rejects.
QJsonObject asset()
{
    QFile file(PosInvoiceLabels::tablePath);
    if (!file.open(QIODevice::ReadOnly)) {
        // qFatal ends the whole run, because this helper is not a test slot and has no way to fail
        // one test and return.
        qFatal("label asset missing");
    }
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Ties a getter to its Portuguese text. The name serves twice: as part of the test row's title and
// as the key by which getterValue finds the member pointer again.
struct GetterCase
{
    const char *name;
    Getter getter;
    QString portuguese;
};

const QList<GetterCase> &allGetters()
{
    // Built on the first call and kept, so the returned reference stays valid for the rest of the
    // run. The 19 entries are each used with three languages in getters_data, which makes 57 rows
    // before the hand-written ones.
    static const QList<GetterCase> all = {
        {"date", &PosInvoiceLabels::date, QStringLiteral("Data")},
        {"customerSection", &PosInvoiceLabels::customerSection, QStringLiteral("CLIENTE")},
        {"itemsSection", &PosInvoiceLabels::itemsSection, QStringLiteral("ARTIGOS / SERVIÇOS")},
        {"taxSummarySection", &PosInvoiceLabels::taxSummarySection, QStringLiteral("RESUMO DE IMPOSTOS")},
        {"price", &PosInvoiceLabels::price, QStringLiteral("Preço")},
        {"vat", &PosInvoiceLabels::vat, QStringLiteral("IVA")},
        {"amount", &PosInvoiceLabels::amount, QStringLiteral("Valor")},
        {"rate", &PosInvoiceLabels::rate, QStringLiteral("Taxa")},
        {"taxable", &PosInvoiceLabels::taxable, QStringLiteral("Incidência")},
        {"subtotal", &PosInvoiceLabels::subtotal, QStringLiteral("Subtotal")},
        {"taxes", &PosInvoiceLabels::taxes, QStringLiteral("Impostos")},
        {"paymentSection", &PosInvoiceLabels::paymentSection, QStringLiteral("PAGAMENTO")},
        {"paymentMethod", &PosInvoiceLabels::paymentMethod, QStringLiteral("Forma")},
        {"paidAmount", &PosInvoiceLabels::paidAmount, QStringLiteral("Valor pago")},
        {"change", &PosInvoiceLabels::change, QStringLiteral("Troco")},
        {"paymentStatus", &PosInvoiceLabels::paymentStatus, QStringLiteral("Estado")},
        {"total", &PosInvoiceLabels::total, QStringLiteral("TOTAL EUR")},
        {"thermalTotal", &PosInvoiceLabels::thermalTotal, QStringLiteral("TOTAL")},
        {"generalDiscount", &PosInvoiceLabels::generalDiscount, QStringLiteral("Desconto geral")},
    };
    return all;
}

// Turns the name carried in a test row back into a call. Rows hold a plain QString instead of a
// member pointer, so a getter must be listed in allGetters before a row can name it; an unlisted
// name aborts the run.
QString getterValue(const PosInvoiceLabels &labels, const QString &name)
{
    for (const GetterCase &c : allGetters()) {
        if (name == QLatin1String(c.name)) {
            return (labels.*(c.getter))();
        }
    }
    qFatal("unknown getter");
}

} // namespace


class TestInvoiceLabels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void assetRowsHoldEveryKey()
    {
        const QJsonObject labels = asset().value(QStringLiteral("labels")).toObject();
        // Twelve is the number of distinct non-empty row names in everyLanguageReadsItsRow_data.
        // Several languages share a row, so this count is lower than the number of languages.
        QCOMPARE(labels.size(), 12);
        for (auto row = labels.begin(); row != labels.end(); ++row) {
            const QJsonObject texts = row.value().toObject();
            QStringList keys = texts.keys();
            QStringList expected = kKeys;
            // Both lists are sorted so that only their content matters, not the order in which
            // kKeys is written.
            keys.sort();
            expected.sort();
            QVERIFY2(keys == expected, qPrintable(row.key()));
            for (const QString &key : kKeys) {
                // toString() gives an empty string for a value that is not a string, so a number
                // or null in the table fails here just as blank text does. The message names the
                // spot as row.key, for example de_DE.invoiceVat.
                QVERIFY2(!texts.value(key).toString().trimmed().isEmpty(), qPrintable(row.key() + QLatin1Char('.') + key));
            }
        }
        // The two Portuguese rows have to stay identical, so an edit to one must be repeated in
        // the other.
        QCOMPARE(labels.value(QStringLiteral("pt_BR")), labels.value(QStringLiteral("pt_PT")));
        const QJsonObject states = asset().value(QStringLiteral("paymentStates")).toObject();
        QCOMPARE(states.size(), 11);
        for (auto state = states.begin(); state != states.end(); ++state) {
            // Checks only that each payment state entry is an array of two; a value that is not an
            // array converts to an empty one and fails with size 0.
            QCOMPARE(state.value().toArray().size(), 2);
        }
    }

    void everyLanguageReadsItsRow_data()
    {
        QTest::addColumn<PosDocumentLanguage>("language");
        QTest::addColumn<QString>("row"); // empty: no second language
        // Matched by position with PosDocumentLanguage::values(), so the order is part of the
        // test. A repeated name means languages sharing one table row: the entries at index 10 and
        // 11 both read en_GB. A new language needs an entry at its own position.
        const QStringList rows = {"",      "pt_PT", "pt_BR", "es_ES", "gl_ES", "ca_ES", "eu_ES",
                                  "fr_FR", "it_IT", "de_DE", "en_GB", "en_GB", "it_IT", "de_DE",
                                  "fr_FR", "nl_NL", "fr_FR", "nl_NL", "ga_IE", "de_DE"};
        const QList<PosDocumentLanguage> values = PosDocumentLanguage::values();
        // Has to come before the loop: a mismatch leaves the function here, before rows[i] could
        // be read past its end.
        QCOMPARE(values.size(), rows.size());
        for (int i = 0; i < values.size(); ++i) {
            QTest::addRow("%s", qPrintable(values[i].localeKey().value_or(QStringLiteral("none")))) << values[i] << rows[i];
        }
    }
    void everyLanguageReadsItsRow()
    {
        QFETCH(PosDocumentLanguage, language);
        QFETCH(QString, row);
        const PosInvoiceLabels labels(language);
        const QJsonObject texts = asset().value(QStringLiteral("labels")).toObject().value(row).toObject();
        for (const QString &key : kKeys) {
            // With no second language the expected result is an absent optional, not an empty
            // string. The two compare as different, so a lookup returning "" for such a language
            // would fail.
            const LabelOptText expected = row.isEmpty() ? LabelOptText() : LabelOptText(texts.value(key).toString());
            QCOMPARE(labels.invoice(key), expected);
        }
        // An unknown key gives an absent value in every language, including those that do have a
        // table row.
        QCOMPARE(labels.invoice(QStringLiteral("noSuchKey")), LabelOptText());
        QCOMPARE(labels.hasSecondDocumentTitle(), !row.isEmpty());
    }

    void getters_data()
    {
        QTest::addColumn<PosDocumentLanguage>("language");
        QTest::addColumn<QString>("getter");
        QTest::addColumn<QString>("expected");
        // These three print the Portuguese text alone: the first has no second language, and for
        // the other two the second text would only repeat the first.
        for (const PosDocumentLanguage language : {PosDocumentLanguage::none, PosDocumentLanguage::ptPt, PosDocumentLanguage::ptBr}) {
            for (const GetterCase &c : allGetters()) {
                QTest::addRow("%s %s Portuguese alone", qPrintable(language.localeKey().value_or(QStringLiteral("none"))), c.name)
                    << language << QString::fromLatin1(c.name) << c.portuguese;
            }
        }
        // The PosDocumentLanguage wrapper fixes the type streamed into the row, which Qt Test
        // checks against the type declared for the column.
        QTest::newRow("enGb customer") << PosDocumentLanguage(PosDocumentLanguage::enGb) << "customerSection"
                                       << "CLIENTE / CUSTOMER";
        // The joined form collapses when both texts match ignoring case, so one "Subtotal" is
        // expected and not "Subtotal / Subtotal".
        QTest::newRow("enGb subtotal equal ignoring case") << PosDocumentLanguage(PosDocumentLanguage::enGb) << "subtotal"
                                                           << "Subtotal";
        QTest::newRow("enGb total alone") << PosDocumentLanguage(PosDocumentLanguage::enGb) << "total" << "TOTAL EUR";
        QTest::newRow("enGb thermal total alone") << PosDocumentLanguage(PosDocumentLanguage::enGb) << "thermalTotal"
                                                  << "TOTAL";
        QTest::newRow("frFr thermal total") << PosDocumentLanguage(PosDocumentLanguage::frFr) << "thermalTotal"
                                            << "TOTAL / TOTAL TTC";
        QTest::newRow("deDe thermal total") << PosDocumentLanguage(PosDocumentLanguage::deDe) << "thermalTotal"
                                            << "TOTAL / GESAMT";
        QTest::newRow("euEs thermal total") << PosDocumentLanguage(PosDocumentLanguage::euEs) << "thermalTotal"
                                            << "TOTAL / GUZTIRA";
        QTest::newRow("enUs takes English") << PosDocumentLanguage(PosDocumentLanguage::enUs) << "vat" << "IVA / VAT";
        QTest::newRow("frBe takes French") << PosDocumentLanguage(PosDocumentLanguage::frBe) << "change"
                                           << "Troco / Monnaie rendue";
        QTest::newRow("frCh takes French") << PosDocumentLanguage(PosDocumentLanguage::frCh) << "taxes" << "Impostos / TVA";
        // The separator " / " also occurs inside labels. Here two labels give four slash-separated
        // parts, so a joined text cannot be split back reliably.
        QTest::newRow("itCh takes Italian") << PosDocumentLanguage(PosDocumentLanguage::itCh) << "itemsSection"
                                            << "ARTIGOS / SERVIÇOS / ARTICOLI / SERVIZI";
        QTest::newRow("deAt takes German") << PosDocumentLanguage(PosDocumentLanguage::deAt) << "paidAmount"
                                           << "Valor pago / Bezahlt";
        QTest::newRow("gaIe accented") << PosDocumentLanguage(PosDocumentLanguage::gaIe) << "date" << "Data / Dáta";
        QTest::newRow("nlBe") << PosDocumentLanguage(PosDocumentLanguage::nlBe) << "total" << "TOTAL EUR / TOTAAL EUR";
        QTest::newRow("glEs") << PosDocumentLanguage(PosDocumentLanguage::glEs) << "taxable"
                              << "Incidência / B. impoñible";
    }
    void getters()
    {
        QFETCH(PosDocumentLanguage, language);
        QFETCH(QString, getter);
        QFETCH(QString, expected);
        QCOMPARE(getterValue(PosInvoiceLabels(language), getter), expected);
    }

    void documentTitle_data()
    {
        QTest::addColumn<PosDocumentLanguage>("language");
        QTest::addColumn<QString>("title");
        // The simplified invoice's own name in each language: a legal document, never "Coupon"
        // or "Venta"; the Portuguese title stays as it was.
        const QStringList titles = {"",
                                    "Fatura Simplificada",
                                    "Fatura Simplificada",
                                    "Factura simplificada",
                                    "Factura simplificada",
                                    "Factura simplificada",
                                    "Faktura erraztua",
                                    "Facture simplifiée",
                                    "Fattura semplificata",
                                    "Kleinbetragsrechnung",
                                    "Simplified invoice",
                                    "Simplified invoice",
                                    "Fattura semplificata",
                                    "Kleinbetragsrechnung",
                                    "Facture simplifiée",
                                    "Vereenvoudigde factuur",
                                    "Facture simplifiée",
                                    "Vereenvoudigde factuur",
                                    "Sonrasc simplithe",
                                    "Kleinbetragsrechnung"};
        const QList<PosDocumentLanguage> values = PosDocumentLanguage::values();
        for (int i = 0; i < values.size(); ++i) {
            QTest::addRow("%s", qPrintable(values[i].localeKey().value_or(QStringLiteral("none")))) << values[i] << titles[i];
        }
    }
    void documentTitle()
    {
        QFETCH(PosDocumentLanguage, language);
        QFETCH(QString, title);
        const PosInvoiceLabels labels(language);
        // The lower case and outer spaces are deliberate: the title must be recognised regardless
        // of both. The result is the second name alone, not joined to the Portuguese one.
        QCOMPARE(labels.documentTitle(QStringLiteral(" fatura simplificada ")), title);
        // A title that is not recognised comes back unchanged in every language, even in the one
        // whose known titles give an empty string.
        QCOMPARE(labels.documentTitle(QStringLiteral("RECIBO")), QStringLiteral("RECIBO"));
    }

    void everyPrintedTitleHasItsSecondName_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("second");
        QTest::newRow("de credit note") << "de_DE" << "DEVOLUÇÃO BALCÃO" << "Gutschrift";
        // Titles are also recognised in older spellings: without accents here, and below with
        // "FACTURA" and a space in place of the hyphen. Both spellings must lead to the same
        // second name.
        QTest::newRow("de credit note, older spelling") << "de_DE" << "DEVOLUCAO BALCAO" << "Gutschrift";
        QTest::newRow("fr invoice-receipt") << "fr_FR" << "FATURA-RECIBO" << "Facture-reçu";
        QTest::newRow("fr invoice-receipt, older spelling") << "fr_FR" << "FACTURA RECIBO" << "Facture-reçu";
        QTest::newRow("es delivery note") << "es_ES" << "TALÃO DE ENTREGA" << "Albarán";
        QTest::newRow("en table preview") << "en_GB" << "VISUALIZAÇÃO DE MESA" << "Table preview";
        QTest::newRow("nl transport guide") << "nl_NL" << "GUIA DE TRANSPORTE" << "Vrachtbrief";
        QTest::newRow("ga entry guide") << "ga_IE" << "GUIA DE ENTRADA" << "Nóta earraí isteach";
        QTest::newRow("eu simplified invoice") << "eu_ES" << "FATURA SIMPLIFICADA" << "Faktura erraztua";
    }
    void everyPrintedTitleHasItsSecondName()
    {
        QFETCH(QString, language);
        QFETCH(QString, title);
        QFETCH(QString, second);
        for (const PosDocumentLanguage &each : PosDocumentLanguage::values()) {
            // Finds the language by its locale key. A language without a key holds an absent
            // optional, which never equals a string, so it is passed over.
            if (each.localeKey() == language) {
                QCOMPARE(PosInvoiceLabels(each).documentTitle(title), second);
                return;
            }
        }
        // Reached only when no language carries the key, so a mistyped locale in a row fails
        // instead of passing without a comparison.
        QFAIL("no such document language");
    }

    // Whatever document is printed, in whatever second language, its title has a name there.
    void noPrintedTitleLacksASecondName()
    {
        const QStringList types{"FS", "FR", "NC", "TL", "VM", "GT", "GE"};
        for (const PosDocumentLanguage &language : PosDocumentLanguage::values()) {
            // Languages without a locale key have no second title to check. The messages below
            // dereference the key, so they depend on this skip.
            if (!language.localeKey()) {
                continue;
            }
            const PosInvoiceLabels labels(language);
            for (const QString &type : types) {
                const QString title = PosInvoiceBuilder::documentTitle(type);
                QVERIFY2(!labels.documentTitle(title).trimmed().isEmpty(), qPrintable(*language.localeKey() + u' ' + title));
                // An unrecognised title is returned as it came, so equality would mean the lookup
                // missed it. The comparison must stay case sensitive: in Portuguese, "Fatura
                // Simplificada" differs from a printed "FATURA SIMPLIFICADA" by case alone.
                QVERIFY2(labels.documentTitle(title) != title, qPrintable(*language.localeKey() + u' ' + title));
            }
        }
    }

    void paymentStatusValue_data()
    {
        QTest::addColumn<PosDocumentLanguage>("language");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none unchanged") << PosDocumentLanguage(PosDocumentLanguage::none) << "Pagamento parcial"
                                        << "Pagamento parcial";
        QTest::newRow("deDe partial") << PosDocumentLanguage(PosDocumentLanguage::deDe) << "Pagamento parcial"
                                      << "Pagamento parcial / Teilweise bezahlt";
        QTest::newRow("enUs partial") << PosDocumentLanguage(PosDocumentLanguage::enUs) << "Pagamento parcial"
                                      << "Pagamento parcial / Partially paid";
        // Matching ignores case and the leading space, but the status is printed exactly as passed
        // in, so " totalmente PAGO" keeps both in the result.
        QTest::newRow("frCh fully paid, odd case") << PosDocumentLanguage(PosDocumentLanguage::frCh) << " totalmente PAGO"
                                                   << " totalmente PAGO / Entièrement payé";
        QTest::newRow("ptBr equal to itself") << PosDocumentLanguage(PosDocumentLanguage::ptBr) << "Totalmente pago"
                                              << "Totalmente pago";
        // A status without a translation is printed alone, with no separator after it.
        QTest::newRow("other status unchanged") << PosDocumentLanguage(PosDocumentLanguage::deDe) << "Em aberto"
                                                << "Em aberto";
    }
    void paymentStatusValue()
    {
        QFETCH(PosDocumentLanguage, language);
        QFETCH(QString, status);
        // QTEST fetches the "expected" column itself, which is why only the two inputs are fetched
        // above.
        QTEST(PosInvoiceLabels(language).paymentStatusValue(status), "expected");
    }

    // The joining rule by itself, without the table: the second text is trimmed and appended after
    // " / ", unless it is absent, blank or equal to the Portuguese ignoring case. When they are
    // equal the Portuguese spelling wins, so "IVA" with "iva" gives "IVA".
    void dual_data()
    {
        QTest::addColumn<QString>("portuguese");
        QTest::addColumn<LabelOptText>("other");
        QTest::addColumn<QString>("expected");
        QTest::newRow("equal ignoring case") << "IVA" << LabelOptText("iva") << "IVA";
        QTest::newRow("blank other") << "Lei" << LabelOptText("  ") << "Lei";
        QTest::newRow("absent other") << "Lei" << LabelOptText() << "Lei";
        QTest::newRow("other trimmed") << "Lei" << LabelOptText(" Law ") << "Lei / Law";
    }
    void dual()
    {
        QFETCH(QString, portuguese);
        QFETCH(LabelOptText, other);
        QTEST(PosInvoiceLabels::dual(portuguese, other), "expected");
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestInvoiceLabels)
#include "tst_invoice_labels.moc"
