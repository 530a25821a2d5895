#include "pos/protocol/classic_workspace_failure_text.h"

#include "core/errors/failure_text.h"
#include "pos/protocol/shared_functions.h"

namespace ClassicWorkspaceFailureText {

QString describe(std::exception_ptr error, const PosText &text)
{
    // The point of sale's transport knows when no server answered at all.
    return FailureText::describe(error, text, SharedFunctions::serverUnreachable());
}

} // namespace ClassicWorkspaceFailureText
