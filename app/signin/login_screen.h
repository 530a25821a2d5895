#pragma once

#include "core/settings/connection_config.h"
#include "platform/app_export.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

class BusySpinner;
class QAction;
class QBoxLayout;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QuenzorService;

// The first page: chooses the connection, restores its saved sign-in, signs in (or runs the
// demonstration sign-in) and opens the company workspace with every session of the user.
// While a sign-in runs or the workspace it opened is shown, every control is disabled.
class APP_EXPORT LoginScreen : public QWidget
{
    Q_OBJECT
public:
    // `service` is the application's root service; it outlives the screen.
    explicit LoginScreen(QuenzorService *service, QWidget *parent = nullptr);
    ~LoginScreen() override;

    bool isBusy() const { return m_busy; }
    bool isConfigurationLoaded() const { return m_configurationLoaded; }
    // The error line's text as stored (shown localised); empty when none.
    QString errorText() const { return m_errorText; }
    const ConnectionConfig &connectionConfig() const { return m_config; }
    bool isWideLayout() const { return m_wide; }

    static constexpr int wideBreakpoint = 756;
    static constexpr int wideCardWidth = 1024;
    static constexpr int narrowCardWidth = 480;
    static constexpr int wideLogoSize = 242;
    static constexpr int narrowLogoSize = 190;
    static constexpr int formWidth = 390;
    static inline const QString versionText = QStringLiteral("1.1.13+17");

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<void> loadConfiguration();
    QCoro::Task<void> applyStoredLanguage();
    QCoro::Task<void> restoreCredentials(QUrl endpoint);
    QCoro::Task<void> changeConnection(QString id);
    QCoro::Task<void> login(bool test = false);
    QCoro::Task<void> configure();
    QCoro::Task<void> openMakerSite();

    // Building and refreshing the view (login_screen_view.cpp).
    void buildView();
    QWidget *fields();
    QLineEdit *field(const QIcon &icon, QAction *suffix = nullptr);
    QLabel *logo(int size);
    void applyLayout();
    void refresh();
    // Every text of the screen again, in the language chosen now.
    void retranslate();
    void refreshConnections();
    void togglePasswordHidden();
    bool validate();
    void setBusy(bool busy);
    void setErrorText(const QString &text);

    QuenzorService *m_service = nullptr;
    ConnectionConfig m_config = ConnectionConfig::defaultConfig();
    bool m_busy = false;
    bool m_configurationLoaded = false;
    bool m_passwordHidden = true;
    QString m_errorText;
    bool m_userMissing = false;
    bool m_passwordMissing = false;
    bool m_wide = true;
    bool m_layoutApplied = false;

    QScrollArea *m_scroll = nullptr;
    QFrame *m_card = nullptr;
    QBoxLayout *m_cardLayout = nullptr;
    QLabel *m_logo = nullptr;
    QWidget *m_form = nullptr;
    QWidget *m_connectionRow = nullptr;
    QLabel *m_connectionLabel = nullptr;
    QComboBox *m_connectionBox = nullptr;
    QLineEdit *m_userField = nullptr;
    QLabel *m_userError = nullptr;
    QLineEdit *m_passwordField = nullptr;
    QLabel *m_passwordError = nullptr;
    QAction *m_eyeAction = nullptr;
    QLabel *m_errorLabel = nullptr;
    QPushButton *m_signInButton = nullptr;
    BusySpinner *m_spinner = nullptr;
    QPushButton *m_testButton = nullptr;
    QPushButton *m_configureButton = nullptr;
};
