#include "SvgPicture.h"
#include "SvgRendering.h"

#include <QPainter>
#include <QResource>
#include <QSvgRenderer>
#include <QTest>

namespace {

// The Start page's picture, which the build renders ahead at its size on the page.
const QString Drawing = QStringLiteral(":/pictures/isolator-module.svg");
constexpr QSize RenderedSize(201, 161);

// The drawing rendered from the SVG, on the face a picture is grabbed on.
QImage rendered(const QWidget& picture, QSize size, QImage::Format format)
{
    const auto drawing = SvgRendering::openDrawing(Drawing);
    QImage expected(size, format);
    expected.fill(picture.palette().color(picture.backgroundRole()));
    QPainter painter(&expected);
    painter.drawImage(QPoint(0, 0), SvgRendering::render(*drawing, size, 1));
    return expected;
}

} // namespace

class TestSvgPicture : public QObject {
    Q_OBJECT

private slots:
    void renderedAheadLooksLikeItsOwnRendering_data();
    void renderedAheadLooksLikeItsOwnRendering();
    void showsRenderedAheadWithoutReadingTheDrawing();
};

// a table of cases, one row a line (kept as written):
// clang-format off
void TestSvgPicture::renderedAheadLooksLikeItsOwnRendering_data()
{
    QTest::addColumn<int>("scale");
    QTest::newRow("scale 1") << 1;
    QTest::newRow("scale 2") << 2;
}
// clang-format on

void TestSvgPicture::renderedAheadLooksLikeItsOwnRendering()
{
    QFETCH(int, scale);
    const QResource pixels(SvgRendering::renderedAheadName(Drawing, RenderedSize, scale));
    QVERIFY2(pixels.isValid(), qPrintable(pixels.fileName()));
    const auto drawing = SvgRendering::openDrawing(Drawing);
    const QImage own = SvgRendering::render(*drawing, RenderedSize, scale);
    QCOMPARE(pixels.compressionAlgorithm(), QResource::NoCompression);
    QCOMPARE(pixels.size(), own.sizeInBytes());
    QVERIFY(std::equal(own.constBits(), own.constBits() + own.sizeInBytes(), pixels.data()));
}

void TestSvgPicture::showsRenderedAheadWithoutReadingTheDrawing()
{
    SvgPicture picture(Drawing);
    picture.resize(RenderedSize);
    const QImage shown = picture.grab().toImage();
    QVERIFY(!picture.hasReadDrawing());
    QCOMPARE(shown, rendered(picture, RenderedSize, shown.format()));

    // A size the build did not render: the picture reads its drawing.
    SvgPicture other(Drawing);
    other.resize(100, 80);
    const QImage small = other.grab().toImage();
    QVERIFY(other.hasReadDrawing());
    QCOMPARE(small, rendered(other, {100, 80}, small.format()));
}

QTEST_MAIN(TestSvgPicture)
#include "tst_svgpicture.moc"

#include <algorithm>
