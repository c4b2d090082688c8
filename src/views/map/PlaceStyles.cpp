/*
 * Hands QML the style that PlaceStyle picks for a category, turning its Latin-1 symbol and its
 * colour parts into types QML can read.
 */
#include "PlaceStyles.h"

#include "map/PlaceStyle.h"

#include <QColor>

namespace rondevo {

QVariantMap PlaceStyles::forCategory(const QString& category) const {
    const PlaceStyle style = PlaceStyle::forCategory(category.toStdString());
    return {{"symbol", QString::fromLatin1(style.symbol.data(), qsizetype(style.symbol.size()))},
            {"color", QColor::fromRgbF(float(style.red), float(style.green), float(style.blue))},
            {"teal", style.platformTeal}};
}

} // namespace rondevo
