#pragma once

// The office home page of the sample back end: its indicators and monthly charts, worked out
// from the signed-in company's stored documents, customers, repairs and article costs, so what
// a user creates or closes shows there at the next read.

#include "soap_reply.h"

#include <QList>

class HandlerContext;

namespace HomeFigures {

// The rows `Home.Read` answers: eight indicators, then three charts of twelve monthly bars,
// the oldest month first and the current one last.
QList<Fields> rows(const HandlerContext &context);

} // namespace HomeFigures
