#pragma once

#include "core/client/quenzor_session.h"
#include "core/settings/app_config_enums.h"
#include "platform/app_export.h"
#include "pos/models/global_data.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <optional>

class ClassicWorkspace;
class PageBar;
class QLabel;
class QPushButton;
class QStackedWidget;

// The page through which the office opens the point of sale: loads this device's settings,
// takes their language, checks the operator's access and hosts one sale workspace for the
// stored terminal kind. Popped with true when the point-of-sale session expired; with
// nothing when the operator leaves.
class APP_EXPORT EmbeddedPosScreen : public QWidget
{
    Q_OBJECT
public:
    enum class Body { progress, loadFailed, accessDenied, workspace };

    EmbeddedPosScreen(QuenzorSession session, QUrl endpoint, QWidget *parent = nullptr);
    ~EmbeddedPosScreen() override;

    // The language the session's code stands for when no settings are stored.
    static QString sessionLanguageCode(const QString &language);

    const GlobalData &data() const { return m_data; }
    Body body() const { return m_body; }
    // The hosted workspace while one is shown.
    ClassicWorkspace *workspace() const { return m_workspace; }
    PageBar *bar() const { return m_bar; }

Q_SIGNALS:
    // The body changed (tests follow the page through it).
    void bodyChanged();

private:
    void leave();
    void retranslate();
    void showBody(Body body);
    // `position`: the table the sale opens on, empty for the counter.
    void showWorkspace(PosTerminal terminal, QString position = QString());
    void reloadConfig();
    QCoro::Task<void> loadConfig(int generation, QString position = QString());
    QCoro::Task<void> configure();
    // After the settings page: the same terminal kind and language keep the sale as it stood.
    QCoro::Task<void> afterSettings(int generation, std::optional<QString> language);
    QCoro::Task<void> sessionExpired();

    QuenzorSession m_session;
    GlobalData m_data;
    PageBar *m_bar;
    QStackedWidget *m_stack;
    QWidget *m_progress;
    QWidget *m_failure;
    QLabel *m_failed = nullptr;
    QPushButton *m_retry;
    QLabel *m_denied;
    ClassicWorkspace *m_workspace = nullptr;
    Body m_body = Body::progress;
    int m_generation = 0;
};
