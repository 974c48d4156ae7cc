// Checks on the pictures for high-density screens and the icon theme: each schematic's @2x rendering is
// the same drawing as its 1x JPEG at twice the resolution, with edges on the device pixel grid, and the
// icon comes in every hicolor size, the pixel images of the .ico at 16 and 32 and the outlines above.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>

namespace {

QString assetPath(const std::string& name)
{
    return QStringLiteral(VELANDRA_ASSETS_DIR "/") + QString::fromStdString(name);
}

QImage load(const std::string& name, QImage::Format format)
{
    return QImage(assetPath(name)).convertToFormat(format);
}

int chroma(QRgb c)
{
    return std::max({qRed(c), qGreen(c), qBlue(c)}) - std::min({qRed(c), qGreen(c), qBlue(c)});
}

// ---------------------------------------------------------------- schematics

struct Finer {
    std::string name;
    int frameRight, frameBottom; // the 1x frame line, in 1x pixels
    int shownWidth, shownHeight; // what the box shows of the 1x picture
};

const Finer kFiner[] = {
    {"current_sensor", 565, 391, 569 - 4, 393 - 4},
    {"voltage_sensor", 483, 385, 481 - 4, 385 - 4},
    {"bridge_transducer", 757, 264, 753 - 4, 265 - 4},
    {"linearized_bridge", 630, 418, 633 - 4, 417 - 4},
};

void PrintTo(const Finer& f, std::ostream* os)
{
    *os << f.name;
}

class FinerSchematic : public ::testing::TestWithParam<Finer> {
protected:
    QImage finer() const { return load(GetParam().name + "@2x.png", QImage::Format_RGB32); }
    QImage base() const { return load(GetParam().name + ".jpg", QImage::Format_RGB32); }
};

TEST_P(FinerSchematic, IsAPngOfTwiceTheSize)
{
    QImageReader reader(assetPath(GetParam().name + "@2x.png"));
    EXPECT_EQ(reader.format(), "png");
    const QImage finerImage = reader.read();
    const QImage baseImage = base();
    ASSERT_FALSE(finerImage.isNull()) << reader.errorString().toStdString();
    ASSERT_FALSE(baseImage.isNull());
    EXPECT_EQ(finerImage.size(), baseImage.size() * 2);
}

// Averaged back down to 1x, the finer picture must give the JPEG again: a rendering of another drawing,
// or of an older version of this one, shows up as whole lines and labels that do not match.
TEST_P(FinerSchematic, AveragedDownIsTheSameDrawing)
{
    const QImage finerImage = finer(), baseImage = base();
    ASSERT_EQ(finerImage.size(), baseImage.size() * 2);
    double total = 0;
    int far = 0;
    for (int y = 0; y < baseImage.height(); ++y)
        for (int x = 0; x < baseImage.width(); ++x) {
            int sum = 0;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx)
                    sum += qGray(finerImage.pixel(2 * x + dx, 2 * y + dy));
            const int difference = std::abs(sum / 4 - qGray(baseImage.pixel(x, y)));
            total += difference;
            far += difference > 64;
        }
    const double pixels = double(baseImage.width()) * baseImage.height();
    EXPECT_LT(total / pixels, 1.0) << "mean grey difference";
    EXPECT_LT(far, pixels / 1000) << "pixels far from the 1x picture";
}

// A 1x picture blown up by two repeats every pixel in a 2x2 block; a real rendering does not, and its
// 1 px frame becomes exactly two black device pixels with white right beside them.
TEST_P(FinerSchematic, EdgesAreDevicePixelSharp)
{
    const Finer& f = GetParam();
    const QImage img = finer();
    ASSERT_FALSE(img.isNull());
    auto dark = [&](int x, int y) { return qGray(img.pixel(x, y)) < 64; };
    auto light = [&](int x, int y) { return qGray(img.pixel(x, y)) > 192; };
    for (int y : {f.frameBottom / 4, f.frameBottom / 2, 3 * f.frameBottom / 4}) {
        const int row = 2 * y;
        EXPECT_TRUE(dark(0, row) && dark(1, row) && light(2, row)) << "left frame, row " << row;
        const int right = 2 * f.frameRight;
        EXPECT_TRUE(light(right - 1, row) && dark(right, row) && dark(right + 1, row) && light(right + 2, row))
            << "right frame, row " << row;
    }

    int blocks = 0, uniform = 0;
    for (int y = 0; y + 1 < 2 * f.shownHeight; y += 2)
        for (int x = 0; x + 1 < 2 * f.shownWidth; x += 2) {
            const QRgb c = img.pixel(x, y);
            if (qGray(c) > 240)
                continue; // paper
            ++blocks;
            uniform += img.pixel(x + 1, y) == c && img.pixel(x, y + 1) == c && img.pixel(x + 1, y + 1) == c;
        }
    ASSERT_GT(blocks, 1000);
    EXPECT_LT(uniform, blocks * 9 / 10) << uniform << " of " << blocks << " inked 2x2 blocks are one colour";
}

TEST_P(FinerSchematic, NothingColouredInTheStripTheBoxCutsOff)
{
    const Finer& f = GetParam();
    const QImage img = finer();
    ASSERT_FALSE(img.isNull());
    int coloured = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((x >= 2 * f.shownWidth || y >= 2 * f.shownHeight) && chroma(img.pixel(x, y)) > 60)
                ++coloured;
    EXPECT_EQ(coloured, 0);
}

INSTANTIATE_TEST_SUITE_P(Pictures, FinerSchematic, ::testing::ValuesIn(kFiner),
                         [](const auto& param) { return param.param.name; });

// ---------------------------------------------------------------------- icon

class ThemeIcon : public ::testing::TestWithParam<int> {};

TEST_P(ThemeIcon, SquarePngWithTransparentCornersAndAnOpaqueArrow)
{
    const int size = GetParam();
    const QImage img = load("velandra-" + std::to_string(size) + ".png", QImage::Format_ARGB32);
    ASSERT_EQ(img.size(), QSize(size, size));
    for (const QPoint corner : {QPoint(0, 0), QPoint(size - 1, 0), QPoint(0, size - 1), QPoint(size - 1, size - 1)})
        EXPECT_EQ(qAlpha(img.pixel(corner)), 0) << "corner " << corner.x() << "," << corner.y();
    EXPECT_EQ(qAlpha(img.pixel(size / 4, size / 2)), 255) << "shaft";
    EXPECT_EQ(qAlpha(img.pixel(size * 3 / 4, size / 2)), 255) << "head";
    EXPECT_GT(qGray(img.pixel(size / 4, size * 3 / 8)), 150) << "light upper half";
    EXPECT_LT(qGray(img.pixel(size * 3 / 4, size * 5 / 8)), 40) << "black lower half";
}

INSTANTIATE_TEST_SUITE_P(Sizes, ThemeIcon, ::testing::Values(16, 22, 24, 32, 48, 64, 128, 256));

// The theme's 16 and 32 pixel icons are the .ico's images, pixel for pixel, not a rendering of the outlines.
TEST(ThemeIconPixels, SmallSizesAreTheIcoImages)
{
    QImageReader ico(assetPath("velandra.ico"));
    ASSERT_EQ(ico.imageCount(), 2);
    int compared = 0;
    for (int i = 0; i < ico.imageCount(); ++i) {
        ASSERT_TRUE(ico.jumpToImage(i));
        const QImage fromIco = ico.read().convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(fromIco.isNull()) << ico.errorString().toStdString();
        const int size = fromIco.width();
        const QImage png = load("velandra-" + std::to_string(size) + ".png", QImage::Format_ARGB32);
        ASSERT_EQ(png.size(), fromIco.size()) << size;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const QRgb a = fromIco.pixel(x, y), b = png.pixel(x, y);
                const bool same = qAlpha(a) == 0 ? qAlpha(b) == 0 : a == b;
                ASSERT_TRUE(same) << size << "px at " << x << "," << y;
            }
        ++compared;
    }
    EXPECT_EQ(compared, 2);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv); // loads the jpeg and ico image format plugins
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
