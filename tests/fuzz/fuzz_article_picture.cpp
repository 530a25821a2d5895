// Article pictures: whatever bytes a picture address answers with.
#include "fuzz_input.h"

#include "pos/sale/images/article_picture.h"

#include <algorithm>

// Decodes a copy of the input as a picture and checks that the longer side of the image is at most
// maxSide. A null image passes with no check.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QImage image = ArticlePicture::decode(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!image.isNull()) {
        FuzzInput::require(std::max(image.width(), image.height()) <= ArticlePicture::maxSide,
                           "a tile picture is never larger than a tile needs");
    }
    return 0;
}
