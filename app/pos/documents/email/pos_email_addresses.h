#pragma once

#include "platform/app_export.h"
#include "platform/data/xml_tree.h"

#include <QString>
#include <QStringList>

// Address and tax-id rules shared by the recipient suggestions and the dialog.
namespace PosEmailAddresses {

// Trimmed text of 1 to 254 characters: a local part of letters, digits and
// .!#$%&'*+/=?^_{|}~-` characters, "@", then two or more dot-separated labels of letters,
// digits and "-" that begin and end with a letter or digit (1 to 63 each).
APP_EXPORT bool isValidEmailAddress(const QString &text);
// Only ASCII letters and digits kept, letters in their case.
APP_EXPORT QString normalizeVat(const QString &text);
// The digits alone are neither empty nor the final consumer's 999999990.
APP_EXPORT bool hasRealVat(const QString &text);
// Every valid address in an element whose local name holds "mail", in documents embedded
// as text up to three levels deep; the whole text when the reply is not XML. Repeats
// (ignoring case) keep their first place and written form.
APP_EXPORT QStringList emailsFromXmlResponse(const QString &reply);
// The valid addresses written in `text`, left to right.
APP_EXPORT QStringList emailsInText(const QString &text);
// The trimmed text of the first child whose local name equals one of `names` ignoring
// case; empty when none.
APP_EXPORT QString firstChildText(const XmlTree::Node &element, const QStringList &names);

} // namespace PosEmailAddresses
