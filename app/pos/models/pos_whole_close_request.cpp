#include "pos/models/pos_whole_close_request.h"

#include "platform/data/ordered_json.h"

#include <cmath>

namespace {

struct WholeCloseTextMember
{
    const char *name;
    QString PosWholeCloseRequest::*field;
};

constexpr WholeCloseTextMember wholeCloseTexts[] = {
    {"table", &PosWholeCloseRequest::table},
    {"ticket", &PosWholeCloseRequest::ticket},
    {"documentType", &PosWholeCloseRequest::documentType},
    {"taxId", &PosWholeCloseRequest::taxId},
    {"amount", &PosWholeCloseRequest::amount},
    {"paymentType", &PosWholeCloseRequest::paymentType},
};

struct WholeCloseLineMember
{
    const char *name;
    QString LinhaPos::*field;
};

constexpr WholeCloseLineMember wholeCloseLineTexts[] = {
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

struct WholeClosePartMember
{
    const char *name;
    QString PosInvoicePaymentPart::*field;
};

constexpr WholeClosePartMember wholeClosePartTexts[] = {
    {"paymentType", &PosInvoicePaymentPart::paymentType},
    {"method", &PosInvoicePaymentPart::method},
    {"amount", &PosInvoicePaymentPart::amount},
};

template<typename Record, typename Member, std::size_t N>
void writeWholeCloseTexts(OrderedJson &out, const Record &record, const Member (&members)[N])
{
    for (const Member &member : members) {
        out[member.name] = Json::toStd(record.*member.field);
    }
}

template<typename Record, typename Member, std::size_t N>
bool readWholeCloseTexts(const OrderedJson &in, Record &record, const Member (&members)[N])
{
    if (!in.is_object()) {
        return false;
    }
    for (const Member &member : members) {
        const auto found = in.find(member.name);
        if (found == in.end() || !found->is_string()) {
            return false;
        }
        record.*member.field = Json::toQString(found->template get<std::string>());
    }
    return true;
}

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
    if (found->is_null()) {
        value.reset();
        return true;
    }
    if (!found->is_number() || !std::isfinite(found->get<double>())) {
        return false;
    }
    value = found->get<double>();
    return true;
}

const OrderedJson *wholeCloseArray(const OrderedJson &in, const char *name)
{
    const auto found = in.find(name);
    return found != in.end() && found->is_array() ? &*found : nullptr;
}

} // namespace

QString PosWholeCloseRequest::toJson() const
{
    OrderedJson out = OrderedJson::object();
    OrderedJson sent = OrderedJson::array();
    for (const auto &[name, value] : elements) {
        sent.push_back(OrderedJson::array({Json::toStd(name), Json::toStd(value)}));
    }
    out["elements"] = std::move(sent);
    writeWholeCloseTexts(out, *this, wholeCloseTexts);
    OrderedJson parts = OrderedJson::array();
    for (const PosInvoicePaymentPart &part : paymentParts) {
        OrderedJson item = OrderedJson::object();
        writeWholeCloseTexts(item, part, wholeClosePartTexts);
        parts.push_back(std::move(item));
    }
    out["paymentParts"] = std::move(parts);
    writeAmount(out, "net", net);
    writeAmount(out, "tax", tax);
    writeAmount(out, "total", total);
    OrderedJson shown = OrderedJson::array();
    for (const LinhaPos &line : lines) {
        OrderedJson item = OrderedJson::object();
        writeWholeCloseTexts(item, line, wholeCloseLineTexts);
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
    const OrderedJson *sent = wholeCloseArray(*parsed, "elements");
    const OrderedJson *parts = wholeCloseArray(*parsed, "paymentParts");
    const OrderedJson *shown = wholeCloseArray(*parsed, "lines");
    if (!sent || !parts || !shown || !readWholeCloseTexts(*parsed, request, wholeCloseTexts)
        || !readAmount(*parsed, "net", request.net) || !readAmount(*parsed, "tax", request.tax)
        || !readAmount(*parsed, "total", request.total)) {
        return std::nullopt;
    }
    for (const OrderedJson &pair : *sent) {
        if (!pair.is_array() || pair.size() != 2 || !pair.at(0).is_string() || !pair.at(1).is_string()) {
            return std::nullopt;
        }
        request.elements.append({Json::toQString(pair.at(0).get<std::string>()),
                                 Json::toQString(pair.at(1).get<std::string>())});
    }
    for (const OrderedJson &item : *parts) {
        PosInvoicePaymentPart part;
        if (!readWholeCloseTexts(item, part, wholeClosePartTexts)) {
            return std::nullopt;
        }
        request.paymentParts.append(part);
    }
    for (const OrderedJson &item : *shown) {
        LinhaPos line;
        if (!readWholeCloseTexts(item, line, wholeCloseLineTexts)) {
            return std::nullopt;
        }
        request.lines.append(line);
    }
    return request;
}
