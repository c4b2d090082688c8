#pragma once

#include "screen/GadgetRowModel.h"
#include "screen/ScreenModel.h"
#include "squads/SquadMemberRows.h"

#include <optional>

namespace rondevo {

// Who is in a squad and what the user may change about it, as the shared squad rules say:
// the creator adds friends, removes members and makes an invitation link to hand on; anyone
// leaves. Everything is derived from the store on every change.
class SquadMembersViewModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString squadID READ squadID WRITE setSquadID NOTIFY squadIDChanged)
    Q_PROPERTY(bool available READ available NOTIFY contentChanged)
    Q_PROPERTY(QString title READ title NOTIFY contentChanged)
    Q_PROPERTY(bool isCreator READ isCreator NOTIFY contentChanged)
    Q_PROPERTY(bool canInvite READ canInvite NOTIFY contentChanged)
    Q_PROPERTY(bool hasCandidates READ hasCandidates NOTIFY contentChanged)
    Q_PROPERTY(QAbstractListModel* members READ members CONSTANT)
    Q_PROPERTY(QAbstractListModel* candidates READ candidates CONSTANT)
    Q_PROPERTY(QString invitationLink READ invitationLink NOTIFY invitationChanged)
    Q_PROPERTY(QString invitationExpiresAt READ invitationExpiresAt NOTIFY invitationChanged)

public:
    explicit SquadMembersViewModel(QObject* parent = nullptr);

    QString squadID() const { return squadID_; }
    void setSquadID(const QString& id);
    bool available() const { return squad_.has_value(); }
    QString title() const;
    bool isCreator() const;
    bool canInvite() const;
    bool hasCandidates() const { return candidates_->count() > 0; }
    // In the squad's order, the creator marked. Roles: id, name, isCreator, isMe, canRemove.
    GadgetRowModel<SquadRosterRow>* members() const { return members_; }
    // Friends not in the squad, by name, while the user may add members. Roles: id, name.
    GadgetRowModel<SquadCandidateRow>* candidates() const { return candidates_; }
    // The last invitation made on this screen, empty before one is made.
    QString invitationLink() const { return invitationLink_; }
    // When it stops working, RFC 3339.
    QString invitationExpiresAt() const { return invitationExpiresAt_; }

    Q_INVOKABLE void add(const QString& userId);
    Q_INVOKABLE void remove(const QString& userId);
    // Emits left() once the user is out, for the screen to go back past the conversation.
    Q_INVOKABLE void leave();
    // Makes a link and puts it on the clipboard (the desktop has no share sheet).
    Q_INVOKABLE void invite();

    QCoro::Task<> runAdd(QString userId);
    QCoro::Task<> runRemove(QString userId);
    QCoro::Task<> runLeave();
    QCoro::Task<> runInvite();

signals:
    void squadIDChanged();
    void contentChanged();
    void invitationChanged();
    void left();
    // The link is on the clipboard.
    void invitationCopied();

protected:
    void rebuild() override;

private:
    QCoro::Task<> makeInvitation(QPointer<AppState> store, QPointer<SquadMembersViewModel> self,
                                 QString path);
    QCoro::Task<> leaveSquad(QPointer<AppState> store, QPointer<SquadMembersViewModel> self,
                             QString path);

    QString squadID_;
    std::optional<Squad> squad_;
    GadgetRowModel<SquadRosterRow>* members_;
    GadgetRowModel<SquadCandidateRow>* candidates_;
    QString invitationLink_;
    QString invitationExpiresAt_;
};

} // namespace rondevo
