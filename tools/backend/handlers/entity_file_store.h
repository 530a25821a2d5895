#pragma once

// Where the customer editor's uploaded files are served: an https address on this back end
// named by a random id, never by the sent file name, with a short-lived token of the session
// that asked for it (a print token): only a live session of the record's company is served.

#include <QString>

class HandlerContext;

namespace EntityFileStore {

// The address of the stored file `token` on the host the request came in on, for the
// request's session; empty for none.
QString address(const HandlerContext &context, const QString &token);

} // namespace EntityFileStore
