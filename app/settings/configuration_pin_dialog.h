#pragma once

#include "platform/app_export.h"
#include "settings/configuration_pin_service.h"
#include "settings/configuration_pin_texts.h"

#include <QCoroTask>
#include <QDialog>
#include <QString>

#include <exception>

class PinField;
class PinProgressRing;
class QLabel;
class QPushButton;

// The two modal dialogs of the settings PIN: check the PIN, or create a new one. Each
// closes with true only after a successful check or a stored new PIN; Esc, cancel or any
// other way out gives false. A tap outside does not close them.
class APP_EXPORT ConfigurationPinDialog : public QDialog
{
    Q_OBJECT
public:
    enum class Mode { verify, create };

    // Shown as dialog routes of the screen's navigator.
    static QCoro::Task<bool> verify(QWidget *screen, ConfigurationPinService service, ConfigurationPinTexts texts);
    static QCoro::Task<bool> create(QWidget *screen, ConfigurationPinService service, ConfigurationPinTexts texts);

    ConfigurationPinDialog(Mode mode, ConfigurationPinService service, ConfigurationPinTexts texts,
                           QWidget *parent = nullptr);

    Mode mode() const { return m_mode; }
    // Width of the fields and the message.
    static constexpr int contentWidth = 320;
    QString errorText() const;
    bool isRunning() const { return m_running; }

private:
    static QCoro::Task<bool> openDialog(QWidget *screen, Mode mode, ConfigurationPinService service,
                                  ConfigurationPinTexts texts);
    void confirm();
    // What a failed check or save shows.
    QString failureText(const std::exception_ptr &error) const;
    QCoro::Task<void> runCheck(QString pin);
    QCoro::Task<void> runSave(QString pin);
    void setRunning(bool running);
    void setError(const QString &text);
    void closeWithSuccess();

    Mode m_mode;
    ConfigurationPinService m_service;
    ConfigurationPinTexts m_texts;
    PinField *m_first = nullptr;
    PinField *m_second = nullptr; // the confirmation of the create dialog
    QLabel *m_error = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_confirm = nullptr;
    PinProgressRing *m_ring = nullptr;
    bool m_running = false;
};
