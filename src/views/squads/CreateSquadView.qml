import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Rondevo

// The create-squad sheet: name, description, emoji, members; closes itself once created.
Page {
    id: screen
    objectName: "squad.create"
    title: qsTr("Create squad")

    CreateSquadViewModel {
        id: vm
        store: Store
        onCreated: screen.StackView.view.pop()
    }

    header: ScreenHeader {
        page: screen
        screenName: "squad"
        title: qsTr("Create squad")
        showsBack: false

        ToolButton {
            Accessible.onPressAction: if (enabled) clicked()
            objectName: "squad.cancel"
            text: qsTr("Cancel")
            Accessible.name: text
            onClicked: screen.StackView.view.pop()
        }
    }

    Shortcut {
        sequences: [StandardKey.Cancel]
        enabled: screen.visible && screen.StackView.status === StackView.Active
        onActivated: screen.StackView.view.pop()
    }

    ScrollView {
        id: scroller
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: scroller.availableWidth - 32
            x: 16
            spacing: 8

            SectionTitle { text: qsTr("Your squad") }
            TextField {
                objectName: "squad.name"
                Layout.fillWidth: true
                placeholderText: qsTr("Squad name")
                Accessible.name: qsTr("Squad name")
                text: vm.name
                onTextEdited: vm.name = text
            }
            TextArea {
                // Tab moves on to the next control, as in every other field, instead of typing a tab.
                Keys.onTabPressed: nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                Keys.onBacktabPressed: nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                objectName: "squad.description"
                Layout.fillWidth: true
                placeholderText: qsTr("Description")
                Accessible.name: qsTr("Description")
                wrapMode: TextEdit.Wrap
                text: vm.description
                onTextChanged: if (text !== vm.description) vm.description = text
            }
            RowLayout {
                Layout.fillWidth: true
                Label {
                    Layout.fillWidth: true
                    text: qsTr("Emoji")
                }
                ComboBox {
                    objectName: "squad.emoji"
                    Accessible.name: qsTr("Emoji")
                    model: vm.emojiChoices
                    currentIndex: vm.emojiChoices.indexOf(vm.emoji)
                    font.pixelSize: 20
                    font.family: Theme.emojiFamily
                    onActivated: index => vm.emoji = vm.emojiChoices[index]
                }
            }

            MemberPicker {
                Layout.fillWidth: true
                Layout.topMargin: 8
                store: Store
                selected: vm.members
                onSelectionEdited: ids => vm.members = ids
            }

            Label {
                objectName: "squad.error"
                Layout.fillWidth: true
                Layout.topMargin: 8
                visible: vm.hasError
                text: vm.error
                color: Theme.danger
                wrapMode: Text.Wrap
                Accessible.name: text
            }
            PrimaryButton {
                objectName: "squad.submit"
                Layout.topMargin: 8
                title: qsTr("Create squad")
                busy: vm.busy
                enabled: vm.canSubmit && !vm.busy
                onClicked: vm.submit()
            }
            Item { Layout.preferredHeight: 24 }
        }
    }
}
