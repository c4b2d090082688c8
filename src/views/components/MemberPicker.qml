import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Rondevo

// "Invite members": the people to pick from, finding someone by exact e-mail, and a tap to
// pick or unpick. The screen using it owns the selection: it binds `selected` and keeps what
// selectionEdited() hands back.
ColumnLayout {
    id: picker

    property alias store: pickerModel.store
    property alias selected: pickerModel.selected
    signal selectionEdited(var ids)

    spacing: 8

    MemberPickerModel {
        id: pickerModel
        onSelectionEdited: ids => picker.selectionEdited(ids)
    }

    SectionTitle { text: qsTr("Invite members") }
    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        TextField {
            objectName: "memberPicker.email"
            Layout.fillWidth: true
            placeholderText: qsTr("Find by exact email")
            Accessible.name: qsTr("Find by exact email")
            inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                              | Qt.ImhNoPredictiveText
            text: pickerModel.email
            onTextEdited: pickerModel.email = text
            onAccepted: if (pickerModel.canFind) pickerModel.find()
        }
        Button {
            Accessible.onPressAction: if (enabled) clicked()
            objectName: "memberPicker.find"
            text: qsTr("Find")
            enabled: pickerModel.canFind
            Accessible.name: text
            onClicked: pickerModel.find()
        }
    }
    Label {
        objectName: "memberPicker.error"
        Layout.fillWidth: true
        visible: pickerModel.hasError
        text: pickerModel.error
        font.pixelSize: 12
        color: Theme.danger
        wrapMode: Text.Wrap
        Accessible.name: text
    }
    Repeater {
        model: pickerModel.candidates
        delegate: ItemDelegate {
            focusPolicy: Qt.StrongFocus
            Accessible.onPressAction: if (enabled) clicked()
            id: candidate

            required property var model

            objectName: "memberPicker.member." + model.id
            Layout.fillWidth: true
            Accessible.name: model.name
            Accessible.role: Accessible.CheckBox
            Accessible.checkable: true
            Accessible.checked: model.selected
            contentItem: RowLayout {
                spacing: 12
                AvatarView {
                    profile: candidate.model.profile
                    size: 32
                }
                Label {
                    Layout.fillWidth: true
                    text: candidate.model.name
                    elide: Text.ElideRight
                }
                Icon {
                    symbol: candidate.model.selected ? "checkmark.circle.fill" : "circle"
                    size: 22
                    color: candidate.model.selected ? Theme.accentText : candidate.Material.secondaryTextColor
                    Accessible.ignored: true
                }
            }
            onClicked: pickerModel.toggle(model.id)
        }
    }
}
