#include "controls/open_print_uri.h"

#include "platform/errors/state_error.h"
#include "platform/plugins/plugin_registry.h"
#include "platform/plugins/url_launcher.h"

QCoro::Task<void> openPrintUri(QUrl address)
{
    const bool opened = co_await plugin<UrlLauncher>().launch(std::move(address));
    if (!opened) {
        throw StateError(QStringLiteral("Não foi possível abrir o navegador para a impressão."));
    }
}
