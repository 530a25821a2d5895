#pragma once

#include "platform/app_export.h"

#include <QStringList>
#include <QUrl>

// One address line from its parts: trimmed, blanks and repeats (ignoring case) dropped,
// joined with ", ".
APP_EXPORT QString buildEntityMapAddress(const QStringList &parts);

// The address line of an entity's postal fields, street and door number together, postal code
// and its description together.
APP_EXPORT QString buildEntityPostalMapAddress(const QString &street1, const QString &doorNumber,
                                               const QString &street2, const QString &locality,
                                               const QString &postalCode, const QString &postalDescription,
                                               const QString &municipality, const QString &state,
                                               const QString &country);

// The embeddable map search page of an address, on the deployment's map host.
APP_EXPORT QUrl entityGoogleMapsUri(const QString &address);

// The public map's search page of an address (opened outside the application).
APP_EXPORT QUrl entityGoogleMapsSearchUri(const QString &address);

// Escaping for a double- or single-quoted HTML attribute value.
APP_EXPORT QString escapeMapAttribute(const QString &text);

// The one-line page that shows the embed page of `address` in a full-size frame titled
// `frameTitle`.
APP_EXPORT QString mapEmbedPageHtml(const QString &frameTitle, const QString &address);
