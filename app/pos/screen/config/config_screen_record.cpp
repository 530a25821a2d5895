#include "pos/screen/config/config_screen.h"

// PENDING: reading and writing the settings record (AppConfig / ConfigService). Until
// they are available the page starts from its initial values and cannot save.
QCoro::Task<void> ConfigScreen::loadRecord()
{
    co_return;
}

QCoro::Task<ConfigScreen::SaveOutcome> ConfigScreen::storeRecord()
{
    showSnack(serverErrorText());
    co_return SaveOutcome::notSaved;
}
