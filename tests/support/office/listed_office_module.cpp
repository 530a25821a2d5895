/*
 * Registers the office modules before making the one at `index`, whose context points into this
 * object.
 */
#include "listed_office_module.h"

#include "office_registration.h"

ListedOfficeModule::ListedOfficeModule(int index)
{
    registerOfficeModules();
    OfficeModuleContext context;
    context.index = index;
    context.state = &state;
    module = makeOfficeModule(std::move(context));
}
