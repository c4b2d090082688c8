#pragma once

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace rondevo {

// The pin style of a category for QML pieces that draw one pin on their own (PlaceMapIcon):
// {symbol, color, teal}, where teal means the platform teal of the theme.
class PlaceStyles : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE QVariantMap forCategory(const QString& category) const;
};

} // namespace rondevo
