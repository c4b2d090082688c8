/*
 * Turns the store's squad data into the rows of the squads list, building the whole list afresh on
 * each call. The rows reach the model before `contentChanged` is emitted, because `isEmpty` reads
 * the model's count.
 */
#include "squads/SquadsViewModel.h"

#include "store/RecordValues.h"

namespace rondevo {

using RecordValues::text;

SquadsViewModel::SquadsViewModel(QObject* parent)
    : ScreenModel(parent)
    , squads_(new GadgetRowModel<SquadRow>(this)) {}

void SquadsViewModel::rebuild() {
    // Without a store the rows come from the empty data, so the list is cleared.
    const SquadData& data = store() ? store()->squads() : SquadData::empty;
    QList<SquadRow> rows;
    rows.reserve(qsizetype(data.squads.size()));
    const std::string me = store() ? store()->userID().toStdString() : std::string();
    for (const Squad& squad : data.squads) {
        SquadRow row{text(squad.id),
                     text(squad.name),
                     text(squad.emoji),
                     text(squad.description),
                     !squad.description.empty(),
                     int(squad.members.size()),
                     0,
                     {},
                     {}};
        row.unread = int(data.unreadCount(squad.id, me));
        if (row.unread > 0) {
            // A badge stays narrow whatever the backlog.
            row.unreadBadge = row.unread > 99 ? QStringLiteral("99+") : QString::number(row.unread);
            // The spoken text keeps the exact number: 120 unread gives the badge "99+" but is
            // announced as 120.
            row.unreadText = tr("%n unread messages", nullptr, row.unread);
        }
        rows.append(std::move(row));
    }
    squads_->setRows(std::move(rows));
    emit contentChanged();
}

} // namespace rondevo
