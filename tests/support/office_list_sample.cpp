/*
 * Answers office list requests from the sample rows, converting their name and value pairs to Row
 * objects for tests that compare against them.
 */
#include "office_list_sample.h"

#include "office_backend_fixture.h"
#include "handlers/office_list_rows.h"

namespace OfficeListSample {

namespace {
Rows toRows(const QList<Fields> &list)
{
    Rows out;
    out.reserve(list.size());
    for (const Fields &fields : list) {
        Row row;
        for (const auto &[name, value] : fields) {
            row.insert(name, value);
        }
        out.append(row);
    }
    return out;
}
} // namespace

Rows page(const Rows &all, int page, int limit)
{
    // Page 1 with a limit of 50 takes rows 50 to 99, and a negative page reads as page 0. Past the
    // end there is no row to carry Total. The insert changes the copy, not `all`.
    Rows out = all.mid(qMax(0, page) * limit, limit);
    if (!out.isEmpty()) {
        out.first().insert(QStringLiteral("Total"), QString::number(all.size()));
    }
    return out;
}

const Rows &documents()
{
    static const Rows rows = toRows(OfficeListRows::documents());
    return rows;
}

Rows homeRows(const QString &company)
{
    return toRows(OfficeListRows::homeRows(company));
}

void install(FakeBackend &backend, QHash<QString, QString> companyBySession)
{
    // The sample back end's own lists, for sessions the test made up.
    for (const QString &action : OfficeListRows::listActions()) {
        // The handlers outlive this call, so they hold their own copies of the action and the
        // session map. A session not in the map gets an empty company.
        backend.on(QStringLiteral("JQ"), action, [action, companyBySession](const FakeBackend::Request &request) {
            return SoapReply::jqRows(OfficeListRows::listRows(action, request, companyBySession.value(request.session)));
        });
    }
}

} // namespace OfficeListSample
