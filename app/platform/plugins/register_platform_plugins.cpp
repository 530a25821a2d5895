#include "platform/plugins/register_platform_plugins.h"

#include "platform/plugins/linux/desktop_printing.h"
#include "platform/plugins/linux/camera_barcode_scanner.h"
#include "platform/plugins/linux/desktop_url_launcher.h"
#include "platform/plugins/linux/dialog_file_chooser.h"
#include "platform/plugins/linux/keychain_secure_storage.h"
#include "platform/plugins/linux/qt_bluetooth_printer.h"
#include "platform/plugins/linux/qt_text_to_speech.h"
#include "platform/plugins/linux/settings_preferences_store.h"
#include "platform/plugins/linux/unavailable_plugins.h"
#include "platform/plugins/linux/web_engine_web_view.h"
#include "platform/plugins/plugin_registry.h"

void registerPlatformPlugins(PluginRegistry &registry)
{
    registry.add(std::make_shared<DialogFileChooser>());
    registry.add(std::make_shared<WebEngineWebView>());
    registry.add(std::make_shared<KeychainSecureStorage>());
    registry.add(std::make_shared<QtTextToSpeech>());
    registry.add(std::make_shared<CameraBarcodeScanner>());
    registry.add(std::make_shared<QtBluetoothPrinter>());
    registry.add(std::make_shared<DesktopPrinting>());
    registry.add(std::make_shared<SettingsPreferencesStore>());
    registry.add(std::make_shared<DesktopUrlLauncher>());
}
