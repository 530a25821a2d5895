#pragma once

// The forms in which a back end may hand a point-of-sale payload back: as plain elements
// inside MobResult, escaped once or twice there, cut into escaped "XML_" leaves, or escaped
// as the whole body. The sample back end answers plainly; a form chosen here shows a client
// the others (SampleBackend::setReportForm, kivo_local_backend --report-form).

#include "soap_reply.h"

#include <QString>
#include <QStringList>

#include <optional>

class PosPayloadForm
{
public:
    enum class Form { Plain, Escaped, EscapedTwice, Split, Bare };

    // "plain", "escaped", "escaped-twice", "split" or "bare"; nothing for any other name.
    static std::optional<Form> parse(const QString &name);
    static QStringList names();
    // `reply`, whose payload stands as plain elements inside MobResult, with its payload in
    // `form`. A reply without MobResult (a fault, an error page) is left as it is.
    static SoapReply reformed(const SoapReply &reply, Form form);
    // The length of the pieces of the split form, as the back end's database writes them.
    static constexpr qsizetype partSize = 2033;
};
