import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Rondevo

// The signed-in shell: four tabs, each with its own navigation stack.
Page {
    id: tabs
    objectName: "tabs"
    Accessible.name: titleOf(selectedTab)

    readonly property var tags: ["home", "meets", "squads", "profile"]
    property string selectedTab: "home"
    readonly property var symbols: ({
        home: "house", meets: "person.2", squads: "square.stack.3d.up",
        profile: "person.crop.circle"
    })

    function titleOf(tag) {
        switch (tag) {
        case "home": return qsTr("Home")
        case "meets": return qsTr("Meets")
        case "squads": return qsTr("Squads")
        default: return qsTr("Profile")
        }
    }

    StackLayout {
        anchors.fill: parent
        currentIndex: tabs.tags.indexOf(tabs.selectedTab)
        Repeater {
            id: stacks
            model: [Screens.home, Screens.meetings, Screens.squads, Screens.profile]
            TabStack {
                objectName: "tabs." + tabs.tags[index] + ".stack"
                rootScreen: modelData
            }
        }
    }

    // A desktop notice was chosen: its item opens in its own tab, over what that tab showed.
    Connections {
        target: DesktopNews
        function onOpenRequested(screen, id) {
            // The component, its properties and the name the opened screen goes by.
            const opened = screen === "squad" ? [Screens.squadDetail, { squadID: id }, "chat"]
                         : screen === "poll" ? [Screens.poll, { meetingID: id }, "poll"]
                         : screen === "meeting" ? [Screens.meetingDetail, { meetingID: id }, "meeting"]
                         : null
            if (!opened || !id)
                return
            const tab = screen === "squad" ? "squads" : "meets"
            tabs.selectedTab = tab
            const stack = stacks.itemAt(tabs.tags.indexOf(tab))
            const top = stack.currentItem
            const key = Object.keys(opened[1])[0]
            // Already in front: chosen twice, or from behind the window, it opens no second copy.
            if (top && top.objectName === opened[2] && top[key] === id)
                return
            stack.push(opened[0], opened[1])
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
            // The buttons stay the same through a language change (only their texts follow),
            // so the bar keeps showing the open tab.
            Repeater {
                model: tabs.tags
                TabButton {
                    Accessible.onPressAction: if (enabled) clicked()
                    required property string modelData
                    objectName: "tabs." + modelData
                    text: tabs.titleOf(modelData)
                    icon.source: Theme.icon(tabs.symbols[modelData])
                    display: AbstractButton.TextUnderIcon
                    // A quarter of the narrowest window holds "Trang chủ" only without the
                    // default side padding, at a tab bar's caption size.
                    leftPadding: 2
                    rightPadding: 2
                    font.pixelSize: 12
                    Accessible.name: text
                    onClicked: tabs.selectedTab = modelData
                }
            }
        }
    }
}
