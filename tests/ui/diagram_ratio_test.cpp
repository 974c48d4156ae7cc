// The schematics and the window icon at the scale factor this run was started with (QT_SCALE_FACTOR,
// repeated by CTest at 1, 1.5 and 2): at 1 the JPEG exactly as before; at 2 the @2x rendering one to one
// on device pixels; in between the finer rendering resampled, with the same layout in logical pixels.

#include "ui/diagram_box.h"
#include "ui/finer_picture.h"

#include <QApplication>
#include <QImage>
#include <QTest>

#include <cmath>
#include <cstdlib>

namespace {

// Mean grey difference per pixel; both images the same size.
double meanDifference(const QImage& a, const QImage& b)
{
    double total = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            total += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y)));
    return total / (double(a.width()) * a.height());
}

} // namespace

class DiagramRatioTest : public QObject {
    Q_OBJECT

private:
    qreal ratio_ = 1;

private slots:
    void initTestCase()
    {
        QApplication::setStyle(QStringLiteral("Fusion"));
        ratio_ = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble();
        QVERIFY(ratio_ >= 1);
    }

    void schematic_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("boxSize"); // the diagram box of the calculator window, in logical pixels
        QTest::newRow("corrente") << QStringLiteral("current_sensor") << QSize(569, 393);
        QTest::newRow("tensione") << QStringLiteral("voltage_sensor") << QSize(481, 385);
        QTest::newRow("ponte") << QStringLiteral("bridge_transducer") << QSize(753, 265);
        QTest::newRow("linearizzato") << QStringLiteral("linearized_bridge") << QSize(633, 417);
    }

    void schematic()
    {
        QFETCH(QString, name);
        QFETCH(QSize, boxSize);
        velandra::ui::DiagramBox box(QStringLiteral(":/assets/%1.jpg").arg(name), nullptr);
        box.resize(boxSize);
        QCOMPARE(box.devicePixelRatioF(), ratio_);

        const QPixmap grabbed = box.grab();
        QCOMPARE(grabbed.size(), boxSize * ratio_);
        const QRect logical = box.contentsRect();
        const QRect device(QPoint(qRound(logical.x() * ratio_), qRound(logical.y() * ratio_)), logical.size() * ratio_);
        const QImage shown = grabbed.toImage().copy(device).convertToFormat(QImage::Format_RGB32);
        const QImage base = QImage(QStringLiteral(":/assets/%1.jpg").arg(name)).convertToFormat(QImage::Format_RGB32);
        const QImage finer =
            QImage(QStringLiteral(":/assets/%1@2x.png").arg(name)).convertToFormat(QImage::Format_RGB32);
        QVERIFY(!base.isNull() && !finer.isNull());

        if (ratio_ == 1) {
            QCOMPARE(shown, base.copy(QRect(QPoint(0, 0), logical.size())));
        } else if (ratio_ == 2) {
            QCOMPARE(shown, finer.copy(QRect(QPoint(0, 0), device.size())));
        } else {
            // Same picture, cut at the same logical edges, as the 1x one...
            const QImage back = shown.scaled(logical.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            const double fromBase = meanDifference(back, base.copy(QRect(QPoint(0, 0), logical.size())));
            QVERIFY2(fromBase < 4, qPrintable(QString::number(fromBase)));
            // ...but drawn from the finer rendering, not from the 1x pixels blown up.
            const QImage finerAtRatio =
                finer.scaled(base.size() * ratio_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            const double fromFiner = meanDifference(shown, finerAtRatio.copy(QRect(QPoint(0, 0), device.size())));
            QVERIFY2(fromFiner < 0.5, qPrintable(QString::number(fromFiner)));
        }
    }

    // A window icon of N device pixels is the theme image of that size: the .ico's own pixels at 16 and 32,
    // the outlines above, so a title bar at scale 2 gets a 64 px arrow and not the 32 px one doubled.
    // Larger sizes come from the installed icon theme, not with every window.
    void icon_data()
    {
        QTest::addColumn<int>("size");
        for (int size : {16, 32, 48, 64})
            QTest::addRow("%d", size) << size;
    }

    void icon()
    {
        QFETCH(int, size);
        const QImage drawn = velandra::ui::applicationIcon()
                                 .pixmap(QSize(size, size), 1.0)
                                 .toImage()
                                 .convertToFormat(QImage::Format_ARGB32);
        const QImage expected = QImage(QStringLiteral(VELANDRA_ASSETS_DIR "/velandra-%1.png").arg(size))
                                    .convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(drawn.size(), QSize(size, size));
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const QRgb a = drawn.pixel(x, y), b = expected.pixel(x, y);
                if (qAlpha(a) != qAlpha(b) || (qAlpha(a) != 0 && a != b))
                    QFAIL(qPrintable(QStringLiteral("%1 px icon differs at %2,%3").arg(size).arg(x).arg(y)));
            }
    }
};

QTEST_MAIN(DiagramRatioTest)
#include "diagram_ratio_test.moc"
