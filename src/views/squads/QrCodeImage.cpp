/*
 * Encodes a text as a QR code with libqrencode and paints it as a Qt Quick item. setText() encodes
 * once into an image of one pixel per module, and paint() only enlarges that image, so resizing
 * needs no new encoding.
 */
#include "squads/QrCodeImage.h"

#include <QPainter>
#include <qrencode.h>

#include <memory>

namespace rondevo {

namespace {

constexpr int quietZone = 4;

struct QrCodeFree {
    void operator()(QRcode* code) const { QRcode_free(code); }
};

} // namespace

QrCodeImage::QrCodeImage(QQuickItem* parent)
    : QQuickPaintedItem(parent) {
    // Modules are squares: no smoothing between them.
    setAntialiasing(false);
}

void QrCodeImage::setText(const QString& text) {
    if (text == text_)
        return;
    text_ = text;
    modules_ = modules(text);
    emit textChanged();
    update();
}

QImage QrCodeImage::modules(const QString& text) {
    if (text.isEmpty())
        return {};
    const QByteArray bytes = text.toUtf8();
    // Version 0 lets the library pick the smallest code that holds the text. The result is
    // allocated by the library and must go back through QRcode_free, which the deleter does on
    // every return path.
    std::unique_ptr<QRcode, QrCodeFree> code(
        QRcode_encodeString8bit(bytes.constData(), 0, QR_ECLEVEL_M));
    if (!code)
        return {};
    const int width = code->width;
    QImage image(width + 2 * quietZone, width + 2 * quietZone, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    for (int y = 0; y < width; ++y)
        for (int x = 0; x < width; ++x)
            // The lowest bit of each byte tells whether the module is dark.
            if (code->data[y * width + x] & 1)
                image.setPixel(x + quietZone, y + quietZone, qRgb(0, 0, 0));
    return image;
}

QImage QrCodeImage::render(const QString& text, int moduleSize) {
    const QImage small = modules(text);
    if (small.isNull())
        return {};
    return small.scaled(small.size() * moduleSize, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

void QrCodeImage::paint(QPainter* painter) {
    if (modules_.isNull())
        return;
    // Whole pixels per module, centred: a fractional size would blur module edges.
    const QRectF bounds = boundingRect();
    const int side = int(std::min(bounds.width(), bounds.height()));
    // A code of 21 modules is 29 wide with its margins; in a 300 by 300 item each module gets 300
    // / 29 = 10 pixels, 290 are drawn and the target starts at 150 - 145 = 5. Below one pixel per
    // module the scale stays 1 and the image is larger than the item.
    const int scale = std::max(1, side / modules_.width());
    const int drawn = scale * modules_.width();
    const QRect target(int(bounds.center().x()) - drawn / 2, int(bounds.center().y()) - drawn / 2,
                       drawn, drawn);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->drawImage(target, modules_);
}

} // namespace rondevo
