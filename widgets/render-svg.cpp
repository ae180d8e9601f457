// Renders one of the program's SVG drawings at build time, so that bitmaps always match the
// drawing: render-svg SVG WIDTH HEIGHT SCALE OUT
// OUT ending in ".png" is a PNG (the desktop icons); anything else gets the raw pixels of a
// picture rendered ahead (see SvgRendering.h), which the program shows without decoding.

#include "SvgRendering.h"

#include <QFile>
#include <QGuiApplication>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (argc != 6) {
        std::fprintf(stderr, "usage: render-svg SVG WIDTH HEIGHT SCALE OUT\n");
        return 64;
    }
    const auto drawing = SvgRendering::openDrawing(QString::fromLocal8Bit(argv[1]));
    const QSize size(QByteArray(argv[2]).toInt(), QByteArray(argv[3]).toInt());
    const int scale = QByteArray(argv[4]).toInt();
    if (!drawing->isValid() || size.isEmpty() || scale <= 0) {
        std::fprintf(stderr, "render-svg: cannot read %s, or size %sx%s@%s\n", argv[1], argv[2],
                     argv[3], argv[4]);
        return 1;
    }
    const QImage image = SvgRendering::render(*drawing, size, scale);
    const QString out = QString::fromLocal8Bit(argv[5]);
    if (out.endsWith(QLatin1String(".png")))
        return image.save(out, "PNG") ? 0 : 1;
    QFile file(out);
    const qsizetype bytes = image.sizeInBytes();
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char*>(image.constBits()), bytes) != bytes ||
        !file.flush()) {
        std::fprintf(stderr, "render-svg: cannot write %s: %s\n", argv[5],
                     qPrintable(file.errorString()));
        return 1;
    }
    return 0;
}
