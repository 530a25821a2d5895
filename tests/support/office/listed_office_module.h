#pragma once

// A module of the office workspace as the application registers it, without a workspace:
// over a state of its own, for the tests of its list's columns and cells.

#include "office/shell/office_module.h"
#include "office/shell/workspace_screen_state.h"

#include <memory>

struct ListedOfficeModule
{
    explicit ListedOfficeModule(int index);
    ListedOfficeModule(const ListedOfficeModule &) = delete;
    ListedOfficeModule &operator=(const ListedOfficeModule &) = delete;

    const OfficeModule &operator*() const { return *module; }
    const OfficeModule *operator->() const { return module.get(); }

    WorkspaceScreenState state{false};
    std::unique_ptr<OfficeModule> module;
};
