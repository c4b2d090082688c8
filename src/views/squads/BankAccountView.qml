import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Rondevo

// Where the signed-in user takes transfers, so that squad-mates can pay their shares with a
// VietQR code. Only members of the user's squads see it.
Page {
    id: screen
    objectName: "bankAccount"
    title: qsTr("Bank account")

    BankAccountViewModel {
        id: vm
        store: Store
        onDone: screen.StackView.view.pop()
    }

    header: ScreenHeader {
        page: screen
        screenName: "bankAccount"
        title: qsTr("Bank account")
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
                Layout.fillWidth: true
                Layout.topMargin: 12
                text: qsTr("Squad members who owe you a share can pay it with a VietQR code for this account. Only members of your squads see it.")
                wrapMode: Text.Wrap
                opacity: 0.75
            }
            RowLayout {
                Layout.fillWidth: true
                Label { text: qsTr("Bank") }
                ComboBox {
                    id: bankBox
                    objectName: "bankAccount.bank"
                    Layout.fillWidth: true
                    Accessible.name: qsTr("Bank")
                    model: vm.banks
                    textRole: "name"
                    valueRole: "bin"
                    displayText: currentIndex < 0 ? qsTr("Choose your bank") : currentText
                    currentIndex: indexOfValue(vm.bank)
                    onActivated: vm.bank = currentValue
                }
            }
            TextField {
                objectName: "bankAccount.number"
                Layout.fillWidth: true
                placeholderText: qsTr("Account number")
                Accessible.name: qsTr("Account number")
                inputMethodHints: Qt.ImhDigitsOnly
                text: vm.accountNumber
                onTextEdited: vm.accountNumber = text
            }
            Label {
                Layout.fillWidth: true
                visible: vm.accountNumber !== "" && !vm.numberValid
                text: qsTr("An account number has 6 to 19 digits.")
                color: Material.color(Material.Red)
                wrapMode: Text.Wrap
            }
            TextField {
                objectName: "bankAccount.name"
                Layout.fillWidth: true
                placeholderText: qsTr("Account name")
                Accessible.name: qsTr("Account name")
                text: vm.accountName
                onTextEdited: vm.accountName = text
            }
            Label {
                Layout.fillWidth: true
                visible: vm.printedName !== ""
                text: qsTr("Shown as %1").arg(vm.printedName)
                opacity: 0.65
                wrapMode: Text.Wrap
            }
            Label {
                objectName: "bankAccount.error"
                Layout.fillWidth: true
                visible: vm.hasError
                text: vm.error
                color: Material.color(Material.Red)
                wrapMode: Text.Wrap
                Accessible.name: text
            }
            PrimaryButton {
                objectName: "bankAccount.save"
                Layout.topMargin: 8
                title: qsTr("Save bank account")
                busy: vm.busy
                enabled: vm.canSave
                onClicked: vm.save()
            }
            Button {
                Accessible.onPressAction: if (enabled) clicked()
                objectName: "bankAccount.remove"
                Layout.fillWidth: true
                visible: vm.saved
                enabled: !vm.busy
                flat: true
                text: qsTr("Remove bank account")
                Accessible.name: text
                Material.foreground: Material.color(Material.Red)
                onClicked: vm.remove()
            }
            Item { Layout.preferredHeight: 24 }
        }
    }
}
