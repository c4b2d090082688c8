#pragma once

#include <QObject>
#include <QString>

namespace rondevo {

// One answer of the address search.
struct AddressMatchRow {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString title MEMBER title)

public:
    QString id; // its position among the answers
    QString name;
    QString title;
    bool operator==(const AddressMatchRow&) const = default;
};

} // namespace rondevo
