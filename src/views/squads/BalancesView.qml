import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Rondevo

// Who owes whom in a squad, one section per currency, with the few transfers that settle it
// all. The payer of a transfer pays it by one VietQR code and records it; the payee confirms
// or undoes what was recorded.
Page {
    id: screen
    objectName: "balances"
    title: qsTr("Balances")

    property alias squadID: vm.squadID

    BalancesViewModel {
        id: vm
        store: Store
        language: InterfacePreferences.language
    }

    header: ScreenHeader {
        page: screen
        screenName: "balances"
        title: qsTr("Balances")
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
                objectName: "balances.empty"
                visible: vm.isEmpty
                Layout.fillWidth: true
                Layout.topMargin: 16
                text: qsTr("No bills yet: nobody owes anything.")
                wrapMode: Text.Wrap
                opacity: 0.65
            }
            Label {
                objectName: "balances.disagree"
                visible: !vm.agrees
                Layout.fillWidth: true
                Layout.topMargin: 8
                text: qsTr("The server's balances differ from the bills this app has. Refresh to load them again.")
                wrapMode: Text.Wrap
                color: Theme.danger
            }

            Repeater {
                model: vm.sections
                delegate: ColumnLayout {
                    id: section
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 4

                    Label {
                        Layout.topMargin: 16
                        text: section.modelData.currency
                        font.bold: true
                        font.pixelSize: 18
                        Accessible.role: Accessible.Heading
                    }
                    Repeater {
                        model: section.modelData.members
                        delegate: RowLayout {
                            id: memberRow
                            required property var modelData
                            Layout.fillWidth: true
                            objectName: "balances.member." + section.modelData.currency + "." + modelData.userId
                            Accessible.role: Accessible.StaticText
                            Accessible.name: memberText.text + ", " + amountText.text
                            Label {
                                id: memberText
                                Layout.fillWidth: true
                                text: memberRow.modelData.name
                                elide: Text.ElideRight
                            }
                            Label {
                                id: amountText
                                text: memberRow.modelData.net > 0 ? qsTr("is owed %1").arg(memberRow.modelData.amount)
                                    : memberRow.modelData.net < 0 ? qsTr("owes %1").arg(memberRow.modelData.amount)
                                    : qsTr("settled")
                                color: memberRow.modelData.net < 0 ? Theme.danger : palette.windowText
                                opacity: memberRow.modelData.net === 0 ? 0.65 : 1
                            }
                        }
                    }
                    Label {
                        visible: section.modelData.transfers.length > 0
                        Layout.topMargin: 8
                        text: qsTr("To settle up")
                        opacity: 0.65
                    }
                    Repeater {
                        model: section.modelData.transfers
                        delegate: ColumnLayout {
                            id: transferRow
                            required property var modelData
                            readonly property string key: section.modelData.currency + "." + modelData.to
                            Layout.fillWidth: true
                            spacing: 2
                            Label {
                                objectName: "balances.transfer." + transferRow.key + "." + transferRow.modelData.from
                                Layout.fillWidth: true
                                text: qsTr("%1 pays %2 %3").arg(transferRow.modelData.fromName)
                                          .arg(transferRow.modelData.toName).arg(transferRow.modelData.amount)
                                wrapMode: Text.Wrap
                                font.bold: transferRow.modelData.mine || transferRow.modelData.toMe
                            }
                            Flow {
                                visible: transferRow.modelData.mine
                                Layout.fillWidth: true
                                spacing: 8
                                Button {
                                    objectName: "balances.payByCode." + transferRow.key
                                    visible: transferRow.modelData.canPayByCode
                                    enabled: !vm.busy
                                    text: qsTr("Pay by VietQR")
                                    icon.source: Theme.icon("qrcode")
                                    Accessible.name: qsTr("Pay %1 to %2 by VietQR").arg(transferRow.modelData.amount)
                                                         .arg(transferRow.modelData.toName)
                                    Accessible.onPressAction: if (enabled) clicked()
                                    onClicked: {
                                        const currency = section.modelData.currency
                                        const to = transferRow.modelData.to
                                        screen.StackView.view.push(Screens.settleUp, {
                                            settlement: vm.payByCode(currency, to),
                                            markTitle: qsTr("Mark it paid"),
                                            hint: qsTr("Once the transfer has gone through, mark it paid."),
                                            payAction: () => vm.recordPayment(currency, to)
                                        })
                                    }
                                }
                                Button {
                                    objectName: "balances.markPaid." + transferRow.key
                                    enabled: !vm.busy
                                    flat: true
                                    text: qsTr("Mark it paid")
                                    Accessible.name: qsTr("Mark %1 to %2 paid").arg(transferRow.modelData.amount)
                                                         .arg(transferRow.modelData.toName)
                                    Accessible.onPressAction: if (enabled) clicked()
                                    onClicked: vm.recordPayment(section.modelData.currency, transferRow.modelData.to)
                                }
                            }
                        }
                    }
                }
            }

            Label {
                visible: vm.payments.length > 0
                Layout.topMargin: 16
                text: qsTr("Payments")
                font.bold: true
                font.pixelSize: 18
                Accessible.role: Accessible.Heading
            }
            Repeater {
                model: vm.payments
                delegate: ColumnLayout {
                    id: paymentRow
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        objectName: "balances.payment." + paymentRow.modelData.id
                        Layout.fillWidth: true
                        text: qsTr("%1 paid %2 %3").arg(paymentRow.modelData.fromName)
                                  .arg(paymentRow.modelData.toName).arg(paymentRow.modelData.amount)
                              + " · " + (paymentRow.modelData.state === "confirmed" ? qsTr("confirmed")
                                         : paymentRow.modelData.state === "undone" ? qsTr("undone")
                                         : qsTr("waiting for confirmation"))
                        wrapMode: Text.Wrap
                        font.strikeout: paymentRow.modelData.state === "undone"
                    }
                    Flow {
                        visible: paymentRow.modelData.canConfirm || paymentRow.modelData.canUndo
                        Layout.fillWidth: true
                        spacing: 8
                        Button {
                            objectName: "balances.confirm." + paymentRow.modelData.id
                            visible: paymentRow.modelData.canConfirm
                            text: qsTr("Confirm")
                            Accessible.name: qsTr("Confirm the payment from %1").arg(paymentRow.modelData.fromName)
                            Accessible.onPressAction: if (enabled) clicked()
                            onClicked: vm.confirm(paymentRow.modelData.id)
                        }
                        Button {
                            objectName: "balances.undo." + paymentRow.modelData.id
                            visible: paymentRow.modelData.canUndo
                            flat: true
                            text: qsTr("Undo")
                            Accessible.name: qsTr("Undo the payment from %1").arg(paymentRow.modelData.fromName)
                            Accessible.onPressAction: if (enabled) clicked()
                            onClicked: vm.undo(paymentRow.modelData.id)
                        }
                    }
                }
            }
            Item { Layout.preferredHeight: 24 }
        }
    }
}
