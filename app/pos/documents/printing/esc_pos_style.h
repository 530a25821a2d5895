#pragma once

#include <QString>

#include <optional>

enum class EscPosAlign
{
    left,
    center,
    right,
};

enum class EscPosFont
{
    a,
    b,
};

// How a text line or row cell prints. A style that names no font keeps the printer's
// current one; a code table, when named, is selected before the text.
struct EscPosStyle
{
    EscPosAlign align = EscPosAlign::left;
    bool bold = false;
    std::optional<EscPosFont> font;
    int height = 1; // 1 normal, 2 double
    std::optional<QString> codeTable;

    bool operator==(const EscPosStyle &other) const = default;
};

// One cell of a row: its width in twelfths of the paper and its text.
struct EscPosColumn
{
    QString text;
    int width = 6;
    EscPosStyle style;
};
