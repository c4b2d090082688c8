#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

namespace rondevo {

// Someone who may be picked as a member.
struct CandidateRow {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QVariantMap profile MEMBER profile)
    Q_PROPERTY(bool selected MEMBER selected)

public:
    QString id;
    QString name;
    QVariantMap profile; // as an avatar shows it
    bool selected = false;
    bool operator==(const CandidateRow&) const = default;
};

} // namespace rondevo
