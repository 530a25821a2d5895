#pragma once

#include "core/errors/keyed_error.h"
#include "platform/app_export.h"
#include "platform/data/row.h"
#include "platform/errors/format_error.h"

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

// A print descriptor without a field it needs. The user reads that the reply was incomplete;
// which field is kept for the log, never shown (it is the back end's name).
class APP_EXPORT IncompleteReplyError : public KeyedError<FormatError>
{
public:
    explicit IncompleteReplyError(const QString &field);
    ~IncompleteReplyError() override;
    QString field() const { return m_field; }

private:
    QString m_field;
};

// Raises an IncompleteReplyError for the first of `fields` whose trimmed value is blank.
APP_EXPORT void requireFields(const Row &descriptor, const QStringList &fields);

// Form encoding of one value: letters, digits and "-._~" as they are, a space as "+",
// every other UTF-8 byte (the "+" itself included) as %XX.
APP_EXPORT QByteArray formEncode(const QString &value);

// https://<server's host and port><path>?<name>=<value>&... with each value form-encoded;
// `encodedPath` is already in its encoded form.
APP_EXPORT QUrl compose(const QUrl &server, const QByteArray &encodedPath, const Row &parameters);

} // namespace PrintAddress
