#pragma once

#include "platform/app_export.h"

#include <QUrl>
#include <QWidget>

class QBoxLayout;
class QPushButton;

// The bar at the foot of the office workspace: the privacy-policy page in the session's
// language and the contact e-mail address.
class APP_EXPORT QuenzorPrivacyFooter : public QWidget
{
    Q_OBJECT
public:
    // `languageCode` as the back-end session carries it ("PT", "BR", "pt-PT", ...).
    explicit QuenzorPrivacyFooter(const QString &languageCode, QWidget *parent = nullptr);

    QString languageCode() const { return m_languageCode; }

    // The privacy-policy page for a session language; unknown languages get the Portuguese page.
    static QUrl uri(const QString &languageCode);
    // The page code the privacy site uses for a session language.
    static QString pageCode(const QString &languageCode);
    static QUrl contactUri();

    QPushButton *privacyButton() const { return m_privacyButton; }
    QPushButton *contactButton() const { return m_contactButton; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    static QString privacyTitle(const QString &languageCode);
    void open(const QUrl &url);

    QString m_languageCode;
    QBoxLayout *m_row = nullptr;
    QPushButton *m_privacyButton = nullptr;
    QPushButton *m_contactButton = nullptr;
};
