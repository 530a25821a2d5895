#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QString>
#include <QByteArray>
#include <QStringList>
#include <QUrl>

// The pieces every print address is made of: the checked print server, the required fields
// of the print descriptor, and a query written with our own form encoding.
namespace PrintAddress {

// "Servidor" trimmed, "https://" put in front when it names no scheme; refuses anything but
// an https server with a host and without user information, query or fragment.
APP_EXPORT QUrl checkedServer(const Row &descriptor);

// Raises a FormatError naming the first of `fields` whose trimmed value is blank.
APP_EXPORT void requireFields(const Row &descriptor, const QStringList &fields);

// Form encoding of one value: letters, digits and "-._~" as they are, a space as "+",
// every other UTF-8 byte (the "+" itself included) as %XX.
APP_EXPORT QByteArray formEncode(const QString &value);

// https://<server's host and port><path>?<name>=<value>&... with each value form-encoded;
// `encodedPath` is already in its encoded form.
APP_EXPORT QUrl compose(const QUrl &server, const QByteArray &encodedPath, const Row &parameters);

} // namespace PrintAddress
