import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Rondevo

// Public meetings anyone may join, searchable by title.
Page {
    id: screen
    objectName: "events"
    title: qsTr("Public events")

    PublicEventsViewModel {
        id: vm
        store: Store
    }

    RefreshShortcut {
        page: screen
        screenModel: vm
    }

    header: ScreenHeader {
        page: screen
        screenName: "events"
        title: qsTr("Public events")

        RefreshButton {
            screenModel: vm
            screenName: "events"
        }
    }

    ListView {
        id: list
        objectName: "events.list"
        anchors.fill: parent
        clip: true
        model: vm.events
        ScrollBar.vertical: ScrollBar {}

        header: ColumnLayout {
            width: list.width
            spacing: 12

            TextField {
                objectName: "events.search"
                Layout.fillWidth: true
                Layout.margins: 16
                Layout.bottomMargin: 0
                placeholderText: qsTr("Search")
                Accessible.name: qsTr("Search")
                Accessible.role: Accessible.EditableText
                leftPadding: 40
                text: vm.search
                inputMethodHints: Qt.ImhNoPredictiveText
                onTextEdited: vm.search = text
                Icon {
                    anchors.left: parent.left
                    anchors.leftMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "magnifyingglass"
                    size: 18
                    opacity: 0.5
                    Accessible.ignored: true
                }
            }
            EmptyCard {
                objectName: "events.empty"
                visible: vm.isEmpty
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                title: qsTr("No public events")
                detail: qsTr("Create a public meet to get everyone together.")
                icon: "globe"
            }
            Item { Layout.preferredHeight: 4 }
        }

        delegate: MeetingLink {
            required property var model
            width: ListView.view.width
            leftPadding: 16
            rightPadding: 16
            meeting: model
            page: screen
            screenName: "events"
        }
    }
}
