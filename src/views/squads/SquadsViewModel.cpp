#include "squads/SquadsViewModel.h"

#include "store/RecordValues.h"

namespace rondevo {

using RecordValues::text;

SquadsViewModel::SquadsViewModel(QObject* parent)
    : ScreenModel(parent)
    , squads_(new GadgetRowModel<SquadRow>(this)) {}

void SquadsViewModel::rebuild() {
    const SquadData& data = store() ? store()->squads() : SquadData::empty;
    QList<SquadRow> rows;
    rows.reserve(qsizetype(data.squads.size()));
    for (const Squad& squad : data.squads)
        rows.append({text(squad.id), text(squad.name), text(squad.emoji), text(squad.description),
                     !squad.description.empty(), int(squad.members.size())});
    squads_->setRows(std::move(rows));
    emit contentChanged();
}

} // namespace rondevo
