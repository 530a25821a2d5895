#include "pos/models/pos_partial_close_request.h"

#include "platform/data/ordered_json.h"

#include <cmath>

namespace {

// The text members of the request, in the order they are written.
struct PartialCloseTextMember
{
    const char *name;
    QString PosPartialCloseRequest::*field;
};

constexpr PartialCloseTextMember partialCloseTexts[] = {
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

struct LineTextMember
{
    const char *name;
    QString PosPartialCloseLine::*field;
};

constexpr LineTextMember lineTexts[] = {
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

struct PartTextMember
{
    const char *name;
    QString PosInvoicePaymentPart::*field;
};

constexpr PartTextMember partTexts[] = {
    {"paymentType", &PosInvoicePaymentPart::paymentType},
    {"method", &PosInvoicePaymentPart::method},
    {"amount", &PosInvoicePaymentPart::amount},
};

template<typename Record, typename Member, std::size_t N>
void writeTexts(OrderedJson &out, const Record &record, const Member (&members)[N])
{
    for (const Member &member : members) {
        out[member.name] = Json::toStd(record.*member.field);
    }
}

// False when a member is missing or not a text.
template<typename Record, typename Member, std::size_t N>
bool readTexts(const OrderedJson &in, Record &record, const Member (&members)[N])
{
    for (const Member &member : members) {
        const auto found = in.find(member.name);
        if (found == in.end() || !found->is_string()) {
            return false;
        }
        record.*member.field = Json::toQString(found->template get<std::string>());
    }
    return true;
}

std::optional<double> readNumber(const OrderedJson &in, const char *name)
{
    const auto found = in.find(name);
    if (found == in.end() || !found->is_number()) {
        return std::nullopt;
    }
    const double value = found->get<double>();
    return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

const OrderedJson *readArray(const OrderedJson &in, const char *name)
{
    const auto found = in.find(name);
    return found != in.end() && found->is_array() ? &*found : nullptr;
}

} // namespace

QString PosPartialCloseRequest::toJson() const
{
    OrderedJson out = OrderedJson::object();
    writeTexts(out, *this, partialCloseTexts);
    OrderedJson chosen = OrderedJson::array();
    for (const PosPartialCloseLine &line : lines) {
        OrderedJson item = OrderedJson::object();
        writeTexts(item, line, lineTexts);
        item["quantity"] = line.quantity;
        item["ticketQuantity"] = line.ticketQuantity;
        if (!line.discount.isEmpty()) {
            item["discount"] = Json::toStd(line.discount); // records written before it lack it
        }
        if (!line.chargedPercent.isEmpty()) {
            item["chargedPercent"] = Json::toStd(line.chargedPercent);
        }
        chosen.push_back(std::move(item));
    }
    out["lines"] = std::move(chosen);
    OrderedJson parts = OrderedJson::array();
    for (const PosInvoicePaymentPart &part : paymentParts) {
        OrderedJson item = OrderedJson::object();
        writeTexts(item, part, partTexts);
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
    PosPartialCloseRequest request;
    if (!readTexts(*parsed, request, partialCloseTexts)) {
        return std::nullopt;
    }
    const OrderedJson *chosen = readArray(*parsed, "lines");
    const OrderedJson *parts = readArray(*parsed, "paymentParts");
    if (!chosen || !parts) {
        return std::nullopt;
    }
    for (const OrderedJson &item : *chosen) {
        PosPartialCloseLine line;
        const std::optional<double> quantity = item.is_object() ? readNumber(item, "quantity") : std::nullopt;
        const std::optional<double> ticketQuantity = item.is_object() ? readNumber(item, "ticketQuantity") : std::nullopt;
        if (!quantity || !ticketQuantity || !readTexts(item, line, lineTexts)) {
            return std::nullopt;
        }
        line.quantity = *quantity;
        line.ticketQuantity = *ticketQuantity;
        if (const auto discount = item.find("discount"); discount != item.end() && discount->is_string()) {
            line.discount = Json::toQString(discount->get<std::string>());
        }
        if (const auto charged = item.find("chargedPercent"); charged != item.end() && charged->is_string()) {
            line.chargedPercent = Json::toQString(charged->get<std::string>());
        }
        request.lines.append(line);
    }
    for (const OrderedJson &item : *parts) {
        PosInvoicePaymentPart part;
        if (!item.is_object() || !readTexts(item, part, partTexts)) {
            return std::nullopt;
        }
        request.paymentParts.append(part);
    }
    return request;
}
