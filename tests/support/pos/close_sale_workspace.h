#pragma once

// A sale workspace over the close test back end and the scripted close pages.

#include "close_sale_backend.h"
#include "scripted_close_pages.h"

#include "pos/sale/classic_workspace.h"

#include <QString>

#include <memory>

std::unique_ptr<ClassicWorkspace> makeCloseWorkspace(CloseSaleBackend &sale, const ScriptedClosePages &pages,
                                                     PosTerminal terminal = PosTerminal::mesaZero);
// Started on the counter's ticket; nothing when it did not start within ten seconds.
std::unique_ptr<ClassicWorkspace> startedCloseWorkspace(CloseSaleBackend &sale, const ScriptedClosePages &pages);
// A cash payment of `amount` for a document of `documentType`.
ClassicPaymentRequest cashRequest(const QString &documentType, const QString &amount);
