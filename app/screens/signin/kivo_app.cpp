#include "screens/signin/kivo_app.h"

#include "platform/ui/navigator.h"
#include "pos/functions/pos_session_navigation.h"
#include "screens/signin/kivo_theme.h"
#include "screens/signin/login_screen.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

KivoApp::KivoApp(QuenzorService *service, QWidget *parent)
    : QWidget(parent)
    , m_service(service)
{
    setObjectName(QStringLiteral("kivoApp"));
    setWindowTitle(title);
    if (QWidget *window = parent ? parent->window() : nullptr) {
        window->setWindowTitle(title);
    }
    setPalette(KivoTheme::palette());
    setAutoFillBackground(true);
    // The toolkit's own texts (standard buttons, context menus) are always European Portuguese.
    setLocale(QLocale(QLocale::Portuguese, QLocale::Portugal));
    installStandardTexts();

    m_navigator = new Navigator(this);
    PosSessionNavigation::setNavigator(m_navigator);
    PosSessionNavigation::setFirstPageFactory([service] { return new LoginScreen(service); });
    m_navigator->resetTo(new LoginScreen(service));
}

KivoApp::~KivoApp()
{
    if (m_standardTexts) {
        QCoreApplication::removeTranslator(m_standardTexts);
    }
}

void KivoApp::installStandardTexts()
{
    auto *translator = new QTranslator(this);
    if (translator->load(QLocale(QLocale::Portuguese, QLocale::Portugal), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        || translator->load(QLocale(QLocale::Portuguese, QLocale::Portugal), QStringLiteral("qt"), QStringLiteral("_"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
        m_standardTexts = translator;
    } else {
        delete translator;
    }
}
