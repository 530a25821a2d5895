#pragma once

// Reading the sample back end's SOAP as tests do: a request parsed as the server parses it,
// and the rows of a reply.

#include "soap_reply.h"
#include "soap_request.h"

#include <QByteArray>
#include <QList>
#include <QString>

// `body` as the back end receives it in a POST.
SoapRequest parsedRequest(const QByteArray &body);

// Every element named `rowName` below `node`, depth first, appended to `out`.
void collectRows(const SoapNode &node, const QString &rowName, QList<SoapNode> &out);

// The rows of a reply under `rowName`.
QList<SoapNode> replyRows(const SoapReply &reply, const QString &rowName = QStringLiteral("Empresa"));
