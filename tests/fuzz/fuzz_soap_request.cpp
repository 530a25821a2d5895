// The sample back end reading a request's SOAP body: the operation, its session, the job's
// ComId, Action, Version and fields, from whatever a client sent.
#include "fuzz_input.h"

#include "platform/data/xml_limits.h"
#include "soap_request.h"

namespace {
qsizetype soapTextSize(const SoapNode &node, int depth, int &deepest)
{
    deepest = std::max(deepest, depth);
    qsizetype size = node.text.size();
    for (const SoapNode &child : node.children) {
        size += soapTextSize(child, depth + 1, deepest);
    }
    return size;
}

bool soapTrimmed(const QString &text)
{
    return text == text.trimmed();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SoapRequest request;
    request.body = QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
    request.parseBody();
    FuzzInput::require(soapTrimmed(request.action) && soapTrimmed(request.session) && soapTrimmed(request.comId)
                           && soapTrimmed(request.version),
                       "the Action, session, ComId and Version are read without their spaces");
    FuzzInput::require(request.action.size() <= request.body.size(), "the Action comes from the body");
    int deepest = 0;
    // Each element keeps only its own text: a request costs its size, however deep.
    FuzzInput::require(soapTextSize(request.job, 1, deepest) <= request.body.size(),
                       "the job holds no more text than sent");
    if (request.wellFormed) {
        FuzzInput::require(!request.operation.isEmpty(), "a well-formed request names its operation");
        FuzzInput::require(deepest <= XmlLimits::maxDepth, "the job's depth stays bounded");
    } else {
        FuzzInput::require(request.job.name.isEmpty() && request.job.children.isEmpty(),
                           "a request that does not read carries no job");
    }
    // The same bytes read the same way again.
    SoapRequest again;
    again.body = request.body;
    again.parseBody();
    FuzzInput::require(again.wellFormed == request.wellFormed && again.operation == request.operation
                           && again.action == request.action && again.comId == request.comId,
                       "a request reads the same twice");
    return 0;
}
