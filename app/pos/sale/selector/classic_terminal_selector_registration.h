/*
 * Declares a passive form: its owner answers the two signals, then hands back values, a message
 * and the busy state.
 */
#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class PosText;
class QLabel;
class QLineEdit;
class QPushButton;

// The optional name and telephone of an order card, with its store and read buttons.
class ClassicTerminalSelectorRegistration : public QWidget
{
    Q_OBJECT
public:
    explicit ClassicTerminalSelectorRegistration(const PosText &texts, QWidget *parent = nullptr);

    QString name() const;
    QString phone() const;
    void setValues(const QString &name, const QString &phone);
    // Nothing hides the message line.
    void setMessage(const std::optional<QString> &message);
    void setBusy(bool busy);

Q_SIGNALS:
    void registerRequested();
    void readRequested();

private:
    // Created in the constructor as children of this widget, so Qt deletes them with it.
    QLineEdit *m_name = nullptr;
    QLineEdit *m_phone = nullptr;
    QPushButton *m_register = nullptr;
    QPushButton *m_read = nullptr;
    QLabel *m_message = nullptr;
};
