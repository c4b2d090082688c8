import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Rondevo

// A VietQR code for what the signed-in user owes, a share of a bill or a transfer of the
// squad's balances: any Vietnamese banking app scans it into a transfer of exactly that amount
// to the payee's account.
Page {
    id: screen
    objectName: "settle"
    title: qsTr("Pay by VietQR")

    // SquadDetailViewModel.settlement() of the bill.
    property var settlement: ({})
    property string messageID
    property SquadDetailViewModel viewModel
    // Instead of marking a bill's share paid (viewModel, messageID): what marking it paid does.
    property var payAction: null
    property string markTitle: qsTr("Mark my share paid")
    property string hint: qsTr("Once the transfer has gone through, mark your share paid.")

    header: ScreenHeader {
        page: screen
        screenName: "settle"
        title: qsTr("Pay by VietQR")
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
                text: qsTr("Scan with your banking app to pay %1 to %2.")
                          .arg(screen.settlement.amount || "").arg(screen.settlement.payee || "")
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
            }
            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: Math.min(scroller.availableWidth - 32, 280)
                Layout.preferredHeight: Layout.preferredWidth
                color: "white"
                radius: 12
                QrCodeImage {
                    objectName: "settle.code"
                    anchors.fill: parent
                    anchors.margins: 8
                    text: screen.settlement.payload || ""
                    Accessible.role: Accessible.Graphic
                    Accessible.name: qsTr("VietQR payment code")
                }
            }
            Label {
                objectName: "settle.amount"
                Layout.alignment: Qt.AlignHCenter
                text: screen.settlement.amount || ""
                font.pixelSize: 22
                font.bold: true
            }
            GridLayout {
                Layout.fillWidth: true
                columns: 2
                columnSpacing: 12
                Label { text: qsTr("Bank"); opacity: 0.65 }
                Label { Layout.fillWidth: true; text: screen.settlement.bank || ""; elide: Text.ElideRight }
                Label { text: qsTr("Account number"); opacity: 0.65 }
                Label {
                    objectName: "settle.accountNumber"
                    Layout.fillWidth: true
                    text: screen.settlement.accountNumber || ""
                    font.family: "monospace"
                }
                Label { text: qsTr("Account name"); opacity: 0.65 }
                Label { Layout.fillWidth: true; text: screen.settlement.accountName || ""; wrapMode: Text.Wrap }
            }
            Label {
                Layout.fillWidth: true
                Layout.topMargin: 8
                text: screen.hint
                wrapMode: Text.Wrap
                opacity: 0.65
            }
            PrimaryButton {
                objectName: "settle.markPaid"
                title: screen.markTitle
                enabled: screen.viewModel !== null || screen.payAction !== null
                onClicked: {
                    if (screen.payAction)
                        screen.payAction()
                    else
                        screen.viewModel.markPaid(screen.messageID)
                    screen.StackView.view.pop()
                }
            }
            Item { Layout.preferredHeight: 24 }
        }
    }
}
