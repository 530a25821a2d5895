#pragma once

#include "models/quenzor_session.h"
#include "platform/app_export.h"
#include "services/quenzor_service.h"

#include <QList>
#include <QWidget>

#include <memory>

// The page opened after a successful sign-in: the companies of the sign-in's sessions, the
// first being the current one, and a way back to the sign-in. Owns the service it is given.
class APP_EXPORT CompanyWorkspace : public QWidget
{
    Q_OBJECT
public:
    CompanyWorkspace(std::unique_ptr<QuenzorService> service, QList<QuenzorSession> sessions,
                     QWidget *parent = nullptr);
    ~CompanyWorkspace() override;

    QuenzorService *service() const { return m_service.get(); }
    const QList<QuenzorSession> &sessions() const { return m_sessions; }

private:
    void leave();

    std::unique_ptr<QuenzorService> m_service;
    QList<QuenzorSession> m_sessions;
};
