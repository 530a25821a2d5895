/*
 * Turns a partial close into JSON text and back, so that a kept close can be rebuilt with equal
 * members. The text members go through tables shared by toJson and fromJson, while quantities, the
 * two optional percentages and the nested arrays are handled by hand. Reading is all or nothing:
 * one bad line or payment part makes fromJson give nothing rather than a shortened close.
 */
#include "pos/models/pos_partial_close_request.h"

#include "platform/data/json_text_members.h"

#include <cmath>

namespace {

// The text members of the request, in the order they are written.
constexpr Json::TextMember<PosPartialCloseRequest> partialCloseTexts[] = {
    {"amount", &PosPartialCloseRequest::amount},
    {"taxId", &PosPartialCloseRequest::taxId},
    {"documentType", &PosPartialCloseRequest::documentType},
    {"email", &PosPartialCloseRequest::email},
    {"table", &PosPartialCloseRequest::table},
    {"name", &PosPartialCloseRequest::name},
    {"sourceNumber", &PosPartialCloseRequest::sourceNumber},
    {"sourceDocumentType", &PosPartialCloseRequest::sourceDocumentType},
    {"paymentType", &PosPartialCloseRequest::paymentType},
    {"reason", &PosPartialCloseRequest::reason},
    {"sourceSeries", &PosPartialCloseRequest::sourceSeries},
    {"series", &PosPartialCloseRequest::series},
    {"ticket", &PosPartialCloseRequest::ticket},
};

// The line's plain texts. The two quantities are left out because they are numbers, and discount
// and chargedPercent because they may be absent from a record; a member added to
// PosPartialCloseLine needs a place here or in both loops, or it is lost on the way through JSON.
constexpr Json::TextMember<PosPartialCloseLine> lineTexts[] = {
    {"lineNumber", &PosPartialCloseLine::lineNumber},
    {"documentLineNumber", &PosPartialCloseLine::documentLineNumber},
    {"reference", &PosPartialCloseLine::reference},
    {"description", &PosPartialCloseLine::description},
    {"unitValue", &PosPartialCloseLine::unitValue},
    {"lineTotal", &PosPartialCloseLine::lineTotal},
    {"vatRate", &PosPartialCloseLine::vatRate},
    {"details", &PosPartialCloseLine::details},
    {"law", &PosPartialCloseLine::law},
};

// One table serves both directions, so a part cannot be written under one name and looked up under
// another.
constexpr Json::TextMember<PosInvoicePaymentPart> partTexts[] = {
    {"paymentType", &PosInvoicePaymentPart::paymentType},
    {"method", &PosInvoicePaymentPart::method},
    {"amount", &PosInvoicePaymentPart::amount},
};

// Accepts a finite JSON number and nothing else: 2 and 0.5 are read, while the string "2", null or
// a missing member gives absent. Absent is kept apart from 0, so the caller can refuse the record
// instead of closing a quantity of 0.
std::optional<double> readNumber(const OrderedJson &in, const char *name)
{
    const auto found = in.find(name);
    if (found == in.end() || !found->is_number()) {
        return std::nullopt;
    }
    const double value = found->get<double>();
    return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

} // namespace

QString PosPartialCloseRequest::toJson() const
{
    OrderedJson out = OrderedJson::object();
    Json::writeTexts(out, *this, partialCloseTexts);
    OrderedJson chosen = OrderedJson::array();
    for (const PosPartialCloseLine &line : lines) {
        OrderedJson item = OrderedJson::object();
        Json::writeTexts(item, line, lineTexts);
        // Quantities are written as numbers, not through formatQuantity, so a chosen 0.3334 is not
        // cut to three decimals before chosenCents uses it again.
        item["quantity"] = line.quantity;
        item["ticketQuantity"] = line.ticketQuantity;
        if (!line.discount.isEmpty()) {
            item["discount"] = Json::toStd(line.discount); // records written before it lack it
        }
        // Left out when empty, like the discount: fromJson then leaves the member at its empty
        // default, and the line still compares equal to the one written.
        if (!line.chargedPercent.isEmpty()) {
            item["chargedPercent"] = Json::toStd(line.chargedPercent);
        }
        chosen.push_back(std::move(item));
    }
    // Written even when there are no lines, as "lines": []. The same holds for paymentParts, since
    // fromJson refuses a record in which either array is not found.
    out["lines"] = std::move(chosen);
    OrderedJson parts = OrderedJson::array();
    for (const PosInvoicePaymentPart &part : paymentParts) {
        OrderedJson item = OrderedJson::object();
        Json::writeTexts(item, part, partTexts);
        parts.push_back(std::move(item));
    }
    out["paymentParts"] = std::move(parts);
    return Json::dump(out);
}

std::optional<PosPartialCloseRequest> PosPartialCloseRequest::fromJson(const QString &text)
{
    const std::optional<OrderedJson> parsed = Json::parse(text);
    if (!parsed || !parsed->is_object()) {
        return std::nullopt;
    }
    // Filled step by step, but handed out only at the end; an early return drops whatever was read
    // so far.
    PosPartialCloseRequest request;
    if (!Json::readTexts(*parsed, request, partialCloseTexts)) {
        return std::nullopt;
    }
    const OrderedJson *chosen = Json::arrayMember(*parsed, "lines");
    const OrderedJson *parts = Json::arrayMember(*parsed, "paymentParts");
    // Both pointers are checked before the loops dereference them. An empty array passes and gives
    // an empty list.
    if (!chosen || !parts) {
        return std::nullopt;
    }
    for (const OrderedJson &item : *chosen) {
        PosPartialCloseLine line;
        // An item that is no object yields no quantity, so the test below stops before readTexts
        // is tried on it.
        const std::optional<double> quantity = item.is_object() ? readNumber(item, "quantity") : std::nullopt;
        const std::optional<double> ticketQuantity = item.is_object() ? readNumber(item, "ticketQuantity") : std::nullopt;
        if (!quantity || !ticketQuantity || !Json::readTexts(item, line, lineTexts)) {
            return std::nullopt;
        }
        line.quantity = *quantity;
        line.ticketQuantity = *ticketQuantity;
        // A missing discount, or one that is not a string, leaves the field empty and does not
        // refuse the line. Quantities are stricter because the charge is computed from them.
        if (const auto discount = item.find("discount"); discount != item.end() && discount->is_string()) {
            line.discount = Json::toQString(discount->get<std::string>());
        }
        // When this stays empty, chosenCents falls back to the discount read above.
        if (const auto charged = item.find("chargedPercent"); charged != item.end() && charged->is_string()) {
            line.chargedPercent = Json::toQString(charged->get<std::string>());
        }
        request.lines.append(line);
    }
    for (const OrderedJson &item : *parts) {
        PosInvoicePaymentPart part;
        if (!item.is_object() || !Json::readTexts(item, part, partTexts)) {
            return std::nullopt;
        }
        request.paymentParts.append(part);
    }
    return request;
}
