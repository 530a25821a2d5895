#pragma once

#include "platform/app_export.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <optional>
#include <utility>

// The input rules every editor checks at its field before anything is sent. Each check gives
// the value in the form the back end reads, or why it is refused: a key of the interface texts
// and its values, which the screen words in its language (FieldRuleText) and the back end in
// its own. Usage:
//   FieldRules::NumberRule rule;            // 0 or more, any decimals
//   rule.maximum = QStringLiteral("100");
//   const FieldRules::Checked price = FieldRules::number(m_price->text(), rule);
//   if (!price.ok()) { FieldSentence::show(m_price, FieldRuleText::office(price)); return; }
//   fields[u"Preco"_s] = price.value;      // "12.5": point, no grouping
namespace FieldRules {

// Placeholder values of a refusal's text, by name, in order.
using Values = QList<std::pair<QString, QVariant>>;

struct APP_EXPORT Checked
{
    QString value;   // for the back end; empty when the field was left empty
    QString refusal; // the text key of why the text is refused; empty when it is accepted
    Values values;   // the refusal's placeholders
    bool ok() const { return refusal.isEmpty(); }
};

// Bounds are decimal texts with a point ("0", "-5", "99.99"); no bound when empty.
struct APP_EXPORT NumberRule
{
    QString minimum = QStringLiteral("0"); // amounts, prices and quantities are not negative unless said
    QString maximum;
    int decimals = -1; // most decimals allowed; -1 for any
    bool required = false;
    // Decimals counted as typed: "12,500" has three where two are allowed (it may mean twelve
    // thousand). A program's own wire form ("10.000000") sets this false: its zeros say nothing.
    bool decimalsAsTyped = true;
};

// A number as the user types it: decimal comma or point, blanks (also no-break) between
// groups, a sign in front; when both marks appear the later one is the decimal mark and the
// groups before it have three digits. No exponents, no letters.
APP_EXPORT Checked number(const QString &text, const NumberRule &rule = NumberRule());
// Whole numbers from `minimum` to `maximum` (either may be empty).
APP_EXPORT Checked wholeNumber(const QString &text, const QString &minimum = QStringLiteral("0"),
                               const QString &maximum = QString(), bool required = false);
// A percentage from 0 to 100, at most `decimals` decimals.
APP_EXPORT Checked percentage(const QString &text, int decimals = 2, bool required = false);
// An amount as the stores keep it: 0 to 9 999 999 999,99, at most two decimals.
APP_EXPORT NumberRule amountRule();
APP_EXPORT Checked amount(const QString &text, bool required = false);
// A quantity above zero, at most 9 999 999 with four decimals.
APP_EXPORT Checked quantity(const QString &text, bool required = false);
// The number as a request carries it: its decimal comma a point ("12,50" -> "12.50", decimals
// kept as typed), a grouped one in its plain form ("1.234,50" -> "1234.5"); `text` with its
// commas made points when it is not a number.
APP_EXPORT QString wireNumber(const QString &text);
// The number in the user's form: "1234,5" (decimal comma, no grouping); `text` unchanged when
// it is not a number.
APP_EXPORT QString localNumber(const QString &text);

// Dates typed "dd/mm/aaaa", "dd-mm-aaaa", "dd.mm.aaaa" or "aaaa-mm-dd"; a date that does not
// exist (31/02, month 13) is refused. The value is "aaaa-mm-dd".
APP_EXPORT std::optional<QDate> parseDate(const QString &text);
APP_EXPORT Checked date(const QString &text, bool required = false);
// A date as the service desk sends it: "aaaa-mm-dd", a time of day after it allowed
// ("2026-12-24 10:15", "2026-12-24T10:15:00") and nothing else; the day must exist. The value
// is the text as given, trimmed.
APP_EXPORT Checked isoDate(const QString &text, bool required = false);
// The end's check: refused when it falls before `start` (either may be empty).
APP_EXPORT Checked dateNotBefore(const QString &end, const QString &start, bool required = false);

// A tax id for `country` (ISO 3166 code, "PT" when empty). Portugal: nine digits with a
// valid check digit; other European countries: the form of their VAT number; elsewhere
// letters, digits and separators. A leading country prefix ("PT", "ES") is accepted and
// dropped. Empty is accepted unless required.
APP_EXPORT Checked taxId(const QString &text, const QString &country = QString(), bool required = false);
APP_EXPORT bool portugueseTaxIdValid(const QString &digits);

// Coordinates in degrees: latitude -90..90, longitude -180..180.
APP_EXPORT Checked latitude(const QString &text, bool required = false);
APP_EXPORT Checked longitude(const QString &text, bool required = false);

// A link as a card keeps it: http or https with a host; an address without a scheme
// ("loja.pt/peca") reads as https. Anything else ("javascript:", "file:") is none.
APP_EXPORT std::optional<QUrl> webAddress(const QString &text);
// The same check with its sentence; the value is the text as typed, trimmed.
APP_EXPORT Checked link(const QString &text, bool required = false);

// An e-mail address of the plain form name@domain.tld, at most 254 characters.
APP_EXPORT Checked email(const QString &text, bool required = false);

// The most characters the text field `field` (its back-end name: "Nome", "Descricao_3") keeps:
// its own limit where it has one, else what a line of the printed documents holds.
APP_EXPORT int textLimit(const QString &field);
// The most characters a text of an appointment keeps, by its back-end name: "Nome",
// "Telefone", "Telemovel" and "Atendente" 50, "eMail" 100, "Cartao_Cliente", "Chave" and
// "Posicao" 25, "Observacoes" 2000; any other as textLimit.
APP_EXPORT int appointmentTextLimit(const QString &field);
// `value` when it has at most `limit` characters (counted trimmed); the value is the text as given.
APP_EXPORT Checked text(const QString &value, int limit, bool required = false);

// A value of a field by its type, as the card's fields name them: "money", "number" and
// "numeric" are amounts, "percent" a percentage, "progress" a whole 0 to 100, "date" an
// isoDate, "textarea" a text of up to 2000 characters; any other type a text of up to 250.
// "color" a cardColour; "lov" a text of up to 250, its values checked against the field's own
// list by choice().
APP_EXPORT Checked typedValue(const QString &type, const QString &text, bool required = false);

// One of `allowed`, as listed (a value chosen from a list, never typed); empty is accepted
// unless required.
APP_EXPORT Checked choice(const QString &text, const QStringList &allowed, bool required = false);
// The colours a card's colour field offers, by name ("White", "Navy", ...).
APP_EXPORT const QStringList &cardColourNames();
// A card's colour: one of cardColourNames() in any case, or "#RRGGBB".
APP_EXPORT Checked cardColour(const QString &text, bool required = false);

// An unlock pattern as the order sheet draws it: the dots of a 3 × 3 square, numbered 1 to 9,
// each at most once, joined by "-" ("1-5-9"); empty is accepted unless required.
APP_EXPORT Checked unlockPattern(const QString &text, bool required = false);

// The most characters the order sheet keeps in its field `field` (its back-end name): the
// equipment's texts as the repair form bounds them, so a repair saved here opens there.
APP_EXPORT int orderSheetTextLimit(const QString &field);
// The most characters a card keeps in the text `field` of its tabs, by its back-end name:
// a note's "Message", a link's "URL" and "Observacao" 2000, a file's "Nome_Ficheiro" and
// "Descricao" 250.
APP_EXPORT int cardTextLimit(const QString &field);

// Compares two plain decimal texts ("-1.50", "2"): <0, 0, >0.
APP_EXPORT int compareDecimal(const QString &a, const QString &b);

} // namespace FieldRules
