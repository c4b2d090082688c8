/*
 * Checks how a picked picture is turned into the JPEG that is sent, and what happens to picture
 * items destroyed while their image is being decoded. The helpers build input in memory, including
 * EXIF tags and false PNG headers, and the conversion tests pass it through
 * AvatarPhoto::jpegFromBytes, then decode the result to compare sizes and sample pixels. Colours
 * are compared loosely because JPEG is lossy. The last test takes another path: it loads a QML
 * item from a scripted HTTPS server and holds the decoding until the item is gone.
 */
#include "api/APIError.h"
#include "components/CircleImage.h"
#include "components/RemoteImage.h"
#include "images/BoundedImageLoader.h"
#include "profile/AvatarPhoto.h"
#include "shell/AppAssembly.h"
#include "support/HeldDecoding.h"
#include "support/PictureBytes.h"
#include "support/ScriptedHttpsServer.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QSemaphore>
#include <QtEndian>
#include <QtTest>

#include <memory>

// A statically linked QML plugin has to be named here, or the "import Rondevo" in
// pictureItemsGoneWhileDecoding may not resolve.
Q_IMPORT_QML_PLUGIN(RondevoPlugin)

using namespace rondevo;
using namespace rondevo::test;

namespace {

// Ends the whole run if writing fails, as a broken input would make the tests below meaningless.
QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(95);
    if (!writer.write(image))
        qFatal("could not write the test picture");
    return bytes;
}

// A JPEG carrying an EXIF orientation, as cameras write them: an APP1 segment right after
// the start-of-image marker, holding a big-endian TIFF header and one IFD entry 0x0112.
QByteArray withOrientation(const QByteArray& jpeg, quint16 orientation) {
    // The lengths are given explicitly because these literals contain zero bytes, at which a plain
    // C string would end.
    QByteArray tiff("MM\0*", 4);
    tiff += QByteArray("\0\0\0\x08", 4);     // the first IFD follows the header
    tiff += QByteArray("\0\x01", 2);         // one entry
    tiff += QByteArray("\x01\x12\0\x03", 4); // Orientation, SHORT
    tiff += QByteArray("\0\0\0\x01", 4);     // one value
    // A SHORT fills the first two bytes of the four-byte value field, high byte first; the two
    // zeros that follow are padding.
    tiff += char(orientation >> 8);
    tiff += char(orientation & 0xff);
    tiff += QByteArray("\0\0", 2);
    tiff += QByteArray("\0\0\0\0", 4); // no next IFD
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xFF\xE1", 2);
    // The segment length counts its own two bytes but not the marker. Here the TIFF part is 26
    // bytes and the payload 32, so the length is 34.
    const quint16 length = quint16(payload.size() + 2);
    segment += char(length >> 8);
    segment += char(length & 0xff);
    segment += payload;
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// The CRC-32 that PNG chunks carry, worked bit by bit. The subtraction gives all ones when the low
// bit is set and zero otherwise, so the polynomial is applied without a branch.
quint32 crc32(const QByteArray& data) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : data) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A real PNG whose header claims another size: nothing but the header is ever looked at.
QByteArray pngClaiming(int width, int height) {
    QImage small(4, 4, QImage::Format_RGB32);
    small.fill(Qt::red);
    QByteArray png = encoded(small, "png");
    // Signature (8), length (4), "IHDR" (4), then width and height.
    qToBigEndian(quint32(width), png.data() + 16);
    qToBigEndian(quint32(height), png.data() + 20);
    // The checksum covers the chunk type and its 13 data bytes, 17 bytes from offset 12, and so
    // sits at 29. Left stale, it could get the picture refused for damage and not for its size.
    qToBigEndian(crc32(png.mid(12, 17)), png.data() + 29);
    return png;
}

bool near(QRgb actual, QColor expected) {
    return std::abs(qRed(actual) - expected.red()) < 40 &&
           std::abs(qGreen(actual) - expected.green()) < 40 &&
           std::abs(qBlue(actual) - expected.blue()) < 40;
}

// Returns an empty string when nothing was thrown. An error with a status becomes "status N", so
// it can never match the text expected of a refusal made on the device.
QString failureOf(const QByteArray& bytes) {
    try {
        AvatarPhoto::jpegFromBytes(bytes);
    } catch (const APIError& error) {
        return error.status() == 0 ? error.message()
                                   : QStringLiteral("status %1").arg(error.status());
    }
    return {};
}

} // namespace

class TestAvatarPhoto : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests; the picture test at the end fetches over HTTPS and needs the
    // test authority accepted.
    void initTestCase() { ScriptedHttpsServer::trustTestCa(); }

    // The long side is limited to 1600: 4000×3000 shrinks by 0.4 to 1600×1200, and upright
    // pictures shrink alike. Anything within the limit keeps its size.
    void scaledDownNeverUp_data() {
        QTest::addColumn<QSize>("picked");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QSize>("sent");
        QTest::newRow("4000×3000 landscape")
            << QSize(4000, 3000) << QByteArray("jpeg") << QSize(1600, 1200);
        QTest::newRow("3000×4000 portrait")
            << QSize(3000, 4000) << QByteArray("png") << QSize(1200, 1600);
        QTest::newRow("1000×800 kept")
            << QSize(1000, 800) << QByteArray("jpeg") << QSize(1000, 800);
        QTest::newRow("1600 exactly") << QSize(1600, 900) << QByteArray("png") << QSize(1600, 900);
        QTest::newRow("tiny kept") << QSize(3, 2) << QByteArray("png") << QSize(3, 2);
    }

    void scaledDownNeverUp() {
        QFETCH(QSize, picked);
        QFETCH(QByteArray, format);
        QFETCH(QSize, sent);
        QImage image(picked, QImage::Format_RGB32);
        image.fill(QColor(40, 120, 200));
        const QByteArray jpeg = AvatarPhoto::jpegFromBytes(encoded(image, format.constData()));
        // These two bytes open a JPEG, so the PNG rows also show that the format is converted.
        QVERIFY(jpeg.startsWith("\xFF\xD8"));
        const QImage result = QImage::fromData(jpeg, "JPEG");
        QCOMPARE(result.size(), sent);
        QVERIFY(near(result.pixel(result.width() / 2, result.height() / 2), QColor(40, 120, 200)));
    }

    void exifOrientationIsApplied() {
        // Left half red, right half blue, stored sideways as a camera held upright stores it.
        QImage stored(80, 40, QImage::Format_RGB32);
        stored.fill(Qt::blue);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                stored.setPixel(x, y, qRgb(255, 0, 0));
        const QByteArray camera = withOrientation(encoded(stored, "jpeg"), 6); // turn 90° clockwise
        const QImage upright = QImage::fromData(AvatarPhoto::jpegFromBytes(camera), "JPEG");
        QCOMPARE(upright.size(), QSize(40, 80));
        QVERIFY(near(upright.pixel(20, 10), Qt::red)); // the left half is now on top
        QVERIFY(near(upright.pixel(20, 70), Qt::blue));

        // Scaled down and turned: the long side ends up upright, the shape kept.
        QImage large(4000, 2000, QImage::Format_RGB32);
        large.fill(Qt::blue);
        for (int y = 0; y < 2000; ++y)
            for (int x = 0; x < 2000; ++x)
                large.setPixel(x, y, qRgb(255, 0, 0));
        // Turned, 4000×2000 becomes 2000×4000, and a factor of 0.4 gives 800×1600. Red then fills
        // the rows above 800, so the samples at 200 and 1400 lie well inside their halves.
        const QImage turned = QImage::fromData(
            AvatarPhoto::jpegFromBytes(withOrientation(encoded(large, "jpeg"), 6)), "JPEG");
        QCOMPARE(turned.size(), QSize(800, 1600));
        QVERIFY(near(turned.pixel(400, 200), Qt::red));
        QVERIFY(near(turned.pixel(400, 1400), Qt::blue));

        // Without the tag the same pixels stay as stored.
        const QImage plain =
            QImage::fromData(AvatarPhoto::jpegFromBytes(encoded(stored, "jpeg")), "JPEG");
        QCOMPARE(plain.size(), QSize(80, 40));
    }

    void transparencyBecomesWhite() {
        QImage image(20, 20, QImage::Format_ARGB32);
        // The left half stays transparent and the right becomes opaque green. Qt::transparent is
        // black with zero alpha, so merely dropping the alpha would turn the left half black.
        image.fill(Qt::transparent);
        for (int x = 10; x < 20; ++x)
            for (int y = 0; y < 20; ++y)
                image.setPixel(x, y, qRgba(0, 128, 0, 255));
        const QImage result =
            QImage::fromData(AvatarPhoto::jpegFromBytes(encoded(image, "png")), "JPEG");
        QVERIFY(!result.hasAlphaChannel());
        // Both samples keep away from the edge at x = 10, where JPEG compression smears the
        // colours.
        QVERIFY(near(result.pixel(2, 10), Qt::white));
        QVERIFY(near(result.pixel(17, 10), QColor(0, 128, 0)));
    }

    void refusals_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not a picture") << QByteArray("%PDF-1.7 not pixels at all");
        QTest::newRow("empty") << QByteArray();
        // One pixel over the limit for a side, though the area is tiny.
        QTest::newRow("a side over 20000 px") << pngClaiming(20001, 10);
        // Both sides are within 20000, but 12000 × 9000 is 108 million pixels, so the area limit
        // alone must refuse it.
        QTest::newRow("over 100 megapixels") << pngClaiming(12000, 9000);
        // The signature and the header chunk take 33 bytes, so the size can be read but the pixels
        // are missing.
        QTest::newRow("a header and nothing else")
            << encoded(QImage(8, 8, QImage::Format_RGB32), "png").left(40);
    }

    void refusals() {
        QFETCH(QByteArray, bytes);
        QCOMPARE(failureOf(bytes), QString("Unable to read this image."));
    }

    // An avatar's circle or a chat photo may go while its picture is decoded (a list scrolled
    // on, a screen closed): the item goes at once, and the decoding's result, when it comes,
    // reaches nothing.
    void pictureItemsGoneWhileDecoding_data() {
        QTest::addColumn<QByteArray>("item");
        QTest::newRow("avatar") << QByteArray(
            "CircleImage { width: 40; height: 40; source: \"%1\" }");
        QTest::newRow("chat photo") << QByteArray("RemoteImage { maxWidth: 300; source: \"%1\" }");
    }

    // Declared first, the held decoding is destroyed last, after the item, the engine and the
    // server.
    void pictureItemsGoneWhileDecoding() {
        QFETCH(QByteArray, item);
        HeldDecoding decoding;
        ScriptedHttpsServer server;
        server.setFallback([](const RecordedRequest&) {
            return ScriptedReply{200, pngBytes(QSize(640, 480)), "image/png"};
        });
        QQmlEngine engine;
        engine.addImportPath(AppAssembly::moduleImportPath());
        QQmlComponent component(&engine);
        component.setData(
            "import Rondevo\n" +
                QString::fromLatin1(item).arg(server.baseUrl("/picture.png").toString()).toUtf8(),
            QUrl());
        std::unique_ptr<QObject> picture(component.create());
        QVERIFY2(picture, qPrintable(component.errorString()));
        // The item must not go before its decoding has begun, or the case under test would not
        // arise.
        QTRY_COMPARE(decoding.entered(), 1);
        QCOMPARE(picture->property("status").toInt(), int(CircleImage::Loading));
        picture.reset();
        decoding.release();
        QTRY_COMPARE(decoding.finished(), 1);
        // Delivers whatever the finished decoding may have queued for this thread, so a result
        // sent to the destroyed item would surface here.
        QCoreApplication::processEvents();
        QCOMPARE(server.requests().size(), 1);
    }
};

QTEST_MAIN(TestAvatarPhoto)
#include "tst_avatarphoto.moc"
