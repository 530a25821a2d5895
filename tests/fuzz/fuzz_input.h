#pragma once

// What the fuzz targets share: the input as text, the payload forms a point-of-sale reply
// can take, and a check that stops the run on a broken rule.
#include "pos_payload_forms.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace FuzzInput {

inline QString text(const uint8_t *data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

// The first byte picks the payload form, the rest is the payload put in that form.
inline QString reply(const uint8_t *data, size_t size)
{
    if (size == 0) {
        return {};
    }
    const auto form = static_cast<PosPayloadForms::Form>(data[0] % PosPayloadForms::formCount);
    // Short pieces, so that small inputs are cut too.
    return PosPayloadForms::reply(form, text(data + 1, size - 1), 64);
}

// A rule that must hold for every input; a broken one is a finding, not a skipped input.
inline void require(bool holds, const char *rule)
{
    if (!holds) {
        std::fprintf(stderr, "broken rule: %s\n", rule);
        std::abort();
    }
}

} // namespace FuzzInput
