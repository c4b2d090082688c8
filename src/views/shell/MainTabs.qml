import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Rondevo

// The signed-in shell: four tabs, each with its own navigation stack.
Page {
    id: tabs
    objectName: "tabs"

    readonly property var tags: ["home", "meets", "squads", "profile"]
    property string selectedTab: "home"

    StackLayout {
        anchors.fill: parent
        currentIndex: tabs.tags.indexOf(tabs.selectedTab)
        Repeater {
            model: [
                Qt.resolvedUrl("../home/HomeView.qml"),
                Qt.resolvedUrl("../meetings/MeetingsView.qml"),
                Qt.resolvedUrl("../squads/SquadsView.qml"),
                Qt.resolvedUrl("../profile/ProfileView.qml")
            ]
            TabStack {
                objectName: "tabs." + tabs.tags[index] + ".stack"
                rootScreen: modelData
            }
        }
    }

    footer: ColumnLayout {
        spacing: 0
        LiveSharingStrip {
            Layout.fillWidth: true
        }
        TabBar {
            id: bar
            Layout.fillWidth: true
            objectName: "tabs.bar"
            currentIndex: tabs.tags.indexOf(tabs.selectedTab)
            Repeater {
                model: [
                    { tag: "home", title: qsTr("Home"), symbol: "house" },
                    { tag: "meets", title: qsTr("Meets"), symbol: "person.2" },
                    { tag: "squads", title: qsTr("Squads"), symbol: "square.stack.3d.up" },
                    { tag: "profile", title: qsTr("Profile"), symbol: "person.crop.circle" }
                ]
                TabButton {
                    objectName: "tabs." + modelData.tag
                    text: modelData.title
                    icon.source: Theme.icon(modelData.symbol)
                    display: AbstractButton.TextUnderIcon
                    // A quarter of the narrowest window holds "Trang chủ" only without the
                    // default side padding, at a tab bar's caption size.
                    leftPadding: 2
                    rightPadding: 2
                    font.pixelSize: 12
                    Accessible.name: modelData.title
                    onClicked: tabs.selectedTab = modelData.tag
                }
            }
        }
    }
}
