#include "pos/documents/printing/esc_pos_encoding_error.h"

EscPosEncodingError::~EscPosEncodingError() = default;
