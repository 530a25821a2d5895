#include "kivo_app.h"

#include "core/client/pos_session_navigation.h"
#include "core/texts/pos_locale_controller.h"
#include "core/texts/standard_text_catalog.h"
#include "platform/ui/date_pick_dialog.h"
#include "platform/ui/kivo_theme.h"
#include "platform/ui/navigator.h"
#include "signin/login_screen.h"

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
    PosSessionNavigation::setFirstPageFactory([service] { return new LoginScreen(service); });
    m_navigator->resetTo(new LoginScreen(service));
}

KivoApp::~KivoApp()
{
    for (QTranslator *translator : {m_standardTexts.data(), m_fallbackTexts.data(), m_catalogueTexts.data()}) {
        if (translator) {
            QCoreApplication::removeTranslator(translator);
        }
    }
}

namespace {
// The toolkit's file for `name`: its own module file, else the older single file that still
// carries some languages (European Portuguese among them).
QTranslator *kivoStandardTexts(const QString &name, QObject *parent)
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto *translator = new QTranslator(parent);
    for (const QString &file : {QStringLiteral("qtbase_") + name, QStringLiteral("qt_") + name}) {
        if (translator->load(file, folder) && !translator->isEmpty()) {
            return translator;
        }
    }
    delete translator;
    return nullptr;
}
} // namespace

void KivoApp::installStandardTexts()
{
    // The toolkit's own texts (file dialogs, date pickers, standard buttons) follow the chosen
    // language; European Portuguese until one is chosen. For it the European file comes first
    // and the Brazilian one only fills what it lacks, before English would.
    const QString code = PosLocaleController::configuredCode().value_or(QStringLiteral("pt-PT"));
    const QLocale locale(QString(code).replace(u'-', u'_'));
    const QString language = locale.name().section(u'_', 0, 0);
    for (QPointer<QTranslator> *held : {&m_standardTexts, &m_fallbackTexts, &m_catalogueTexts}) {
        if (*held) {
            QCoreApplication::removeTranslator(*held);
            delete held->data();
        }
    }
    QTranslator *own = nullptr;
    for (const QString &name : {locale.name(), language}) {
        if ((own = kivoStandardTexts(name, this))) {
            break;
        }
    }
    QTranslator *fallback = language == u"pt" && locale.name() != u"pt_BR" ? kivoStandardTexts(QStringLiteral("pt_BR"), this)
                                                                            : nullptr;
    if (!own) {
        std::swap(own, fallback);
    }
    // Basque and Irish have no file of the toolkit's: this project's own catalogue speaks.
    if (!own) {
        own = StandardTextCatalog::create(language, this);
    }
    // European Portuguese has only an old, partial file, and the Brazilian one would fill the
    // print dialog ("Arquivo de saída"): the catalogue's words come first for what it holds.
    QTranslator *catalogue =
        language == u"pt" && locale.name() != u"pt_BR" && !dynamic_cast<StandardTextCatalog *>(own)
            ? StandardTextCatalog::create(language, this)
            : nullptr;
    // The last installed is asked first.
    if (fallback) {
        QCoreApplication::installTranslator(fallback);
        m_fallbackTexts = fallback;
    }
    if (own) {
        QCoreApplication::installTranslator(own);
        m_standardTexts = own;
    }
    if (catalogue) {
        QCoreApplication::installTranslator(catalogue);
        m_catalogueTexts = catalogue;
    }
    // The date picker names months and days in the chosen language too; numbers keep their
    // own rules, so the default locale stays as it is.
    qApp->setProperty(DatePickDialog::localeProperty, locale);
}
