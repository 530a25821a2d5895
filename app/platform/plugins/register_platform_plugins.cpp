/*
 * Creates the platform's plug-ins and hands each to the registry, which holds the sole reference
 * to it afterwards. On an empty registry the order of the calls is the order registrationOrder()
 * reports and get() searches.
 */
#include "platform/plugins/register_platform_plugins.h"

#include "platform/plugins/lazy_barcode_scanner.h"
#include "platform/plugins/lazy_bluetooth_printer.h"
#include "platform/plugins/lazy_text_to_speech.h"
#include "platform/plugins/lazy_web_view.h"
#include "platform/plugins/linux/desktop_printing.h"
#include "platform/plugins/linux/desktop_url_launcher.h"
#include "platform/plugins/linux/dialog_file_chooser.h"
#include "platform/plugins/linux/keychain_secure_storage.h"
#include "platform/plugins/linux/settings_preferences_store.h"
#include "platform/plugins/linux/unavailable_plugins.h"
#include "platform/plugins/plugin_registry.h"

// Keep the calls in step with the order listed in the header. A plug-in whose name is already
// registered takes that slot instead of being appended, so references taken earlier through get()
// do not keep the replaced object alive.
void registerPlatformPlugins(PluginRegistry &registry)
{
    registry.add(std::make_shared<DialogFileChooser>());
    // Web pages, speech, the camera and Bluetooth come from modules loaded on first use.
    registry.add(std::make_shared<LazyWebView>());
    registry.add(std::make_shared<KeychainSecureStorage>());
    registry.add(std::make_shared<LazyTextToSpeech>());
    registry.add(std::make_shared<LazyBarcodeScanner>());
    registry.add(std::make_shared<LazyBluetoothPrinter>());
    registry.add(std::make_shared<DesktopPrinting>());
    registry.add(std::make_shared<SettingsPreferencesStore>());
    registry.add(std::make_shared<DesktopUrlLauncher>());
}
