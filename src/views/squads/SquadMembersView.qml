import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Rondevo

// Who is in a squad: the creator adds friends, removes members and hands on an invitation
// link; anyone leaves.
Page {
    id: screen
    objectName: "squadMembers"
    title: qsTr("Squad members")

    property alias squadID: vm.squadID

    SquadMembersViewModel {
        id: vm
        store: Store
        // Out of the squad: back past its conversation, which is no longer the user's.
        onLeft: screen.StackView.view.pop(null)
        onInvitationCopied: copiedNotice.open()
    }

    header: ScreenHeader {
        page: screen
        screenName: "squadMembers"
        title: qsTr("Squad members")
    }

    ScrollView {
        id: scroller
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: scroller.availableWidth - 32
            x: 16
            spacing: 8

            Label {
                Layout.topMargin: 12
                text: vm.title
                font.bold: true
            }

            Repeater {
                model: vm.members
                delegate: RowLayout {
                    required property var model
                    Layout.fillWidth: true
                    Label {
                        Layout.fillWidth: true
                        text: model.isMe ? qsTr("%1 (you)").arg(model.name) : model.name
                        elide: Text.ElideRight
                    }
                    Label {
                        visible: model.isCreator
                        text: qsTr("Creator")
                        opacity: 0.7
                    }
                    Button {
                        objectName: "squadMembers.remove." + model.id
                        visible: model.canRemove
                        flat: true
                        text: qsTr("Remove")
                        Accessible.name: qsTr("Remove %1 from the squad").arg(model.name)
                        Accessible.onPressAction: if (enabled) clicked()
                        enabled: !vm.busy
                        onClicked: vm.remove(model.id)
                    }
                }
            }

            Label {
                Layout.topMargin: 12
                visible: vm.isCreator
                text: vm.hasCandidates ? qsTr("Add a friend") : qsTr("All your friends are in this squad.")
                opacity: vm.hasCandidates ? 1 : 0.7
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Repeater {
                model: vm.isCreator ? vm.candidates : null
                delegate: RowLayout {
                    required property var model
                    Layout.fillWidth: true
                    Label {
                        Layout.fillWidth: true
                        text: model.name
                        elide: Text.ElideRight
                    }
                    Button {
                        objectName: "squadMembers.add." + model.id
                        flat: true
                        text: qsTr("Add")
                        Accessible.name: qsTr("Add %1 to the squad").arg(model.name)
                        Accessible.onPressAction: if (enabled) clicked()
                        enabled: !vm.busy
                        onClicked: vm.add(model.id)
                    }
                }
            }

            Button {
                objectName: "squadMembers.invite"
                Layout.topMargin: 12
                Layout.fillWidth: true
                visible: vm.canInvite
                text: qsTr("Copy an invitation link")
                Accessible.name: qsTr("Copy an invitation link")
                Accessible.onPressAction: if (enabled) clicked()
                enabled: !vm.busy
                onClicked: vm.invite()
            }
            Label {
                Layout.fillWidth: true
                visible: vm.canInvite
                text: vm.invitationLink === ""
                      ? qsTr("A friend who opens the link joins the squad after signing in or signing up. It works once, for 7 days.")
                      : qsTr("Link copied. It works once, until %1.").arg(
                            Qt.formatDateTime(new Date(vm.invitationExpiresAt), Qt.DefaultLocaleShortDate))
                wrapMode: Text.Wrap
                opacity: 0.75
            }

            Button {
                objectName: "squadMembers.leave"
                Layout.topMargin: 24
                Layout.fillWidth: true
                visible: vm.available
                text: qsTr("Leave squad")
                Accessible.name: qsTr("Leave squad")
                Accessible.onPressAction: if (enabled) clicked()
                Material.foreground: Material.color(Material.Red)
                flat: true
                enabled: !vm.busy
                onClicked: leaveDialog.open()
            }
        }
    }

    Dialog {
        id: leaveDialog
        objectName: "squadMembers.leaveDialog"
        anchors.centerIn: Overlay.overlay
        width: Math.min(screen.width - 32, 360)
        modal: true
        title: qsTr("Leave this squad?")
        Label {
            width: parent.width
            wrapMode: Text.Wrap
            text: vm.isCreator
                  ? qsTr("You will no longer see its conversation. The member who has been in it longest looks after it from now on.")
                  : qsTr("You will no longer see its conversation.")
        }
        footer: DialogButtonBox {
            Button {
                objectName: "squadMembers.leaveCancel"
                text: qsTr("Cancel")
                flat: true
                Accessible.onPressAction: if (enabled) clicked()
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
            Button {
                objectName: "squadMembers.leaveConfirm"
                text: qsTr("Leave")
                flat: true
                Accessible.onPressAction: if (enabled) clicked()
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        onAccepted: vm.leave()
    }

    ToolTip {
        id: copiedNotice
        objectName: "squadMembers.copied"
        text: qsTr("Copied to clipboard")
        timeout: 2500
        x: (screen.width - width) / 2
        y: screen.height - height - 24
    }
}
