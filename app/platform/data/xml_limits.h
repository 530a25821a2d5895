#pragma once

#include <QtGlobal>

// Bounds of every XML reply reader. Real replies nest a dozen elements deep and stay well
// under these; anything beyond is refused as malformed before it can cost unbounded time
// or memory (each element keeps its ancestors' text slices, so depth multiplies work).
namespace XmlLimits {

inline constexpr int maxDepth = 256;
// Characters of one document: a 10 MB payload escaped twice still fits.
inline constexpr qsizetype maxChars = qsizetype(64) * 1024 * 1024;

} // namespace XmlLimits
