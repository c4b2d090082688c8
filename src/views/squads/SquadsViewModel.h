#pragma once

#include "screen/GadgetRowModel.h"
#include "screen/ScreenModel.h"
#include "squads/SquadRows.h"

namespace rondevo {

// The squads tab: the user's squads in the snapshot's order.
class SquadsViewModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QAbstractListModel* squads READ squads CONSTANT)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY contentChanged)

public:
    explicit SquadsViewModel(QObject* parent = nullptr);

    // Roles: id, name, emoji, description, hasDescription, memberCount, unread, unreadBadge,
    // unreadText.
    GadgetRowModel<SquadRow>* squads() const { return squads_; }
    bool isEmpty() const { return squads_->count() == 0; }

signals:
    void contentChanged();

protected:
    void rebuild() override;

private:
    GadgetRowModel<SquadRow>* squads_;
};

} // namespace rondevo
