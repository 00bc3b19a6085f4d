// The small icons are drawn for their size: the right size, and only the picture's own colours
// (a picture scaled down shows blended in-between colours at every rule).
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <functional>
#include <set>

#include "packaging/SmallIcons.h"

namespace {

const std::set<QRgb> Palette = {qRgba(0, 0, 0, 0),   qRgb(0, 0, 0),       qRgb(0, 0, 128),
                                qRgb(0, 0, 255),     qRgb(0, 128, 0),     qRgb(0, 255, 0),
                                qRgb(192, 192, 192), qRgb(128, 128, 128), qRgb(255, 255, 255),
                                qRgb(255, 255, 0),   qRgb(255, 0, 0)};

TEST(SmallIcons, DrawnForTheirSizeInThePicturesColours) {
    const std::vector<std::pair<int, std::function<QImage()>>> cases = {{16, SmallIcon16},
                                                                        {32, SmallIcon32}};
    for (const auto& [size, draw] : cases) {
        QImage image = draw().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(image.width(), size);
        ASSERT_EQ(image.height(), size);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                QRgb pixel = image.pixel(x, y);
                if (qAlpha(pixel) == 0) pixel = qRgba(0, 0, 0, 0);
                EXPECT_TRUE(Palette.count(pixel)) << size << " px at " << x << "," << y;
            }
    }
}

}  // namespace
