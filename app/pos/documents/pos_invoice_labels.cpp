/*
 * Puts together the texts of a printed document: a Portuguese text, then the text of the chosen
 * second language where it adds something. A getter passes its Portuguese word and a key to
 * label(), which looks the key up with invoice() and joins the two with dual(). Titles, payment
 * states and item details arrive as printed text instead, and are first matched to something the
 * tables or label() know. The tables come from one JSON resource, read on first use and shared by
 * every instance; when it is missing, lookups find nothing and the Portuguese stands alone.
 */
#include "pos/documents/pos_invoice_labels.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QStringList>

namespace {

// Both maps stay empty when the file cannot be read, so whoever reads them must cope with a miss.
struct PosInvoiceLabelTables
{
    QHash<QString, QHash<QString, QString>> labels; // locale key -> label key -> text
    QHash<QString, QStringList> paymentStates;      // language code -> fully paid, partially paid
};

const PosInvoiceLabelTables &posInvoiceLabelTables()
{
    // The lambda runs once, at the first call, and the language guards that start against other
    // threads. A failed read is kept as well: the tables stay empty until the program starts
    // again.
    static const PosInvoiceLabelTables tables = [] {
        PosInvoiceLabelTables out;
        QFile file(PosInvoiceLabels::tablePath);
        if (!file.open(QIODevice::ReadOnly)) {
            qWarning("Invoice label table missing; documents print in Portuguese only");
            return out;
        }
        // Malformed JSON gives an empty object here, so both loops below do nothing and no warning
        // is logged.
        const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
        const QJsonObject labels = root.value(QStringLiteral("labels")).toObject();
        for (auto row = labels.begin(); row != labels.end(); ++row) {
            QHash<QString, QString> texts;
            const QJsonObject entries = row.value().toObject();
            for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
                // A value that is not a string is stored as "". It still counts as found, so
                // invoice() stops at it, and dual() then prints the Portuguese alone.
                texts.insert(entry.key(), entry.value().toString());
            }
            out.labels.insert(row.key(), texts);
        }
        const QJsonObject states = root.value(QStringLiteral("paymentStates")).toObject();
        for (auto state = states.begin(); state != states.end(); ++state) {
            QStringList pair;
            for (const QJsonValue &value : state.value().toArray()) {
                pair.append(value.toString());
            }
            // paymentStatusValue() reads positions 0 and 1, so a list of any other length is left
            // out and its language falls back to the English pair.
            if (pair.size() == 2) {
                out.paymentStates.insert(state.key(), pair);
            }
        }
        return out;
    }();
    return tables;
}

// The row that stands for a language when the exact locale has no text for a key: "fr" gives fr_FR
// whatever the territory. An unlisted or empty code gives pt_PT.
QString posInvoiceLabelsRowForLanguage(const QString &language)
{
    static const QHash<QString, QString> rows = {
        {QStringLiteral("pt"), QStringLiteral("pt_PT")}, {QStringLiteral("es"), QStringLiteral("es_ES")},
        {QStringLiteral("gl"), QStringLiteral("gl_ES")}, {QStringLiteral("ca"), QStringLiteral("ca_ES")},
        {QStringLiteral("eu"), QStringLiteral("eu_ES")}, {QStringLiteral("en"), QStringLiteral("en_GB")},
        {QStringLiteral("fr"), QStringLiteral("fr_FR")}, {QStringLiteral("it"), QStringLiteral("it_IT")},
        {QStringLiteral("de"), QStringLiteral("de_DE")}, {QStringLiteral("ga"), QStringLiteral("ga_IE")},
        {QStringLiteral("nl"), QStringLiteral("nl_NL")},
    };
    return rows.value(language, QStringLiteral("pt_PT"));
}

// Absent means that the row or the key is missing. A text that is there but empty is returned as
// it is, so it does not send invoice() on to the next row.
std::optional<QString> posInvoiceLabelsFind(const QString &row, const QString &key)
{
    const auto &labels = posInvoiceLabelTables().labels;
    const auto found = labels.constFind(row);
    if (found == labels.constEnd() || !found->contains(key)) {
        return std::nullopt;
    }
    return found->value(key);
}

} // namespace

PosInvoiceLabels::PosInvoiceLabels(PosDocumentLanguage language) : m_language(language) {}

// Only the second text is trimmed; the Portuguese is printed as given. The comparison ignores case
// but not accents, so "Preço" and "Preco" would both be printed.
QString PosInvoiceLabels::dual(const QString &portuguese, const std::optional<QString> &other)
{
    const QString second = other.value_or(QString()).trimmed();
    if (second.isEmpty() || second.compare(portuguese, Qt::CaseInsensitive) == 0) {
        return portuguese;
    }
    return portuguese + QStringLiteral(" / ") + second;
}

// The language without its territory, "" when none is chosen; this is the form in which the
// payment states and the fallback rows are keyed.
QString PosInvoiceLabels::languageCode() const
{
    const std::optional<QLocale> locale = m_language.locale();
    return locale ? QLocale::languageToCode(locale->language()) : QString();
}

// Tries the exact locale, then the language's usual row, then pt_PT, separately for each key, so a
// row may be incomplete and still supply the keys it has. When the pt_PT text equals the label in
// the code, dual() prints it once.
std::optional<QString> PosInvoiceLabels::invoice(const QString &key) const
{
    const std::optional<QString> localeKey = m_language.localeKey();
    if (!localeKey) {
        return std::nullopt;
    }
    if (auto text = posInvoiceLabelsFind(*localeKey, key)) {
        return text;
    }
    if (auto text = posInvoiceLabelsFind(posInvoiceLabelsRowForLanguage(languageCode()), key)) {
        return text;
    }
    return posInvoiceLabelsFind(QStringLiteral("pt_PT"), key);
}

QString PosInvoiceLabels::itemDetails(const QString &details) const
{
    // The leading blank makes sure that "arred." is matched as a word of its own at the end of a
    // line.
    static const QString rounding = QStringLiteral(" arred.");
    QStringList lines = details.split(u'\n');
    for (QString &line : lines) {
        if (line.endsWith(rounding)) {
            // The mark has 7 characters and 6 are cut, which keeps its blank: "-10% arred."
            // becomes "-10% " and then takes the label in both languages.
            line = line.chopped(rounding.size() - 1) + label(u"arred.", QStringLiteral("invoiceRounding"));
        }
    }
    return lines.join(u'\n');
}

namespace {
// The label key of a printed title, whatever its spelling (with or without accents, "FACTURA"
// or "FATURA", a hyphen or a blank); empty for a title without one.
QString posInvoiceTitleKey(const QString &title)
{
    // Decomposing splits "Ç" into C and a separate mark, which the next line can then remove; as
    // one character it would stay and "DEVOLUÇÃO" would match nothing.
    QString plain = title.normalized(QString::NormalizationForm_D).toUpper();
    plain.removeIf([](QChar c) { return c.category() == QChar::Mark_NonSpacing; });
    // Hyphens turn into blanks before the blanks are collapsed, so "Factura - Recibo" also ends as
    // "FATURA RECIBO".
    plain.replace(QLatin1Char('-'), QLatin1Char(' '));
    plain = plain.simplified().replace(QStringLiteral("FACTURA"), QStringLiteral("FATURA"));
    // The titles here must be written in the reduced form made above: upper case, no accents, no
    // hyphen, FATURA without the C. The whole title has to match, not a part of it.
    static const QHash<QString, QString> keys{
        {QStringLiteral("FATURA SIMPLIFICADA"), QStringLiteral("invoiceSimplifiedTitle")},
        {QStringLiteral("FATURA RECIBO"), QStringLiteral("invoiceReceiptTitle")},
        {QStringLiteral("DEVOLUCAO BALCAO"), QStringLiteral("creditNoteTitle")},
        {QStringLiteral("TALAO DE ENTREGA"), QStringLiteral("deliveryNoteTitle")},
        {QStringLiteral("VISUALIZACAO DE MESA"), QStringLiteral("tablePreviewTitle")},
        {QStringLiteral("GUIA DE TRANSPORTE"), QStringLiteral("transportGuideTitle")},
        {QStringLiteral("GUIA DE ENTRADA"), QStringLiteral("entryGuideTitle")},
    };
    return keys.value(plain);
}
} // namespace

// The title is matched before the language is looked at, so an unknown title comes back unchanged
// even when no second language is chosen.
QString PosInvoiceLabels::documentTitle(const QString &title) const
{
    const QString key = posInvoiceTitleKey(title);
    if (key.isEmpty()) {
        return title;
    }
    // The document's name in its second language, from the label table (the Portuguese rows
    // hold the Portuguese name, which is then not printed twice); none without a language.
    if (!m_language.localeKey()) {
        return QString();
    }
    return invoice(key).value_or(QString());
}

QString PosInvoiceLabels::paymentStatusValue(const QString &status) const
{
    if (m_language == PosDocumentLanguage::none) {
        return status;
    }
    // Case and outer blanks are ignored for the match only; the status is printed as it came.
    const QString key = status.trimmed().toLower();
    int index = -1;
    if (key == QLatin1String("totalmente pago")) {
        index = 0;
    } else if (key == QLatin1String("pagamento parcial")) {
        index = 1;
    } else {
        return status;
    }
    // A language without a pair takes the English one, unlike invoice(), which ends at Portuguese.
    // If English is missing too the list is empty, and the size check below keeps at() from
    // reading past its end.
    const auto &states = posInvoiceLabelTables().paymentStates;
    const QStringList pair = states.value(languageCode(), states.value(QStringLiteral("en")));
    return dual(status, pair.size() == 2 ? std::optional<QString>(pair.at(index)) : std::nullopt);
}

// Looks at the language only; documentTitle() can still return "" when the tables have no text for
// the title.
bool PosInvoiceLabels::hasSecondDocumentTitle() const
{
    return m_language != PosDocumentLanguage::none;
}

// The Portuguese comes from the caller and not from the tables, so a missing key costs the second
// language only.
QString PosInvoiceLabels::label(const char16_t *portuguese, const QString &key) const
{
    return dual(QString::fromUtf16(portuguese), invoice(key));
}

// These getters hold nothing but a Portuguese literal and its key. The key must be spelled as in
// the JSON file, since a wrong one raises no error and just prints Portuguese alone.
QString PosInvoiceLabels::date() const { return label(u"Data", QStringLiteral("invoiceDate")); }
QString PosInvoiceLabels::customerSection() const { return label(u"CLIENTE", QStringLiteral("invoiceCustomer")); }
QString PosInvoiceLabels::itemsSection() const
{
    return label(u"ARTIGOS / SERVIÇOS", QStringLiteral("invoiceItemsServices"));
}
QString PosInvoiceLabels::taxSummarySection() const
{
    return label(u"RESUMO DE IMPOSTOS", QStringLiteral("invoiceTaxSummary"));
}
QString PosInvoiceLabels::price() const { return label(u"Preço", QStringLiteral("invoicePrice")); }
QString PosInvoiceLabels::vat() const { return label(u"IVA", QStringLiteral("invoiceVat")); }
QString PosInvoiceLabels::amount() const { return label(u"Valor", QStringLiteral("invoiceAmount")); }
QString PosInvoiceLabels::rate() const { return label(u"Taxa", QStringLiteral("invoiceRate")); }
QString PosInvoiceLabels::taxable() const { return label(u"Incidência", QStringLiteral("invoiceTaxable")); }
QString PosInvoiceLabels::subtotal() const { return label(u"Subtotal", QStringLiteral("invoiceSubtotal")); }
QString PosInvoiceLabels::taxes() const { return label(u"Impostos", QStringLiteral("invoiceTaxes")); }
QString PosInvoiceLabels::paymentSection() const { return label(u"PAGAMENTO", QStringLiteral("invoicePayment")); }
QString PosInvoiceLabels::paymentMethod() const { return label(u"Forma", QStringLiteral("invoicePaymentMethod")); }
QString PosInvoiceLabels::paidAmount() const { return label(u"Valor pago", QStringLiteral("invoicePaidAmount")); }
QString PosInvoiceLabels::change() const { return label(u"Troco", QStringLiteral("invoiceChange")); }
QString PosInvoiceLabels::paymentStatus() const { return label(u"Estado", QStringLiteral("invoicePaymentStatus")); }
QString PosInvoiceLabels::total() const { return label(u"TOTAL EUR", QStringLiteral("invoiceTotalEur")); }
QString PosInvoiceLabels::grossTotal() const { return label(u"Total bruto", QStringLiteral("invoiceGrossTotal")); }
QString PosInvoiceLabels::discounts() const { return label(u"Descontos", QStringLiteral("invoiceDiscounts")); }
QString PosInvoiceLabels::generalDiscount() const
{
    return label(u"Desconto geral", QStringLiteral("invoiceGeneralDiscount"));
}
QString PosInvoiceLabels::document() const { return label(u"Documento", QStringLiteral("invoiceDocument")); }
QString PosInvoiceLabels::tableCommand() const { return label(u"Mesa/Comanda", QStringLiteral("invoiceTableCommand")); }
QString PosInvoiceLabels::serviceCharge() const { return label(u"Taxa serviço", QStringLiteral("invoiceServiceCharge")); }
QString PosInvoiceLabels::copyMark() const { return label(u"2.ª via", QStringLiteral("invoiceCopy")); }

// Uses the key of total() but leaves the currency out on both sides. Without a second language the
// word is empty and "TOTAL" stands alone.
QString PosInvoiceLabels::thermalTotal() const
{
    QString word = invoice(QStringLiteral("invoiceTotalEur")).value_or(QString()).trimmed();
    // Upper case serves the test only, so the word keeps its own spelling. The 4 characters cut
    // are the blank and EUR: "Somme EUR" gives "TOTAL / Somme", while "Total EUR" gives "Total",
    // which dual() drops as equal.
    if (word.toUpper().endsWith(QLatin1String(" EUR"))) {
        word = word.left(word.size() - 4).trimmed();
    }
    return dual(QStringLiteral("TOTAL"), word);
}
