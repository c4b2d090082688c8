/*
 * Writes a coordinate as the text a form field shows and reads typed text back into a number, with
 * a point as the decimal sign whatever the system's locale.
 */
#include "profile/CoordinateText.h"

#include <charconv>
#include <cmath>

namespace rondevo::CoordinateText {

QString format(double value) {
    if (!std::isfinite(value))
        return QString::number(value);
    QString text = QString::number(value, 'f', 6);
    // 106.7 starts as "106.700000" and ends as "106.7"; 106 stops at "106.0".
    while (text.endsWith(QLatin1Char('0')) && !text.endsWith(QStringLiteral(".0")))
        text.chop(1);
    // A tiny negative such as -0.0000001 rounds to minus zero.
    if (text == QStringLiteral("-0.0"))
        text = QStringLiteral("0.0");
    return text;
}

std::optional<double> parse(const QString& typed) {
    const QString text = typed.trimmed();
    for (const QChar c : text) {
        if (c.unicode() > 0x7f) // other digits and signs are not the keyboard's decimals
            return std::nullopt;
    }
    QByteArray bytes = text.toLatin1();
    // "1,234.5" keeps its comma, so the number ends early and is refused below.
    if (bytes.count(',') == 1 && !bytes.contains('.'))
        bytes.replace(',', '.');
    // A typed "+" is a sign the keyboard offers; from_chars only knows the minus sign.
    if (bytes.startsWith('+'))
        bytes.remove(0, 1);
    // Without the second test "+-5" would be read as -5.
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
