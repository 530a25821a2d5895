/*
 * Waits for the URL launcher and turns its false result into an exception, so callers need no
 * return value to check.
 */
#include "controls/open_print_uri.h"

#include "core/errors/keyed_error.h"
#include "platform/errors/state_error.h"
#include "platform/plugins/plugin_registry.h"
#include "platform/plugins/url_launcher.h"

QCoro::Task<void> openPrintUri(QUrl address)
{
    const bool opened = co_await plugin<UrlLauncher>().launch(std::move(address));
    if (!opened) {
        throw KeyedError<StateError>(QStringLiteral("printBrowserUnavailable"));
    }
}
