#pragma once

#include <QString>
#include <QtGlobal>

// The one size rule for a file attached to an office record (a document's or a customer's):
// the back end takes it whole, and a request that large is never kept for a retry.
namespace OfficeFileRules {

// 25 MiB.
inline constexpr qint64 maxFileBytes = 26214400;

// Not empty and at most maxFileBytes.
inline bool acceptableSize(qint64 bytes)
{
    return bytes >= 1 && bytes <= maxFileBytes;
}

inline QString tooLargeText()
{
    return QStringLiteral("Escolha um ficheiro não vazio até 25 MB.");
}

} // namespace OfficeFileRules
