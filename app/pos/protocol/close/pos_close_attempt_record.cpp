/*
 * Converts a pending close between its stored JSON text and its fields. Reading tolerates missing
 * or mistyped members but not text that isn't a JSON object, and writing leaves out an empty
 * request and an absent response, so both come back the same way.
 */
#include "pos/protocol/close/pos_close_attempt_record.h"

#include "platform/data/ordered_json.h"

namespace {

QString textMember(const OrderedJson &record, const char *name)
{
    const auto field = record.find(name);
    return field != record.end() && field->is_string() ? Json::toQString(field->get<std::string>()) : QString();
}

} // namespace

PosCloseAttemptRecord PosCloseAttemptRecord::read(const QString &text)
{
    const OrderedJson record = OrderedJson::parse(Json::toStd(text));
    // An array or a number parses without error, so it has to be rejected here; otherwise it would
    // read as a record with every member absent.
    if (!record.is_object()) {
        (void)record.at("fingerprint"); // throws the reader's type error
    }
    PosCloseAttemptRecord out;
    out.fingerprint = textMember(record, "fingerprint");
    out.comId = textMember(record, "comId");
    const auto request = record.find("request");
    if (request != record.end() && request->is_object()) {
        out.request = Json::toQString(request->dump());
    }
    const auto response = record.find("response");
    // An empty string still counts as a response; only a missing or non-string member leaves it
    // unset.
    if (response != record.end() && response->is_string()) {
        out.response = Json::toQString(response->get<std::string>());
    }
    return out;
}

QString PosCloseAttemptRecord::text() const
{
    OrderedJson record = OrderedJson::object();
    record["fingerprint"] = Json::toStd(fingerprint);
    record["comId"] = Json::toStd(comId);
    if (!request.isEmpty()) {
        // Embedded as an object, not a quoted string, because read() ignores a request of any
        // other type.
        record["request"] = OrderedJson::parse(Json::toStd(request));
    }
    if (response) {
        record["response"] = Json::toStd(*response);
    }
    return Json::dump(record);
}
