#pragma once

#include "platform/app_export.h"

class DocumentFormDialogState;
class DocumentFormInputs;
class DocumentLineActions;
class DocumentMainView;

// Puts the line creator and the lines table into their places on the "DOCUMENTOS" view and
// sends their buttons to `actions`.
APP_EXPORT void installDocumentLines(DocumentMainView *view, DocumentFormDialogState *state, DocumentFormInputs *inputs,
                                     DocumentLineActions *actions);
