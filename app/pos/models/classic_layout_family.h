#pragma once

#include <QList>
#include <QString>

#include <optional>

// One article of a family of the terminal's layout, as the layout writes it: each attribute
// absent when the element has none of that name.
struct ClassicLayoutProduct
{
    std::optional<QString> code;        // "Codigo_Produto"
    std::optional<QString> description; // "Descricao_Produto"
    std::optional<QString> image;       // "Imagem"
};
// Moved bitwise when a family's list grows: a layout holds tens of thousands of them.
Q_DECLARE_TYPEINFO(ClassicLayoutProduct, Q_RELOCATABLE_TYPE);

// A "Codigo_Familia" element of the layout and its "Produto" children, in layout order.
struct ClassicLayoutFamily
{
    std::optional<QString> code;        // "Codigo"
    std::optional<QString> description; // "Descricao"
    QList<ClassicLayoutProduct> products;
};
Q_DECLARE_TYPEINFO(ClassicLayoutFamily, Q_RELOCATABLE_TYPE);
