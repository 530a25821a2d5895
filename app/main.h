#pragma once

#include "platform/app_export.h"

#include <QList>
#include <QSslCertificate>

class QWidget;

// The library's entry: starts the application inside `content`, the host window's
// content area. Returns at once; start-up continues asynchronously.
APP_EXPORT void startApplication(QWidget *content);

// Adds the certificate authority named by this build's deployment settings (if any) to
// the ones trusted for HTTPS. Verification itself is never turned off.
APP_EXPORT void trustDeploymentCertificateAuthority();

// The authorities a build with `extra` trusts: the system's, and `extra` besides.
APP_EXPORT QList<QSslCertificate> trustedAuthorities(const QList<QSslCertificate> &extra);
