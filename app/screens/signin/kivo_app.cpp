/*
 * Sets up the root widget of the application: title, palette, locale and a navigator that starts
 * on the login screen. The navigator is also handed to PosSessionNavigation, with a factory that
 * makes a new login page on demand. Qt's own texts are loaded once here and again each time the
 * locale controller reports a change.
 */
#include "screens/signin/kivo_app.h"

#include "platform/ui/navigator.h"
#include "pos/functions/i18n/pos_locale_controller.h"
#include "pos/functions/pos_session_navigation.h"
#include "screens/signin/kivo_theme.h"
#include "screens/signin/login_screen.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QStringList>
#include <QTranslator>

KivoApp::KivoApp(QuenzorService *service, QWidget *parent)
    : QWidget(parent)
    , m_service(service)
{
    setObjectName(QStringLiteral("kivoApp"));
    setWindowTitle(title);
    // A widget inside a parent shows no title of its own, so the enclosing window gets it as well.
    if (QWidget *window = parent ? parent->window() : nullptr) {
        window->setWindowTitle(title);
    }
    setPalette(KivoTheme::palette());
    setAutoFillBackground(true);
    setLocale(QLocale(QLocale::Portuguese, QLocale::Portugal));
    installStandardTexts();
    connect(&PosLocaleController::instance(), &PosLocaleController::changed, this, &KivoApp::installStandardTexts);

    m_navigator = new Navigator(this);
    PosSessionNavigation::setNavigator(m_navigator);
    // The factory holds only the pointer, so the service must outlive its use.
    PosSessionNavigation::setFirstPageFactory([service] { return new LoginScreen(service); });
    m_navigator->resetTo(new LoginScreen(service));
}

KivoApp::~KivoApp()
{
    // The translator is a child of this widget and still exists here, before the children are
    // destroyed.
    if (m_standardTexts) {
        QCoreApplication::removeTranslator(m_standardTexts);
    }
}

void KivoApp::installStandardTexts()
{
    // The toolkit's own texts (file dialogs, standard buttons) follow the chosen language;
    // European Portuguese until one is chosen. Qt ships no European Portuguese file, so the
    // Brazilian one stands in before English would.
    const QString code = PosLocaleController::configuredCode().value_or(QStringLiteral("pt-PT"));
    const QLocale locale(QString(code).replace(u'-', u'_'));
    const QString language = locale.name().section(u'_', 0, 0);
    // For "pt-PT" the names tried are pt_PT, pt and pt_BR, in that order; the first file that
    // loads wins.
    QStringList names{locale.name(), language};
    if (language == u"pt") {
        names.append(QStringLiteral("pt_BR"));
    }
    auto *translator = new QTranslator(this);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    bool loaded = false;
    for (const QString &name : std::as_const(names)) {
        if (translator->load(QStringLiteral("qtbase_") + name, folder)) {
            loaded = true;
            break;
        }
    }
    // The former translator goes even when no file was found, so texts of the previous language do
    // not linger.
    if (m_standardTexts) {
        QCoreApplication::removeTranslator(m_standardTexts);
        delete m_standardTexts.data();
    }
    if (loaded) {
        QCoreApplication::installTranslator(translator);
        m_standardTexts = translator;
    } else {
        delete translator;
    }
}
