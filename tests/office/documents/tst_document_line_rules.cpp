// The line writes' decisions without widgets: the decimal check, the checks before a line is
// sent, the fields sent, the picked product, the description lock, the table's cells and its
// language texts.
#include "office/documents/editor/lines/document_decimal_rule.h"
#include "office/documents/editor/lines/document_line_cells.h"
#include "office/documents/editor/lines/document_line_rules.h"
#include "office/documents/editor/lines/document_line_texts.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {
// Decodes a literal as UTF-8, so accented messages and the non-breaking space in grouped numbers
// compare character by character.
QString rulesN(const char *text)
{
    return QString::fromUtf8(text);
}

// Lets a table row name its rule with a plain value; ruleOf builds the rule itself when the row
// runs.
enum class RuleKind { quantity, price, discount };

// The switch has no default on purpose of use: a compiler that checks enum switches can then point
// out a kind added without a case. The return after it only serves values outside the enum.
DocumentDecimalRule ruleOf(RuleKind kind)
{
    switch (kind) {
    case RuleKind::quantity: return DocumentDecimalRule::quantity();
    case RuleKind::price: return DocumentDecimalRule::price();
    case RuleKind::discount: return DocumentDecimalRule::discount();
    }
    return {};
}

// Shared by the decimal check, which returns the bare message, and by the line check, which puts
// the field's label in front of it. A changed wording has to be changed here for both.
const QString kRulesInvalidQuantity = QStringLiteral("Até 7 algarismos e 3 decimais.");
const QString kRulesNonZero = QStringLiteral("O valor não pode ser zero.");
const QString kRulesPercentage = QStringLiteral("A percentagem vai de 0 a 100.");

// Builds a line the way the creator does, from form fields through creatorLine, so the tests also
// cover that mapping. The spaces in " CAF001 " and the EAN are there for
// createSendsTheCreatorLine, which expects the first trimmed and the second left out. No VAT field
// is set, so the line's IVA is empty.
Row rulesCreatorLine(const char *quantity, const char *price, const char *discount)
{
    DocumentFormValues values;
    values.setField(rulesN("LinhaProduto"), rulesN(" CAF001 "));
    values.setField(rulesN("LinhaDescricao"), rulesN("Café expresso"));
    values.setField(rulesN("LinhaQuantidade"), rulesN(quantity));
    values.setField(rulesN("LinhaPreco"), rulesN(price));
    values.setField(rulesN("LinhaDesconto"), rulesN(discount));
    values.setField(rulesN("LinhaEAN"), rulesN("5601234567890"));
    return DocumentLineRules::creatorLine(values);
}
} // namespace


// The class has no members and each test builds its own values, so tests can be run alone or
// moved. The functions under test mostly form a chain: creatorLine turns form fields into a line,
// lineError checks it, lineFields makes the row to send and createConfirmed reads the reply.
// fillFromProduct and storeLocally differ in that they change the form values passed to them.
class TestDocumentLineRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows fix which message wins when a value could earn more than one. A negative quantity
    // or price is named as negative, a badly formed value gets the digit limits, and only a
    // well-formed number is judged against zero or the percentage range.
    void decimalRule_data()
    {
        QTest::addColumn<RuleKind>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message"); // empty: passes
        const QString priceInvalid = rulesN("Até 10 algarismos e 4 decimais.");
        const QString discountInvalid = rulesN("Até 3 algarismos e 2 decimais.");
        QTest::newRow("quantity 1,5") << RuleKind::quantity << rulesN("1,5") << QString();
        // A separator needs digits on both sides: this row lacks them before it, the next one
        // after it.
        QTest::newRow("quantity ,5") << RuleKind::quantity << rulesN(",5") << kRulesInvalidQuantity;
        QTest::newRow("quantity 5.") << RuleKind::quantity << rulesN("5.") << kRulesInvalidQuantity;
        // The point is not the problem here, the four decimals are; a quantity may have three.
        QTest::newRow("quantity 1.2345") << RuleKind::quantity << rulesN("1.2345") << kRulesInvalidQuantity;
        QTest::newRow("quantity -2") << RuleKind::quantity << rulesN("-2") << rulesN("O valor não pode ser negativo.");
        QTest::newRow("price -3") << RuleKind::price << rulesN("-3") << rulesN("O valor não pode ser negativo.");
        QTest::newRow("quantity 0") << RuleKind::quantity << rulesN("0") << kRulesNonZero;
        // Three decimals are allowed, so the form passes and the value itself is refused. The zero
        // must be recognised by value and not by comparing with "0".
        QTest::newRow("quantity 0,000") << RuleKind::quantity << rulesN("0,000") << kRulesNonZero;
        QTest::newRow("quantity empty") << RuleKind::quantity << rulesN("  ") << rulesN("Obrigatório");
        QTest::newRow("quantity 8 whole digits") << RuleKind::quantity << rulesN("12345678") << kRulesInvalidQuantity;
        // These are Arabic-Indic digits, which Unicode also classes as digits. Only 0 to 9 may
        // pass, so a check built on QChar::isDigit would wrongly accept them.
        QTest::newRow("quantity other digits") << RuleKind::quantity << QString::fromUtf8("\u0661\u0662") << kRulesInvalidQuantity;
        // What the back end keeps exactly: ten whole digits and four decimals.
        QTest::newRow("price 10+4 digits") << RuleKind::price << rulesN("1234567890,1234") << QString();
        QTest::newRow("price 11 whole digits") << RuleKind::price << rulesN("12345678901") << priceInvalid;
        QTest::newRow("price 5 decimals") << RuleKind::price << rulesN("10,12345") << priceInvalid;
        QTest::newRow("price 12 whole digits") << RuleKind::price << rulesN("123456789012") << priceInvalid;
        // A point is never taken as a thousands mark on entry; with a comma after it the number
        // has two separators and is refused.
        QTest::newRow("price with thousands") << RuleKind::price << rulesN("1.234,50") << priceInvalid;
        QTest::newRow("price empty") << RuleKind::price << QString() << rulesN("Obrigatório");
        // Zero is where the rules part: a price may be 0, a quantity may not.
        QTest::newRow("price 0 allowed") << RuleKind::price << rulesN("0") << QString();
        // The discount is the optional one of the three; left empty it passes, where quantity and
        // price answer "Obrigatório".
        QTest::newRow("discount empty") << RuleKind::discount << QString() << QString();
        QTest::newRow("discount 100") << RuleKind::discount << rulesN("100") << QString();
        // Three whole digits and two decimals fit the form, so this gets as far as the range check
        // and fails there.
        QTest::newRow("discount 100,01") << RuleKind::discount << rulesN("100,01") << kRulesPercentage;
        QTest::newRow("discount -1") << RuleKind::discount << rulesN("-1") << kRulesPercentage;
        // Also above 100, but its four whole digits break the form first, so the message is about
        // digits and not about the range.
        QTest::newRow("discount 1000") << RuleKind::discount << rulesN("1000") << discountInvalid;
        QTest::newRow("discount 99,999") << RuleKind::discount << rulesN("99,999") << discountInvalid;
    }
    void decimalRule()
    {
        QFETCH(RuleKind, kind);
        QFETCH(QString, value);
        QFETCH(QString, message);
        // A passing value returns no message, which value_or turns into the empty text used in the
        // table.
        QCOMPARE(documentDecimalError(value, ruleOf(kind)).value_or(QString()), message);
    }

    // A field the line does not have behaves like a blank one: an error where a value is required,
    // accepted for the optional discount.
    void missingValueCountsAsEmpty()
    {
        QCOMPARE(documentDecimalError(std::nullopt, DocumentDecimalRule::quantity()), std::optional<QString>(rulesN("Obrigatório")));
        QCOMPARE(documentDecimalError(std::nullopt, DocumentDecimalRule::discount()), std::nullopt);
    }

    // Problems are gathered rather than stopping at the first: one line of text per field, with
    // its label, in the order quantity, price, discount. For "0", no price and "120" the result
    // has three lines.
    void creatorLineCheck_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("message");
        QTest::newRow("valid") << rulesN("2,5") << rulesN("1,20") << QString() << QString();
        QTest::newRow("no price") << rulesN("1") << QString() << QString() << rulesN("Preço: Obrigatório");
        QTest::newRow("three wrong at once") << rulesN("0") << QString() << rulesN("120")
                                             << rulesN("Quantidade: ") + kRulesNonZero + rulesN("\nPreço: Obrigatório\nDesconto: ")
                                                    + kRulesPercentage;
        QTest::newRow("zero quantity") << rulesN("0") << rulesN("1") << QString() << rulesN("Quantidade: ") + kRulesNonZero;
        QTest::newRow("discount 120") << rulesN("1") << rulesN("1") << rulesN("120") << rulesN("Desconto: ") + kRulesPercentage;
        QTest::newRow("eight whole digits") << rulesN("12345678") << rulesN("1") << QString()
                                            << rulesN("Quantidade: ") + kRulesInvalidQuantity;
    }
    void creatorLineCheck()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(QString, discount);
        QFETCH(QString, message);
        // The temporary byte arrays live until the end of this statement, and the helper copies
        // them into QStrings, so passing their raw pointers is valid here.
        const Row line = rulesCreatorLine(quantity.toUtf8().constData(), price.toUtf8().constData(),
                                          discount.toUtf8().constData());
        // true means a new line; with false the missing identifier would be an error as well.
        QCOMPARE(DocumentLineRules::lineError(line, true).value_or(QString()), message);
    }

    // Covers the two checks that do not concern numbers: a product must be chosen, and a change
    // must say which line it changes.
    void lineWithoutReferenceOrIdentifier()
    {
        // Quantity and price are missing too, yet only the product is mentioned: without a
        // reference the check stops there. A reference of spaces counts as none.
        QCOMPARE(DocumentLineRules::lineError(Row{{rulesN("Referencia"), rulesN("  ")}}, true),
                 std::optional<QString>(rulesN("Selecione um produto/serviço.")));
        const Row change{{rulesN("Referencia"), rulesN("A")}, {rulesN("Quantidade"), rulesN("1")}, {rulesN("Preco"), rulesN("2")}};
        QCOMPARE(DocumentLineRules::lineError(change, false),
                 std::optional<QString>(rulesN("Não é possível alterar: falta o identificador Numero_Linha_Documento.")));
        // The same row passes as a new line, so the identifier is demanded only for a change.
        QCOMPARE(DocumentLineRules::lineError(change, true), std::nullopt);
    }

    // Follows the creator's fields to the row that is sent. The whole row is compared, so the EAN
    // turning up in it would fail the test.
    void createSendsTheCreatorLine()
    {
        // Blank quantity becomes 1, commas become points; the EAN stays behind.
        const Row line = rulesCreatorLine("  ", "1,20", "5,5");
        const Row fields = DocumentLineRules::lineFields(rulesN("31"), line, true);
        // IVA is sent with an empty value rather than left out, even though the form never had
        // one.
        const Row expected{{rulesN("Documento"), rulesN("31")},     {rulesN("Referencia"), rulesN("CAF001")},
                           {rulesN("Descricao"), rulesN("Café expresso")}, {rulesN("Quantidade"), rulesN("1")},
                           {rulesN("Preco"), rulesN("1.20")},      {rulesN("Desconto"), rulesN("5.5")},
                           {rulesN("IVA"), QString()}};
        QCOMPARE(fields, expected);
        QCOMPARE(DocumentLineRules::lineFields(rulesN("31"), rulesCreatorLine("2,5", "1", ""), true).value(rulesN("Quantidade")),
                 rulesN("2.5"));
    }

    // One line is sent both ways. As an update it loses Lote and Total_Linha; as a new line it
    // keeps Lote but loses its identifier, which does not exist until the back end assigns one.
    void updateAndCreateLeaveOutWhatTheBackEndKeeps()
    {
        const Row line{{rulesN("Numero_Linha_Documento"), rulesN(" 44 ")}, {rulesN("Linha"), rulesN("2")},
                       {rulesN("Referencia"), rulesN("BEB004")}, {rulesN("Quantidade"), rulesN(" 1,5 ")},
                       {rulesN("Lote"), rulesN("L1")}, {rulesN("Total_Linha"), rulesN("9,84")}};
        const Row update = DocumentLineRules::lineFields(rulesN("31"), line, false);
        // Compares the names in order, so the sequence is part of the contract. Preco and Desconto
        // are present although the line has neither.
        QCOMPARE(update.keys(), QStringList({rulesN("Documento"), rulesN("Numero_Linha_Documento"), rulesN("Linha"),
                                             rulesN("Referencia"), rulesN("Quantidade"), rulesN("Preco"), rulesN("Desconto")}));
        // The identifier keeps its first place, replaced in place by the line's own value.
        QCOMPARE(update.value(rulesN("Numero_Linha_Documento")), rulesN(" 44 "));
        // Unlike the identifier, whose spaces are kept, the quantity is trimmed and gets a decimal
        // point.
        QCOMPARE(update.value(rulesN("Quantidade")), rulesN("1.5"));
        const Row create = DocumentLineRules::lineFields(rulesN("31"), line, true);
        QVERIFY(!create.contains(rulesN("Numero_Linha_Documento")));
        QVERIFY(create.contains(rulesN("Lote")));
    }

    // A reply confirms the new line only if a row carries an identifier that is a whole number
    // above zero. "Erro" being 0 is not enough on its own, so a reply without an identifier counts
    // as a failure.
    void createConfirmation_data()
    {
        QTest::addColumn<Rows>("reply");
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("no rows") << Rows{} << false;
        QTest::newRow("no identifier") << Rows{{{rulesN("Erro"), rulesN("0")}}} << false;
        QTest::newRow("zero") << Rows{{{rulesN("Numero_Linha_Documento"), rulesN("0")}}} << false;
        QTest::newRow("negative") << Rows{{{rulesN("Numero_Linha_Documento"), rulesN("-3")}}} << false;
        QTest::newRow("decimal") << Rows{{{rulesN("Numero_Linha_Documento"), rulesN("2.5")}}} << false;
        // The identifier may be in a later row and have spaces around it, so reading only the
        // first row would miss this success.
        QTest::newRow("second row") << Rows{{{rulesN("Erro"), rulesN("0")}}, {{rulesN("Numero_Linha_Documento"), rulesN(" 17 ")}}}
                                    << true;
    }
    void createConfirmation()
    {
        QFETCH(Rows, reply);
        QFETCH(bool, confirmed);
        QCOMPARE(DocumentLineRules::createConfirmed(reply), confirmed);
    }

    // The product's VAT code can be under more than one name, and it is used only if the office's
    // list has it. The rows cover a match, a different case, a blank first name and no code at
    // all.
    void pickedProductFillsTheCreator_data()
    {
        QTest::addColumn<Row>("product");
        QTest::addColumn<QString>("vat");
        const Row base{{rulesN("Codigo"), rulesN("CAF001")}, {rulesN("Nome"), rulesN("Café")}, {rulesN("Preco_Venda"), rulesN("0.80")}};
        Row exact = base;
        exact.insert(rulesN("Codigo_Iva_Empresa"), rulesN(" INT "));
        Row otherCase = base;
        // The test's list has this code as "nor". Case matters in this lookup, so "NOR" finds
        // nothing and the VAT field ends up empty.
        otherCase.insert(rulesN("Codigo_Iva_Empresa"), rulesN("NOR"));
        Row later = base;
        // A blank value counts as missing, so the search goes on to the next name, Iva, and finds
        // INT there.
        later.insert(rulesN("Codigo_Iva_Empresa"), rulesN(" "));
        later.insert(rulesN("Iva"), rulesN("INT"));
        QTest::newRow("exact code") << exact << rulesN("INT");
        QTest::newRow("code in another case") << otherCase << QString();
        QTest::newRow("blank code, later name") << later << rulesN("INT");
        QTest::newRow("no code") << base << QString();
    }
    // The form starts with a quantity and a VAT code to show what a pick touches: the quantity 3
    // survives, while RED is replaced even when the product has no usable code. A code left from
    // the previous product would tax the new one wrongly.
    void pickedProductFillsTheCreator()
    {
        QFETCH(Row, product);
        QFETCH(QString, vat);
        DocumentFormValues values;
        values.setField(rulesN("LinhaQuantidade"), rulesN("3"));
        values.setField(rulesN("LinhaIVA"), rulesN("RED"));
        const QList<LookupValue> vatCodes{{rulesN("nor"), rulesN("Normal")}, {rulesN("INT"), rulesN("Intermédia")}};
        DocumentLineRules::fillFromProduct(values, product, vatCodes);
        QCOMPARE(values.field(rulesN("LinhaProduto")), rulesN("CAF001"));
        QCOMPARE(values.field(rulesN("LinhaDescricao")), rulesN("Café"));
        QCOMPARE(values.field(rulesN("LinhaPreco")), rulesN("0,80"));
        QCOMPARE(values.field(rulesN("LinhaIVA")), vat);
        QCOMPARE(values.field(rulesN("LinhaQuantidade")), rulesN("3"));
    }

    // The picker shows numbers as the office does; the creator's price field is written as the
    // clerk writes one, every decimal kept, and the line goes back with a point.
    void pickerRowShowsNumbersAsTheOffice_data()
    {
        // Three formats come from one price: the raw value, the text shown in the picker with two
        // decimals, and the creator's field, which pads to two decimals but never rounds or
        // groups. Stock instead drops its trailing zeros, so "3.500" is shown as "3,5".
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("stock");
        QTest::addColumn<QString>("priceShown");
        QTest::addColumn<QString>("stockShown");
        QTest::addColumn<QString>("creatorPrice");
        QTest::newRow("point price, whole stock") << rulesN("22.50") << rulesN("0") << rulesN("22,50") << rulesN("0")
                                                  << rulesN("22,50");
        QTest::newRow("one decimal, decimal stock") << rulesN("7.5") << rulesN("3.500") << rulesN("7,50") << rulesN("3,5")
                                                    << rulesN("7,50");
        // The row that tells the formats apart: the picker rounds to "0,81", while the creator
        // must keep "0,805" or the line would be sold at another price.
        QTest::newRow("rounded to the cent") << rulesN("0.805") << rulesN("-2") << rulesN("0,81") << rulesN("-2")
                                             << rulesN("0,805");
        // Grouping uses a non-breaking space. It must not reach the creator's field, because the
        // decimal check accepts only digits and one separator.
        QTest::newRow("thousands, never grouped in the field") << rulesN("1234.5") << rulesN("1") << QStringLiteral("1\u00a0234,50")
                                                               << rulesN("1") << rulesN("1234,50");
        // Text that is not a number passes through unchanged, so the clerk sees what the product
        // really has.
        QTest::newRow("not numbers stay") << rulesN("n/d") << rulesN("") << rulesN("n/d") << QString() << rulesN("n/d");
    }
    void pickerRowShowsNumbersAsTheOffice()
    {
        QFETCH(QString, price);
        QFETCH(QString, stock);
        QFETCH(QString, priceShown);
        QFETCH(QString, stockShown);
        QFETCH(QString, creatorPrice);
        const Row picked = DocumentLineRules::pickerRow(
            Row{{rulesN("Codigo"), rulesN("CAF001")}, {rulesN("Preco_Venda"), price}, {rulesN("Existencia"), stock}});
        QCOMPARE(picked.value(rulesN("Preco_Mostrado")), priceShown);
        QCOMPARE(picked.value(rulesN("Existencia_Mostrada")), stockShown);
        // The shown texts are added under names of their own and the raw price stays.
        // fillFromProduct depends on that: given the shown text it would start from the rounded
        // "0,81".
        QCOMPARE(picked.value(rulesN("Preco_Venda")), price);
        DocumentFormValues values;
        DocumentLineRules::fillFromProduct(values, picked, {});
        QCOMPARE(values.field(rulesN("LinhaPreco")), creatorPrice);
        values.setField(rulesN("LinhaProduto"), rulesN("CAF001"));
        // Carries the price on to the row that is sent, closing the loop from point to comma and
        // back: "1234.5" becomes "1234,50" and leaves as "1234.50".
        const Row sent = DocumentLineRules::lineFields(rulesN("7"), DocumentLineRules::creatorLine(values), true);
        QCOMPARE(sent.value(rulesN("Preco")), QString(creatorPrice).replace(u',', u'.'));
    }

    // A description is locked for a stock article and free for a service or an article without
    // stock. Where the line itself says whether it is a service, that wins over what the article
    // says.
    void descriptionLock_data()
    {
        QTest::addColumn<QString>("lineService");
        QTest::addColumn<Rows>("article");
        QTest::addColumn<bool>("locked");
        // The first row has neither flag, so the answer has to come from the second one; looking
        // only at the first would find no stock and leave the description open.
        const Rows stock{{{rulesN("Referencia"), rulesN("A")}}, {{rulesN("Servico"), rulesN("0")}, {rulesN("Stock"), rulesN("1")}}};
        // Stock is also 1 here, so being a service must outweigh it. "True" has to count as yes in
        // the same way as "1" does.
        const Rows service{{{rulesN("Servico"), rulesN("True")}, {rulesN("Stock"), rulesN("1")}}};
        const Rows free{{{rulesN("Servico"), rulesN("0")}, {rulesN("Stock"), rulesN("0")}}};
        QTest::newRow("stock article") << QString() << stock << true;
        QTest::newRow("service article") << QString() << service << false;
        QTest::newRow("free text article") << QString() << free << false;
        QTest::newRow("line says service") << rulesN("1") << stock << false;
        // The line's "0" sets aside the article's "True"; what remains is its stock flag of 1,
        // which locks the description.
        QTest::newRow("line says not a service") << rulesN("0") << service << true;
    }
    void descriptionLock()
    {
        QFETCH(QString, lineService);
        QFETCH(Rows, article);
        QFETCH(bool, locked);
        Row line{{rulesN("Referencia"), rulesN("A")}};
        // For an empty cell the key is left out altogether, because a line that says nothing is
        // the case where the article decides.
        if (!lineService.isEmpty()) {
            line.insert(rulesN("Servico"), lineService);
        }
        QCOMPARE(DocumentLineRules::descriptionLocked(line, article), locked);
    }

    // Until there is a document, lines live in the form values and storeLocally numbers them and
    // recomputes the totals. The same row is added twice, so two equal lines must stay two: 2 × 10
    // + 2 × 10 = 40,00.
    void localLinesBeforeTheDocumentExists()
    {
        DocumentFormValues values;
        const Row first{{rulesN("Referencia"), rulesN("A")}, {rulesN("Quantidade"), rulesN("2")}, {rulesN("Preco"), rulesN("10")}};
        DocumentLineRules::storeLocally(values, first, true);
        DocumentLineRules::storeLocally(values, first, true);
        QCOMPARE(values.lines.size(), 2);
        QCOMPARE(values.lines.at(1).value(rulesN("Linha")), rulesN("2"));
        QCOMPARE(values.field(rulesN("Total")), rulesN("40,00"));
        // A change of line 1 replaces it; the totals follow.
        Row changed = values.lines.at(0);
        changed.insert(rulesN("Quantidade"), rulesN("1"));
        DocumentLineRules::storeLocally(values, changed, false);
        QCOMPARE(values.lines.size(), 2);
        QCOMPARE(values.field(rulesN("Total")), rulesN("30,00"));
    }

    // A line kept before the document exists takes the rate of its VAT code, so the total
    // carries the VAT the back end will add; an unknown code keeps what the line had.
    void localLineTakesTheRateOfItsVatCode_data()
    {
        // The net amount is 2 × 10 = 20,00 throughout, so the total depends on the rate alone: 23%
        // gives 24,60, 13% gives 22,60 and 6% gives 21,20.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("sentRate");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("total");
        QTest::newRow("normal code") << rulesN("NOR") << QString() << rulesN("23") << rulesN("24,60");
        // Here the code is matched without regard to case or spaces, unlike the exact match used
        // when a product is picked.
        QTest::newRow("code in small letters, spaced") << rulesN(" red ") << QString() << rulesN("6") << rulesN("21,20");
        // The line arrives with rate 0 but the code stands for 13, and the code decides; otherwise
        // a stale rate would give a total without VAT.
        QTest::newRow("the code wins over a rate sent with it") << rulesN("INT") << rulesN("0") << rulesN("13") << rulesN("22,60");
        QTest::newRow("unknown code keeps its rate") << rulesN("XYZ") << rulesN("23") << rulesN("23") << rulesN("24,60");
        // Without a rate the total equals the net amount, so a missing rate works as zero and not
        // as an error.
        QTest::newRow("no code, no rate") << QString() << QString() << QString() << rulesN("20,00");
    }
    void localLineTakesTheRateOfItsVatCode()
    {
        QFETCH(QString, code);
        QFETCH(QString, sentRate);
        QFETCH(QString, rate);
        QFETCH(QString, total);
        const QHash<QString, QString> rates{
            {rulesN("NOR"), rulesN("23")}, {rulesN("INT"), rulesN("13")}, {rulesN("RED"), rulesN("6")}, {rulesN("ISE"), rulesN("0")}};
        Row line{{rulesN("Referencia"), rulesN("A")}, {rulesN("Quantidade"), rulesN("2")}, {rulesN("Preco"), rulesN("10")},
                 {rulesN("IVA"), code}};
        // Adds the rate only when the table gives one, so the other rows test a line that has no
        // such field.
        if (!sentRate.isEmpty()) {
            line.insert(rulesN("Taxa_IVA"), sentRate);
        }
        // The rate has to be set before the line is stored, because storeLocally works out the
        // total from the line it receives.
        const Row rated = DocumentLineRules::withVatRate(line, rates);
        QCOMPARE(rated.value(rulesN("Taxa_IVA")), rate);
        DocumentFormValues values;
        DocumentLineRules::storeLocally(values, rated, true);
        // The subtotal is before VAT and must be the same whatever the rate.
        QCOMPARE(values.field(rulesN("Sub_Total")), rulesN("20,00"));
        QCOMPARE(values.field(rulesN("Total")), total);
    }

    // Covers how a cell turns raw text into what the table shows: the decimals of each column, the
    // other field names it accepts, and what appears when there is nothing to show.
    void cells_data()
    {
        QTest::addColumn<Row>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("shown");
        const Row grouped{{rulesN("Quantidade"), rulesN("1.234,5")}, {rulesN("Preco"), rulesN("2")}};
        const Row negative{{rulesN("Quantidade"), rulesN("2")}, {rulesN("Preco"), rulesN("-3,50")}};
        // A grouped quantity is displayed as it came, whereas a plain "2" is given its three
        // decimals as "2,000".
        QTest::newRow("grouped quantity raw") << grouped << int(DocumentLineCells::quantity) << rulesN("1.234,5");
        // For the product the same text is read as 1234,5, and times 2 that is 2469,00. Reading
        // for display is more lenient than the entry check, which refuses grouped numbers.
        QTest::newRow("grouped quantity in the product") << grouped << int(DocumentLineCells::product) << rulesN("2\u00A0469,00");
        QTest::newRow("product with its sign") << negative << int(DocumentLineCells::product) << rulesN("-7,00");
        QTest::newRow("price two decimals") << negative << int(DocumentLineCells::price) << rulesN("-3,50");
        QTest::newRow("quantity three decimals") << negative << int(DocumentLineCells::quantity) << rulesN("2,000");
        // A product that cannot be worked out shows a dash; a 0,00 would look like a real amount.
        QTest::newRow("price not a number") << Row{{rulesN("Quantidade"), rulesN("2")}, {rulesN("Preco"), rulesN("abc")}}
                                            << int(DocumentLineCells::product) << rulesN("—");
        QTest::newRow("missing discount") << negative << int(DocumentLineCells::discount) << rulesN("—");
        // The line has no Desconto, so the cell falls back to Desconto1. The rate from IVA and the
        // type from Tipo_Linha below are the same kind of fallback.
        QTest::newRow("discount from Desconto1") << Row{{rulesN("Desconto1"), rulesN("5")}} << int(DocumentLineCells::discount)
                                                 << rulesN("5,00");
        QTest::newRow("rate from IVA") << Row{{rulesN("IVA"), rulesN("23")}} << int(DocumentLineCells::vatRate) << rulesN("23,00");
        // A type missing from the names gives an empty cell, not the dash that number columns use.
        QTest::newRow("unknown type") << Row{{rulesN("Tipo"), rulesN("Z")}} << int(DocumentLineCells::type) << QString();
        QTest::newRow("type ignoring case") << Row{{rulesN("Tipo_Linha"), rulesN(" a ")}} << int(DocumentLineCells::type)
                                            << rulesN("Artigo");
    }
    void cells()
    {
        QFETCH(Row, line);
        QFETCH(int, column);
        QFETCH(QString, shown);
        // The names passed in know only "A", which is what makes "Z" unknown and " a " a test of
        // trimming and case.
        QCOMPARE(DocumentLineCells::text(line, column, {{rulesN("A"), rulesN("Artigo")}}), shown);
    }

    // A language code may have a region after "_" or "-" and be in capitals; it still finds its
    // language. "br" leads to the Portuguese texts, and a code without texts, such as "sv", gets
    // the English ones.
    void languageTexts_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("tooltip");
        QTest::newRow("pt_PT") << rulesN("pt_PT") << rulesN("Qtd. × preço") << rulesN("Eliminar linha");
        QTest::newRow("br") << rulesN("br") << rulesN("Qtd. × preço") << rulesN("Eliminar linha");
        QTest::newRow("fr-CA") << rulesN("fr-CA") << rulesN("Qté × prix") << rulesN("Supprimer la ligne");
        QTest::newRow("GA") << rulesN("GA") << rulesN("Cainníocht × praghas") << rulesN("Scrios líne");
        QTest::newRow("sv") << rulesN("sv") << rulesN("Qty. × price") << rulesN("Delete line");
    }
    void languageTexts()
    {
        QFETCH(QString, code);
        QFETCH(QString, title);
        QFETCH(QString, tooltip);
        QCOMPARE(documentLineProductTitle(code), title);
        QCOMPARE(documentLineDeleteTooltip(code), tooltip);
    }

    // Checks the file of texts itself, so a translation added by halves fails here and does not
    // show up as an empty title or tooltip.
    void everyLanguageHasBothTexts()
    {
        QFile file(documentLineTextsPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Broken JSON gives an empty object and no error of its own; the count below is what
        // catches it.
        const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
        const QJsonObject languages = root.value(rulesN("texts")).toObject();
        // An exact count, so adding or removing a language means changing this number too.
        QCOMPARE(languages.size(), 11);
        const QStringList keys = languages.value(rulesN("pt")).toObject().keys();
        // QJsonObject returns its keys sorted, so the order in the file does not matter, but this
        // list has to be alphabetical.
        QCOMPARE(keys, QStringList({rulesN("deleteLine"), rulesN("productTitle")}));
        for (auto it = languages.begin(); it != languages.end(); ++it) {
            const QJsonObject texts = it.value().toObject();
            // Comparing the whole key list catches an extra or misspelt key as well as a missing
            // one; the language code is printed on failure.
            QVERIFY2(texts.keys() == keys, qPrintable(it.key()));
            for (const QString &key : keys) {
                QVERIFY2(!texts.value(key).toString().trimmed().isEmpty(), qPrintable(it.key() + u'/' + key));
            }
        }
        const QJsonObject aliases = root.value(rulesN("aliases")).toObject();
        for (auto it = aliases.begin(); it != aliases.end(); ++it) {
            // An alias must lead straight to a language that has texts; the fallback below has to
            // meet the same condition, since it serves the codes nothing else matches.
            QVERIFY2(languages.contains(it.value().toString()), qPrintable(it.key()));
        }
        QVERIFY(languages.contains(root.value(rulesN("fallback")).toString()));
    }
};

// Supplies main() and runs the slots above. The .moc include has to follow the class, as it holds
// the code Qt generates for the Q_OBJECT declared in this .cpp.
QTEST_MAIN(TestDocumentLineRules)
#include "tst_document_line_rules.moc"
