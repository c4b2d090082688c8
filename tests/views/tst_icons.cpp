#include <QDirIterator>
#include <QImage>
#include <QImageReader>
#include <QtTest>

// The symbols are tinted where they are used: every painted pixel takes the tint and only
// transparency shows through. A symbol with a light-coloured part (an arrow drawn in white on
// a filled circle) would come out as a plain disc, so the parts that should stand out are cut
// out of the shape instead.
class TestIcons : public QObject {
    Q_OBJECT

private slots:
    void symbolsArePaintedInOneDarkColour_data() {
        QTest::addColumn<QString>("path");
        QDirIterator icons(":/qt/qml/Rondevo/icons", {"*.svg"});
        while (icons.hasNext()) {
            const QString path = icons.next();
            // The brand mark is shown in its own colours, untinted.
            if (!path.endsWith("/BrandMark.svg"))
                QTest::newRow(qPrintable(QFileInfo(path).fileName())) << path;
        }
    }

    void symbolsArePaintedInOneDarkColour() {
        QFETCH(QString, path);
        QImageReader reader(path);
        reader.setScaledSize(QSize(48, 48));
        const QImage image = reader.read().convertToFormat(QImage::Format_ARGB32);
        QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
        int painted = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (pixel.alpha() < 128)
                    continue;
                ++painted;
                QVERIFY2(pixel.lightness() < 96,
                         qPrintable(
                             QString("light paint at %1,%2: %3").arg(x).arg(y).arg(pixel.name())));
            }
        }
        QVERIFY(painted > 0);
    }

    // The send and attach buttons show a symbol, not a disc: the middle is cut out.
    void filledCircleSymbolsShowTheirGlyph_data() {
        QTest::addColumn<QString>("symbol");
        QTest::newRow("send") << "arrow.up.circle.fill";
        QTest::newRow("attach") << "plus.circle.fill";
    }

    void filledCircleSymbolsShowTheirGlyph() {
        QFETCH(QString, symbol);
        QImageReader reader(":/qt/qml/Rondevo/icons/" + symbol + ".svg");
        reader.setScaledSize(QSize(48, 48));
        const QImage image = reader.read().convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!image.isNull());
        QCOMPARE(image.pixelColor(24, 24).alpha(), 0);  // the glyph
        QCOMPARE(image.pixelColor(24, 5).alpha(), 255); // the disc
    }
};

QTEST_MAIN(TestIcons)
#include "tst_icons.moc"
