/*
 * Turns a whole close into JSON text and back, keeping two things side by side: the elements
 * exactly as sent, for sending again, and the fields and lines its document is built from. Shared
 * tables name the text members for both directions; the three optional amounts have their own pair
 * of helpers that keep "absent" distinct from zero. One unreadable piece makes fromJson give
 * nothing, so a close is never resent from half a record.
 */
#include "pos/models/pos_whole_close_request.h"

#include "platform/data/json_text_members.h"

#include <cmath>

namespace {

// The request's own texts. Elements, payment parts, amounts and lines have other shapes and are
// written and read separately in toJson and fromJson.
constexpr Json::TextMember<PosWholeCloseRequest> wholeCloseTexts[] = {
    {"table", &PosWholeCloseRequest::table},
    {"ticket", &PosWholeCloseRequest::ticket},
    {"documentType", &PosWholeCloseRequest::documentType},
    {"taxId", &PosWholeCloseRequest::taxId},
    {"amount", &PosWholeCloseRequest::amount},
    {"paymentType", &PosWholeCloseRequest::paymentType},
};

// Quantities and amounts of a line stay texts, so "1,50" comes back as "1,50" with no conversion
// to a number and no rounding. A LinhaPos member not listed here does not survive the round trip.
constexpr Json::TextMember<LinhaPos> wholeCloseLineTexts[] = {
    {"numeroLinha", &LinhaPos::numeroLinha},
    {"numeroLinhaDocumento", &LinhaPos::numeroLinhaDocumento},
    {"referencia", &LinhaPos::referencia},
    {"descricao", &LinhaPos::descricao},
    {"quantidade", &LinhaPos::quantidade},
    {"valor", &LinhaPos::valor},
    {"valorLinhaTotal", &LinhaPos::valorLinhaTotal},
    {"percentagemImposto", &LinhaPos::percentagemImposto},
    {"flavours", &LinhaPos::flavours},
    {"lei", &LinhaPos::lei},
    {"desconto", &LinhaPos::desconto},
    {"descontoCobrado", &LinhaPos::descontoCobrado},
    {"descontoLinha", &LinhaPos::descontoLinha},
    {"descontoGeral", &LinhaPos::descontoGeral},
};

constexpr Json::TextMember<PosInvoicePaymentPart> wholeClosePartTexts[] = {
    {"paymentType", &PosInvoicePaymentPart::paymentType},
    {"method", &PosInvoicePaymentPart::method},
    {"amount", &PosInvoicePaymentPart::amount},
};

// An absent amount is written as null and not left out: readAmount takes null as "no amount" but a
// missing member as a broken record. A real 0 is written as 0 and stays distinct from both.
void writeAmount(OrderedJson &out, const char *name, const std::optional<double> &value)
{
    out[name] = value ? OrderedJson(*value) : OrderedJson(nullptr);
}

// False when the member is missing or neither a finite number nor null.
bool readAmount(const OrderedJson &in, const char *name, std::optional<double> &value)
{
    const auto found = in.find(name);
    if (found == in.end()) {
        return false;
    }
    // Null is a successful read of "no amount", so the value is cleared and true returned.
    if (found->is_null()) {
        value.reset();
        return true;
    }
    // The type is tested first, so get<double> runs on numbers only. A text such as "12.30" is
    // refused, not converted.
    if (!found->is_number() || !std::isfinite(found->get<double>())) {
        return false;
    }
    value = found->get<double>();
    return true;
}

} // namespace

QString PosWholeCloseRequest::toJson() const
{
    OrderedJson out = OrderedJson::object();
    OrderedJson sent = OrderedJson::array();
    // Each element becomes a two-item array, such as ["Action", "X"], and not a member of an
    // object: the array keeps the order sent and allows a name to occur twice.
    for (const auto &[name, value] : elements) {
        sent.push_back(OrderedJson::array({Json::toStd(name), Json::toStd(value)}));
    }
    out["elements"] = std::move(sent);
    Json::writeTexts(out, *this, wholeCloseTexts);
    OrderedJson parts = OrderedJson::array();
    for (const PosInvoicePaymentPart &part : paymentParts) {
        OrderedJson item = OrderedJson::object();
        Json::writeTexts(item, part, wholeClosePartTexts);
        parts.push_back(std::move(item));
    }
    out["paymentParts"] = std::move(parts);
    writeAmount(out, "net", net);
    writeAmount(out, "tax", tax);
    writeAmount(out, "total", total);
    // Lines are written in list order, and fromJson appends them in that order, which the list
    // comparison in operator== depends on.
    OrderedJson shown = OrderedJson::array();
    for (const LinhaPos &line : lines) {
        OrderedJson item = OrderedJson::object();
        Json::writeTexts(item, line, wholeCloseLineTexts);
        shown.push_back(std::move(item));
    }
    out["lines"] = std::move(shown);
    return Json::dump(out);
}

std::optional<PosWholeCloseRequest> PosWholeCloseRequest::fromJson(const QString &text)
{
    const std::optional<OrderedJson> parsed = Json::parse(text);
    if (!parsed || !parsed->is_object()) {
        return std::nullopt;
    }
    PosWholeCloseRequest request;
    const OrderedJson *sent = Json::arrayMember(*parsed, "elements");
    const OrderedJson *parts = Json::arrayMember(*parsed, "paymentParts");
    const OrderedJson *shown = Json::arrayMember(*parsed, "lines");
    // The three arrays are tested first, so the loops below can dereference them. The reads in
    // this chain fill the request as they go, and the first failure drops it whole.
    if (!sent || !parts || !shown || !Json::readTexts(*parsed, request, wholeCloseTexts)
        || !readAmount(*parsed, "net", request.net) || !readAmount(*parsed, "tax", request.tax)
        || !readAmount(*parsed, "total", request.total)) {
        return std::nullopt;
    }
    for (const OrderedJson &pair : *sent) {
        // The size is tested before at(0) and at(1), and both must be strings: ["Action"] or
        // ["Action", 1] refuses the whole record. Skipping such a pair would resend a different
        // close from the one first sent.
        if (!pair.is_array() || pair.size() != 2 || !pair.at(0).is_string() || !pair.at(1).is_string()) {
            return std::nullopt;
        }
        request.elements.append({Json::toQString(pair.at(0).get<std::string>()),
                                 Json::toQString(pair.at(1).get<std::string>())});
    }
    for (const OrderedJson &item : *parts) {
        PosInvoicePaymentPart part;
        if (!Json::readTexts(item, part, wholeClosePartTexts)) {
            return std::nullopt;
        }
        request.paymentParts.append(part);
    }
    // An empty list is accepted here, as it is for the elements and payment parts; a line that
    // does not read is not skipped but ends the reading.
    for (const OrderedJson &item : *shown) {
        LinhaPos line;
        if (!Json::readTexts(item, line, wholeCloseLineTexts)) {
            return std::nullopt;
        }
        request.lines.append(line);
    }
    return request;
}
