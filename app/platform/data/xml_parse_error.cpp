/*
 * Hands the message to FormatError and adds no state.
 */
#include "platform/data/xml_parse_error.h"

XmlParseError::XmlParseError(const QString &message)
    : FormatError(message)
{
}

XmlParseError::~XmlParseError() = default;
