#pragma once

#include "platform/app_export.h"

#include <QStringView>

class XmlStreamHandler;

// A reading of the plain documents replies nearly always are, many times faster than
// QXmlStreamReader: ASCII names, the five predefined entities, no comment, CDATA, processing
// instruction or document type, and values and texts without a carriage return. It gives
// `handler` what XmlChunkedReader would give for the same text, and stops with false at the
// first thing outside that subset or not well-formed, which the XML reader then judges. The
// handler may have seen part of the document by then.
namespace XmlPlainScanner {

APP_EXPORT bool stream(QStringView text, XmlStreamHandler &handler, bool namespaces, bool *started = nullptr);

} // namespace XmlPlainScanner
