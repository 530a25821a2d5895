/*
 * Stores the message as UTF-8 in the exception base and the kind beside it.
 */
#include "pos/sale/images/product_image_error.h"

ProductImageError::ProductImageError(Kind kind, const QString &message)
    : std::runtime_error(message.toStdString())
    , m_kind(kind)
{
}

ProductImageError::~ProductImageError() = default;
