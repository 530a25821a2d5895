/*
 * Hands the character to KeyedError as the message's only argument, under the key
 * printerCharacterUnprintable.
 */
#include "pos/documents/printing/esc_pos_encoding_error.h"

EscPosEncodingError::EscPosEncodingError(const QString &character)
    : KeyedError<FormatError>(QStringLiteral("printerCharacterUnprintable"), {{QStringLiteral("character"), character}})
{
}

EscPosEncodingError::~EscPosEncodingError() = default;
