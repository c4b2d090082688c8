import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Rondevo

// Splitting a bill equally between squad members, with a live preview of the shares; closes
// itself once the bill is in the conversation.
Page {
    id: screen
    objectName: "bill"
    title: qsTr("Split a bill")

    property alias squadID: vm.squadID

    BillComposerViewModel {
        id: vm
        store: Store
        language: InterfacePreferences.language
        onPosted: screen.StackView.view.pop()
    }
    // Everybody shares, once, when the form opens; coming back from the bank account form
    // keeps the switches as they were.
    Component.onCompleted: vm.open()

    header: ScreenHeader {
        page: screen
        screenName: "bill"
        title: qsTr("Split a bill")
        showsBack: false

        ToolButton {
            Accessible.onPressAction: if (enabled) clicked()
            objectName: "bill.cancel"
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

            SectionTitle { text: qsTr("Bill") }
            TextField {
                objectName: "bill.title"
                Layout.fillWidth: true
                placeholderText: qsTr("Bill title")
                Accessible.name: qsTr("Bill title")
                text: vm.title
                onTextEdited: vm.title = text
            }
            TextField {
                objectName: "bill.total"
                Layout.fillWidth: true
                placeholderText: qsTr("Total amount")
                Accessible.name: qsTr("Total amount")
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                text: vm.total
                onTextEdited: vm.total = text
                Accessible.description: vm.totalProblem
            }
            Label {
                objectName: "bill.totalProblem"
                Layout.fillWidth: true
                visible: vm.totalProblem !== ""
                text: vm.totalProblem
                color: Theme.danger
                wrapMode: Text.Wrap
            }
            RowLayout {
                Layout.fillWidth: true
                Label { Layout.fillWidth: true; text: qsTr("Currency") }
                ComboBox {
                    objectName: "bill.currency"
                    Accessible.name: qsTr("Currency")
                    model: vm.currencyChoices
                    currentIndex: vm.currencyChoices.indexOf(vm.currency)
                    onActivated: index => vm.currency = vm.currencyChoices[index]
                }
            }
            RowLayout {
                Layout.fillWidth: true
                Label { Layout.fillWidth: true; text: qsTr("Paid by") }
                Label {
                    objectName: "bill.payer"
                    text: vm.payerName
                    opacity: 0.65
                    Accessible.name: qsTr("Paid by") + " " + text
                }
            }
            // Where squad-mates can send their shares by payment code.
            Button {
                Accessible.onPressAction: if (enabled) clicked()
                objectName: "bill.bankAccount"
                Layout.fillWidth: true
                flat: true
                visible: vm.currency === "VND"
                text: vm.hasBankAccount ? qsTr("Bank account for VietQR saved")
                                        : qsTr("Add a bank account for VietQR")
                icon.source: Theme.icon("qrcode")
                Accessible.name: text
                Material.foreground: Theme.accentText
                onClicked: screen.StackView.view.push(Screens.bankAccount)
            }

            SectionTitle { text: qsTr("Split equally between") }
            Repeater {
                model: vm.members
                delegate: Switch {
                    Accessible.onPressAction: if (enabled) { toggle(); toggled() }
                    required property var model
                    objectName: "bill.member." + model.id
                    Layout.fillWidth: true
                    text: model.name
                    checked: model.selected
                    Accessible.name: model.name
                    onToggled: vm.setMemberSelected(model.id, checked)
                }
            }

            SectionTitle {
                visible: vm.hasBill
                text: qsTr("Each share")
            }
            Repeater {
                model: vm.shares
                delegate: RowLayout {
                    required property var model
                    objectName: "bill.share." + model.id
                    Layout.fillWidth: true
                    Accessible.name: model.name + " " + model.amount
                    Label { Layout.fillWidth: true; text: model.name; elide: Text.ElideRight }
                    Label { text: model.amount; font.weight: Font.DemiBold }
                }
            }

            Label {
                objectName: "bill.error"
                Layout.fillWidth: true
                Layout.topMargin: 8
                visible: vm.hasError
                text: vm.error
                color: Material.color(Material.Red)
                wrapMode: Text.Wrap
                Accessible.name: text
            }
            Item { Layout.preferredHeight: 16 }
        }
    }

    // Below the form, always in sight: whatever shows under the page (the live-sharing strip
    // above the tabs) takes room from the form, not from this button.
    footer: Pane {
        padding: 12
        Material.elevation: 4
        PrimaryButton {
            objectName: "bill.submit"
            anchors.left: parent.left
            anchors.right: parent.right
            title: qsTr("Share bill")
            busy: vm.busy
            enabled: vm.canSubmit && !vm.busy
            onClicked: vm.submit()
        }
    }
}
