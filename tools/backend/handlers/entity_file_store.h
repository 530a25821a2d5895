#pragma once

// Where the customer editor's uploaded files are served: an https address on this back end
// named by a random id, never by the sent file name.

#include <QString>

class HandlerContext;

namespace EntityFileStore {

// The address of the stored file `token` on the host the request came in on; empty for none.
QString address(const HandlerContext &context, const QString &token);

} // namespace EntityFileStore
