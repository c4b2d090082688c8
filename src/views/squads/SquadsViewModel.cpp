/*
 * Turns the store's squads into list rows, one per squad, and replaces the whole list on each
 * rebuild. Without a store it lists SquadData::empty.
 */
#include "squads/SquadsViewModel.h"

#include "store/RecordValues.h"

namespace rondevo {

using RecordValues::text;

// A role named here needs a value under the same key in rebuild().
SquadsViewModel::SquadsViewModel(QObject* parent)
    : ScreenModel(parent)
    , squads_(new RowListModel(
          {"id", "name", "emoji", "description", "hasDescription", "memberCount"}, this)) {}

void SquadsViewModel::rebuild() {
    const SquadData& data = store() ? store()->squads() : SquadData::empty;
    QList<QVariantMap> rows;
    rows.reserve(qsizetype(data.squads.size()));
    for (const Squad& squad : data.squads)
        rows.append({{QStringLiteral("id"), text(squad.id)},
                     {QStringLiteral("name"), text(squad.name)},
                     {QStringLiteral("emoji"), text(squad.emoji)},
                     {QStringLiteral("description"), text(squad.description)},
                     {QStringLiteral("hasDescription"), !squad.description.empty()},
                     {QStringLiteral("memberCount"), int(squad.members.size())}});
    // Rows are replaced before the signal, since isEmpty() reads their count when notified.
    squads_->setRows(std::move(rows));
    emit contentChanged();
}

} // namespace rondevo
