#pragma once

#include <QImage>
#include <QQuickPaintedItem>

namespace rondevo {

// A QR code of a text (a payment code), drawn dark on white with the quiet zone scanners
// need, at medium error correction so that a slightly glossy screen still scans.
class QrCodeImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool valid READ valid NOTIFY textChanged)

public:
    explicit QrCodeImage(QQuickItem* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    bool valid() const { return !modules_.isNull(); }

    void paint(QPainter* painter) override;

    // One pixel per module, quiet zone of four modules included; null for text too long for
    // a code.
    static QImage modules(const QString& text);
    // The same enlarged to `moduleSize` pixels per module, for saving or testing.
    static QImage render(const QString& text, int moduleSize);

signals:
    void textChanged();

private:
    QString text_;
    QImage modules_;
};

} // namespace rondevo
