#include "profile/CoordinateText.h"

#include <array>
#include <charconv>
#include <cmath>

namespace rondevo::CoordinateText {

QString format(double value) {
    std::array<char, 400> buffer{};
    // Fixed notation, shortest round trip: a coordinate never needs an exponent.
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                            std::chars_format::fixed);
    if (error != std::errc())
        return QString::number(value, 'g', 17);
    QString text = QString::fromLatin1(buffer.data(), int(end - buffer.data()));
    if (std::isfinite(value) && !text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

std::optional<double> parse(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() > 0x7f) // other digits and signs are not the keyboard's decimals
            return std::nullopt;
    }
    QByteArray bytes = text.toLatin1();
    // A typed "+" is a sign the keyboard offers; from_chars only knows the minus sign.
    if (bytes.startsWith('+'))
        bytes.remove(0, 1);
    if (bytes.isEmpty() || (bytes.startsWith('-') && text.startsWith(QLatin1Char('+'))))
        return std::nullopt;
    double value = 0;
    const char* end = bytes.constData() + bytes.size();
    const auto [stop, error] = std::from_chars(bytes.constData(), end, value);
    if (error != std::errc() || stop != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace rondevo::CoordinateText
