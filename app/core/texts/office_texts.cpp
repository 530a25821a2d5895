/*
 * Builds the Portuguese texts from a fixed code, independent of OfficeLanguage.
 */
#include "core/texts/office_texts.h"

PosText officeTexts()
{
    return PosText::fromCode(QStringLiteral("pt"));
}
