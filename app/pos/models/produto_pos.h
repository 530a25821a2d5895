#pragma once

#include "platform/app_export.h"

#include <QString>

// One product found by an article search.
struct APP_EXPORT ProdutoPos
{
    QString referencia;
    QString descricao;
    QString precoVenda; // as the back end wrote it

    bool operator==(const ProdutoPos &other) const = default;
};
