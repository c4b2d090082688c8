import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Rondevo

// The profile tab until the full profile screen exists: appearance, language and sign-out.
Page {
    id: profilePage
    objectName: "profile"
    title: qsTr("Profile")

    ScrollView {
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: parent.width
            spacing: 16

            Label {
                Layout.topMargin: 24
                Layout.leftMargin: 20
                text: qsTr("Profile")
                font.pixelSize: 30
                font.bold: true
            }

            GroupBox {
                Layout.fillWidth: true
                Layout.margins: 16
                title: qsTr("Appearance")

                GridLayout {
                    anchors.fill: parent
                    columns: 2
                    Label { text: qsTr("Theme") }
                    ComboBox {
                        id: theme
                        objectName: "profile.theme"
                        Layout.fillWidth: true
                        Accessible.name: qsTr("Theme")
                        textRole: "title"
                        valueRole: "value"
                        model: [
                            { value: "system", title: qsTr("System") },
                            { value: "light", title: qsTr("Light") },
                            { value: "dark", title: qsTr("Dark") }
                        ]
                        Component.onCompleted: currentIndex = indexOfValue(InterfacePreferences.appearance)
                        onActivated: InterfacePreferences.appearance = currentValue
                    }
                    Label { text: qsTr("Language") }
                    ComboBox {
                        id: language
                        objectName: "profile.language"
                        Layout.fillWidth: true
                        Accessible.name: qsTr("Language")
                        textRole: "title"
                        valueRole: "value"
                        // Each language is named in itself, so it is never translated.
                        model: [
                            { value: "en", title: "English" },
                            { value: "vi", title: "Tiếng Việt" }
                        ]
                        Component.onCompleted: currentIndex = indexOfValue(InterfacePreferences.language)
                        onActivated: InterfacePreferences.language = currentValue
                    }
                }
            }

            // Where squad-mates send their shares of a bill by VietQR code.
            Button {
                objectName: "profile.bankAccount"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                text: qsTr("Bank account for VietQR")
                icon.source: Theme.icon("qrcode")
                Accessible.name: text
                flat: true
                onClicked: profilePage.StackView.view.push(
                               Qt.resolvedUrl("../squads/BankAccountView.qml"))
            }

            CalendarFeedRow {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                store: Store
            }

            Button {
                objectName: "profile.logout"
                Layout.fillWidth: true
                Layout.margins: 16
                text: qsTr("Sign Out")
                Accessible.name: text
                flat: true
                Material.foreground: Theme.danger
                onClicked: Store.confirmLogout = true
            }
        }
    }
}
