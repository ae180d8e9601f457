#include "SvgPicture.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestSvgPicture : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void renderedAheadLooksLikeItsOwnRendering();

private:
    QTemporaryDir m_dir;
    QString m_drawing;
};

void TestSvgPicture::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_drawing = m_dir.filePath(QStringLiteral("drawing.svg"));
    QFile file(m_drawing);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 40 20">
                    <rect x="2" y="2" width="36" height="16" rx="3" fill="#2a6" stroke="#123"/>
                    <circle cx="12" cy="10" r="4" fill="#d33"/></svg>)");
}

void TestSvgPicture::renderedAheadLooksLikeItsOwnRendering()
{
    const auto look = [this](QSize size) {
        SvgPicture picture(m_drawing);
        picture.resize(size);
        return picture.grab().toImage();
    };
    const QImage own = look({80, 60});
    const QImage otherSize = look({60, 30});

    SvgPicture::renderAhead(m_drawing, {80, 60});
    QCOMPARE(look({80, 60}), own);          // takes the picture rendered ahead
    QCOMPARE(look({60, 30}), otherSize);    // a picture of another size renders its own
    QCOMPARE(look({80, 60}), own);          // and once taken, the next renders its own again
    SvgPicture::renderAhead(m_dir.filePath(QStringLiteral("missing.svg")), {80, 60}); // no harm
}

QTEST_MAIN(TestSvgPicture)
#include "tst_svgpicture.moc"
