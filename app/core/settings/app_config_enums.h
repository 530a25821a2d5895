/*
 * Declares the fixed choices of the device settings and converts each value to its stored text and
 * back. A macro pairs every enum with an array of names, and the converting templates use the
 * enum's numeric value as the index into that array. Position is the only link between the two, so
 * a value inserted into an enum needs its name inserted at the same place. Changing a name makes
 * text stored under the old one unknown to the reader.
 */
#pragma once

#include "platform/app_export.h"

#include <QString>

#include <array>
#include <optional>
#include <string_view>

// Choices of the device settings. Each is stored as the name of its value, exactly as
// declared; the name arrays below must follow the declaration order.

enum class PosTerminal
{
    mesaZero,
    restaurante,
    restaurante2,
    balcao,
    varejo
};

enum class PrinterType
{
    bluetooth,
    ip
};

enum class PrinterPaperSize
{
    mm58,
    mm80
};

enum class AiMode
{
    disabled,
    zundo
};

enum class AiModelProfile
{
    rapido,
    medio,
    lento
};

enum class AiResource
{
    openai,
    googleSpeech,
    qev
};

enum class VoiceInputMode
{
    button,
    conversation
};

enum class ResponseMode
{
    voiceAndText,
    textOnly
};

enum class TestCountry
{
    automatic,
    portugal,
    brazil
};

enum class BiometricLoginMode
{
    automatic,
    button
};

enum class ScaleProtocol
{
    genericAsciiStable,
    genericAsciiRequest,
    toledoPrix,
    urano,
    filizola,
    cas,
    epelsa,
    dibal,
    bizerba,
    mettlerToledo,
    averyBerkel
};

enum class ScaleParity
{
    none,
    odd,
    even
};

// Has no general definition, so using the converters with an enum that lacks a name list fails to
// compile.
template <typename E>
struct EnumNames;

// Variadic, so the names arrive as one comma-separated list; to_array takes its length from them,
// and that length is what enumCount reports.
#define KIVO_ENUM_NAMES(E, ...)                                                                                   \
    template <>                                                                                                    \
    struct EnumNames<E>                                                                                            \
    {                                                                                                              \
        static constexpr auto names = std::to_array<std::string_view>({__VA_ARGS__});                              \
    };

KIVO_ENUM_NAMES(PosTerminal, "mesaZero", "restaurante", "restaurante2", "balcao", "varejo")
KIVO_ENUM_NAMES(PrinterType, "bluetooth", "ip")
KIVO_ENUM_NAMES(PrinterPaperSize, "mm58", "mm80")
KIVO_ENUM_NAMES(AiMode, "disabled", "zundo")
KIVO_ENUM_NAMES(AiModelProfile, "rapido", "medio", "lento")
KIVO_ENUM_NAMES(AiResource, "openai", "googleSpeech", "qev")
KIVO_ENUM_NAMES(VoiceInputMode, "button", "conversation")
KIVO_ENUM_NAMES(ResponseMode, "voiceAndText", "textOnly")
KIVO_ENUM_NAMES(TestCountry, "automatic", "portugal", "brazil")
KIVO_ENUM_NAMES(BiometricLoginMode, "automatic", "button")
KIVO_ENUM_NAMES(ScaleProtocol, "genericAsciiStable", "genericAsciiRequest", "toledoPrix", "urano", "filizola", "cas",
                "epelsa", "dibal", "bizerba", "mettlerToledo", "averyBerkel")
KIVO_ENUM_NAMES(ScaleParity, "none", "odd", "even")

#undef KIVO_ENUM_NAMES

// The stored name of a value.
template <typename E>
QString enumName(E value)
{
    // at() throws std::out_of_range for a number past the last name instead of reading beyond the
    // array.
    const std::string_view name = EnumNames<E>::names.at(static_cast<std::size_t>(value));
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

// The value whose name equals `text` character for character; nothing for any other text.
template <typename E>
std::optional<E> enumFromName(const QString &text)
{
    const auto &names = EnumNames<E>::names;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // For TestCountry, "brazil" matches at index 2 and becomes TestCountry::brazil, while
        // "Brazil" matches nothing.
        if (text == QLatin1String(names[i].data(), qsizetype(names[i].size()))) {
            return static_cast<E>(i);
        }
    }
    return std::nullopt;
}

// Every value, in declaration order (settings lists offer them in this order).
template <typename E>
constexpr std::size_t enumCount()
{
    // Counts names, not enumerators, so the two agree only while the list is complete.
    return EnumNames<E>::names.size();
}
