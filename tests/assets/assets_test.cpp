// Checks on the committed pictures: the four schematics load at their exact
// sizes and keep everything that matters inside the part the diagram box
// shows; the window icon holds its two 4-bit images drawn by the arrow rules.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QImageReader>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

QString assetPath(const char* name)
{
    return QStringLiteral(VELANDRA_ASSETS_DIR "/") + QLatin1String(name);
}

QByteArray readAll(const char* name)
{
    QFile f(assetPath(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

int chroma(QRgb c)
{
    const int r = qRed(c), g = qGreen(c), b = qBlue(c);
    return std::max({r, g, b}) - std::min({r, g, b});
}

// ---------------------------------------------------------------- schematics

struct Schematic {
    const char* file;
    int width, height;           // image size
    int frameRight, frameBottom; // the image's own frame line
    int shownWidth, shownHeight; // what the box shows inside its sunken frame
};

// The box shows the image unscaled from its top-left corner; its 2 px sunken
// frame leaves (box size - 4) pixels of the image on screen.
const Schematic kSchematics[] = {
    {"current_sensor.jpg", 569, 396, 565, 391, 569 - 4, 393 - 4},
    {"voltage_sensor.jpg", 485, 387, 483, 385, 481 - 4, 385 - 4},
    {"bridge_transducer.jpg", 763, 267, 757, 264, 753 - 4, 265 - 4},
    {"linearized_bridge.jpg", 633, 422, 630, 418, 633 - 4, 417 - 4},
};

void PrintTo(const Schematic& s, std::ostream* os)
{
    *os << s.file;
}

class SchematicTest : public ::testing::TestWithParam<Schematic> {};

TEST_P(SchematicTest, LoadsAsJpegAtItsExactSize)
{
    const Schematic& s = GetParam();
    QImageReader reader(assetPath(s.file));
    EXPECT_EQ(reader.format(), "jpeg");
    const QImage img = reader.read();
    ASSERT_FALSE(img.isNull()) << s.file << ": " << reader.errorString().toStdString();
    EXPECT_EQ(img.width(), s.width);
    EXPECT_EQ(img.height(), s.height);
}

// Thin coloured lines and 10-12 px text smear with chroma subsampling.
TEST_P(SchematicTest, KeepsFullColourResolution)
{
    const Schematic& s = GetParam();
    const QByteArray d = readAll(s.file);
    ASSERT_FALSE(d.isEmpty());
    int sof = -1;
    for (int i = 0; i + 1 < d.size(); ++i) {
        const auto m = static_cast<uint8_t>(d[i + 1]);
        if (static_cast<uint8_t>(d[i]) == 0xFF && (m == 0xC0 || m == 0xC1 || m == 0xC2)) {
            sof = i;
            break;
        }
    }
    ASSERT_GE(sof, 0) << "no SOF marker";
    const int components = static_cast<uint8_t>(d[sof + 9]);
    ASSERT_EQ(components, 3);
    for (int c = 0; c < components; ++c)
        EXPECT_EQ(static_cast<uint8_t>(d[sof + 10 + 3 * c + 1]), 0x11)
            << s.file << ": component " << c << " is subsampled";
}

TEST_P(SchematicTest, FrameLinesWhereTheBoxExpectsThem)
{
    const Schematic& s = GetParam();
    const QImage img(assetPath(s.file));
    ASSERT_FALSE(img.isNull());
    auto dark = [&](int x, int y) { return qGray(img.pixel(x, y)) < 96; };
    for (int y : {s.frameBottom / 4, s.frameBottom / 2, 3 * s.frameBottom / 4}) {
        EXPECT_TRUE(dark(0, y)) << s.file << " left frame, row " << y;
        EXPECT_TRUE(dark(s.frameRight, y)) << s.file << " right frame, row " << y;
        EXPECT_FALSE(dark(s.frameRight + 1, y)) << s.file << " margin, row " << y;
    }
    for (int x : {s.frameRight / 4, s.frameRight / 2, 3 * s.frameRight / 4}) {
        EXPECT_TRUE(dark(x, 0)) << s.file << " top frame, column " << x;
        EXPECT_TRUE(dark(x, s.frameBottom)) << s.file << " bottom frame, column " << x;
    }
}

// The strip that the box cuts off may hold the frame and white margin only:
// no wire, symbol or label (all green or blue) may reach into it.
TEST_P(SchematicTest, NothingColouredInTheStripTheBoxCutsOff)
{
    const Schematic& s = GetParam();
    const QImage img = QImage(assetPath(s.file)).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(img.isNull());
    int coloured = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((x >= s.shownWidth || y >= s.shownHeight) && chroma(img.pixel(x, y)) > 60)
                ++coloured;
    EXPECT_EQ(coloured, 0) << s.file;

    // ...while the shown part does carry the drawing: green wires, blue text.
    int green = 0, blue = 0;
    for (int y = 0; y < s.shownHeight; ++y)
        for (int x = 0; x < s.shownWidth; ++x) {
            const QRgb c = img.pixel(x, y);
            if (chroma(c) <= 60)
                continue;
            if (qGreen(c) > qRed(c) + 40 && qGreen(c) > qBlue(c) + 40)
                ++green;
            else if (qBlue(c) > qRed(c) + 40 && qBlue(c) > qGreen(c) + 40)
                ++blue;
        }
    EXPECT_GT(green, 2000) << s.file;
    EXPECT_GT(blue, 1000) << s.file;
}

INSTANTIATE_TEST_SUITE_P(Pictures, SchematicTest, ::testing::ValuesIn(kSchematics), [](const auto& param) {
    std::string n = param.param.file;
    return n.substr(0, n.find('.'));
});

TEST(DesktopIcon, ScalableAndThemeImagesLoad)
{
    const QImage png(assetPath("velandra-256.png"));
    EXPECT_EQ(png.size(), QSize(256, 256));
    EXPECT_EQ(qAlpha(png.pixel(0, 0)), 0);
    EXPECT_GT(qAlpha(png.pixel(128, 128)), 200); // on the shaft
    QFile svg(assetPath("velandra.svg"));
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    EXPECT_TRUE(svg.readAll().contains("<svg"));
}

// ---------------------------------------------------------------------- icon

uint16_t u16(const QByteArray& d, int at)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(d[at]) | static_cast<uint8_t>(d[at + 1]) << 8);
}

uint32_t u32(const QByteArray& d, int at)
{
    return u16(d, at) | static_cast<uint32_t>(u16(d, at + 2)) << 16;
}

// One decoded image of the .ico: colour of each pixel, nullopt = transparent.
struct IconImage {
    int size = 0;
    int bitCount = 0;
    std::vector<std::optional<QRgb>> px;
    std::optional<QRgb> at(int x, int y) const { return px[y * size + x]; }
};

std::vector<IconImage> decodeIco(const QByteArray& d)
{
    std::vector<IconImage> out;
    if (d.size() < 6 || u16(d, 0) != 0 || u16(d, 2) != 1)
        return out;
    const int count = u16(d, 4);
    for (int i = 0; i < count; ++i) {
        const int e = 6 + 16 * i;
        const int size = static_cast<uint8_t>(d[e]);
        const int off = static_cast<int>(u32(d, e + 12));
        IconImage im;
        im.size = size;
        im.bitCount = u16(d, off + 14);
        const int hdr = static_cast<int>(u32(d, off));
        if (im.bitCount != 4 || static_cast<int>(u32(d, off + 8)) != 2 * size) {
            out.push_back(im);
            continue;
        }
        const int pal = off + hdr;
        const int xorAt = pal + 16 * 4;
        const int xorStride = (size * 4 + 31) / 32 * 4;
        const int andAt = xorAt + xorStride * size;
        const int andStride = (size + 31) / 32 * 4;
        im.px.resize(size * size);
        for (int y = 0; y < size; ++y) {
            const int row = size - 1 - y; // rows are stored bottom-up
            for (int x = 0; x < size; ++x) {
                const bool transparent = static_cast<uint8_t>(d[andAt + row * andStride + x / 8]) & (0x80 >> (x % 8));
                if (transparent)
                    continue;
                const auto b = static_cast<uint8_t>(d[xorAt + row * xorStride + x / 2]);
                const int idx = x % 2 == 0 ? b >> 4 : b & 0x0F;
                const int p = pal + 4 * idx;
                im.px[y * size + x] =
                    qRgb(static_cast<uint8_t>(d[p + 2]), static_cast<uint8_t>(d[p + 1]), static_cast<uint8_t>(d[p]));
            }
        }
        out.push_back(im);
    }
    return out;
}

const QRgb kLight = qRgb(192, 192, 192);
const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kDark = qRgb(128, 128, 128);
enum class Px { Clear, Light, Black, Dark };

struct KeyPixel {
    int size, x, y;
    Px want;
    const char* what;
};

const KeyPixel kKeyPixels[] = {
    // 32 x 32: head from column 19, rows 3..28; tip column 31, rows 15/16
    {32, 31, 15, Px::Light, "tip, upper"},
    {32, 31, 16, Px::Black, "tip, lower"},
    {32, 31, 14, Px::Clear, "above the tip"},
    {32, 31, 17, Px::Clear, "below the tip"},
    {32, 19, 3, Px::Light, "head, top corner"},
    {32, 19, 2, Px::Clear, "above the head"},
    {32, 19, 28, Px::Black, "head, bottom corner"},
    {32, 19, 29, Px::Clear, "below the head"},
    {32, 25, 9, Px::Light, "upper edge, one pixel per row"},
    {32, 25, 8, Px::Clear, "outside the upper edge"},
    {32, 25, 22, Px::Black, "lower edge, one pixel per row"},
    {32, 25, 23, Px::Clear, "outside the lower edge"},
    {32, 18, 11, Px::Light, "shaft, top row"},
    {32, 18, 10, Px::Clear, "above the shaft"},
    {32, 18, 20, Px::Black, "shaft, bottom row"},
    {32, 18, 21, Px::Clear, "below the shaft"},
    {32, 12, 15, Px::Light, "last light row"},
    {32, 12, 16, Px::Black, "first black row"},
    {32, 5, 16, Px::Dark, "wedge, widest at the centre line"},
    {32, 0, 0, Px::Clear, "corner"},
    {32, 31, 31, Px::Clear, "corner"},
    {32, 0, 10, Px::Clear, "left edge above the shaft"},
    // 16 x 16: head from column 9, rows 1..14; tip column 15, rows 7/8
    {16, 15, 7, Px::Light, "tip, upper"},
    {16, 15, 8, Px::Black, "tip, lower"},
    {16, 15, 6, Px::Clear, "above the tip"},
    {16, 15, 9, Px::Clear, "below the tip"},
    {16, 9, 1, Px::Light, "head, top corner"},
    {16, 9, 0, Px::Clear, "above the head"},
    {16, 9, 14, Px::Black, "head, bottom corner"},
    {16, 9, 15, Px::Clear, "below the head"},
    {16, 12, 4, Px::Light, "upper edge, one pixel per row"},
    {16, 12, 3, Px::Clear, "outside the upper edge"},
    {16, 8, 5, Px::Light, "shaft, top row"},
    {16, 8, 4, Px::Clear, "above the shaft"},
    {16, 8, 10, Px::Black, "shaft, bottom row"},
    {16, 8, 11, Px::Clear, "below the shaft"},
    {16, 6, 7, Px::Light, "last light row"},
    {16, 6, 8, Px::Black, "first black row"},
    {16, 0, 0, Px::Clear, "corner"},
    {16, 15, 15, Px::Clear, "corner"},
};

struct Wedge {
    int size, firstShaftRow;
    std::vector<int> widths;
    int lastLightRow;
};

const Wedge kWedges[] = {
    {32, 11, {1, 2, 3, 4, 5, 6, 5, 4, 3, 2}, 15},
    {16, 5, {1, 2, 3, 3, 2, 1}, 7},
};

class IconTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QByteArray d = readAll("velandra.ico");
        ASSERT_FALSE(d.isEmpty());
        images = decodeIco(d);
        ASSERT_EQ(images.size(), 2u);
    }
    const IconImage* image(int size) const
    {
        for (const auto& im : images)
            if (im.size == size)
                return &im;
        return nullptr;
    }
    std::vector<IconImage> images;
};

TEST_F(IconTest, HoldsA32AndA16ImageAt4BitsPerPixel)
{
    for (int size : {32, 16}) {
        const IconImage* im = image(size);
        ASSERT_NE(im, nullptr) << size;
        EXPECT_EQ(im->bitCount, 4) << size;
    }
}

TEST_F(IconTest, KeyPixelsFollowTheArrowRules)
{
    for (const KeyPixel& k : kKeyPixels) {
        const IconImage* im = image(k.size);
        ASSERT_NE(im, nullptr);
        ASSERT_FALSE(im->px.empty());
        const auto got = im->at(k.x, k.y);
        const std::string where =
            std::to_string(k.size) + "px (" + std::to_string(k.x) + "," + std::to_string(k.y) + ") " + k.what;
        switch (k.want) {
        case Px::Clear: EXPECT_FALSE(got.has_value()) << where; break;
        case Px::Light: EXPECT_EQ(got, std::optional<QRgb>(kLight)) << where; break;
        case Px::Black: EXPECT_EQ(got, std::optional<QRgb>(kBlack)) << where; break;
        case Px::Dark: EXPECT_EQ(got, std::optional<QRgb>(kDark)) << where; break;
        }
    }
}

TEST_F(IconTest, DarkWedgeWidthPerShaftRow)
{
    for (const Wedge& w : kWedges) {
        const IconImage* im = image(w.size);
        ASSERT_NE(im, nullptr);
        ASSERT_FALSE(im->px.empty());
        for (size_t i = 0; i < w.widths.size(); ++i) {
            const int y = w.firstShaftRow + static_cast<int>(i);
            const int width = w.widths[i];
            const QRgb half = y <= w.lastLightRow ? kLight : kBlack;
            for (int x = 0; x < width; ++x)
                EXPECT_EQ(im->at(x, y), std::optional<QRgb>(kDark)) << w.size << "px row " << y << " column " << x;
            EXPECT_EQ(im->at(width, y), std::optional<QRgb>(half))
                << w.size << "px row " << y << ": wedge wider than " << width;
        }
    }
}

// Every opaque pixel is one of the three arrow colours.
TEST_F(IconTest, UsesOnlyTheArrowColours)
{
    for (const auto& im : images)
        for (const auto& p : im.px) {
            if (p) {
                EXPECT_TRUE(*p == kLight || *p == kBlack || *p == kDark) << im.size;
            }
        }
}

// What the window system gets through Qt: both images, transparent ground.
TEST(IconThroughQt, DecodesBothImagesWithTransparency)
{
    QImageReader reader(assetPath("velandra.ico"));
    ASSERT_TRUE(reader.canRead()) << reader.errorString().toStdString();
    ASSERT_EQ(reader.imageCount(), 2);
    std::vector<int> sizes;
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(reader.jumpToImage(i));
        const QImage img = reader.read();
        ASSERT_FALSE(img.isNull());
        const int n = img.width();
        sizes.push_back(n);
        EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0) << n;
        EXPECT_EQ(qAlpha(img.pixel(n - 1, n / 2)), 255) << n << " tip";
    }
    EXPECT_EQ(sizes, (std::vector<int>{32, 16}));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv); // image format plugins
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
