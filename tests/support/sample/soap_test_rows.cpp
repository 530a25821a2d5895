/*
 * Parses request and reply bodies with the server's own parser and gathers the rows by walking
 * down from the job element.
 */
#include "soap_test_rows.h"

SoapRequest parsedRequest(const QByteArray &body)
{
    SoapRequest request;
    request.method = "POST";
    request.body = body;
    request.parseBody();
    return request;
}

void collectRows(const SoapNode &node, const QString &rowName, QList<SoapNode> &out)
{
    for (const SoapNode &child : node.children) {
        if (child.name == rowName) {
            // A matching element is taken whole and not searched further, so a row nested in
            // another of the same name is not listed separately.
            out.append(child);
        } else {
            collectRows(child, rowName, out);
        }
    }
}

QList<SoapNode> replyRows(const SoapReply &reply, const QString &rowName)
{
    QList<SoapNode> out;
    collectRows(parsedRequest(reply.body).job, rowName, out);
    return out;
}
