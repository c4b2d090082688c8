import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Rondevo

// The "Meets" tab: every meeting, narrowed by status.
Page {
    id: screen
    objectName: upcomingOnly ? "upcoming" : "meetings"
    title: upcomingOnly ? qsTr("Upcoming meets") : qsTr("My meets")

    // Opened from home's upcoming section: every meeting still coming up, without the status
    // control.
    property bool upcomingOnly: false

    // The labels of the status control, in the order of MeetingsViewModel.filters.
    readonly property var filterTitles: [qsTr("All"), qsTr("Planning"), qsTr("Confirmed"),
        qsTr("Completed"), qsTr("Cancelled")]

    MeetingsViewModel {
        id: vm
        store: Store
        filter: screen.upcomingOnly ? "upcoming" : "all"
    }

    RefreshShortcut {
        page: screen
        screenModel: vm
    }

    header: ScreenHeader {
        page: screen
        screenName: "meetings"
        title: screen.title

        RefreshButton {
            screenModel: vm
            screenName: "meetings"
        }
        ToolButton {
            Accessible.onPressAction: if (enabled) clicked()
            objectName: "meetings.create"
            icon.source: Theme.icon("plus")
            // White on the accent bar, as the bar's title and its other symbols.
            icon.color: Theme.textOnAccent
            Accessible.name: qsTr("Create meeting")
            ToolTip.visible: hovered
            ToolTip.delay: 600
            ToolTip.text: qsTr("Create meeting")
            onClicked: createSheet.begin()
        }

    }

    CreateMeetingSheet {
        id: createSheet
        onCreated: meetingId => screen.StackView.view.push(
                       Screens.meetingDetail, { meetingID: meetingId })
    }

    ListView {
        id: list
        objectName: "meetings.list"
        anchors.fill: parent
        clip: true
        model: vm.meetings
        ScrollBar.vertical: ScrollBar {}

        header: ColumnLayout {
            width: list.width
            spacing: 12

            TabBar {
                id: filterBar
                objectName: "meetings.filter"
                visible: !screen.upcomingOnly
                Layout.fillWidth: true
                Layout.margins: 16
                Layout.bottomMargin: 0
                Accessible.name: qsTr("Status")
                currentIndex: vm.filters.indexOf(vm.filter)
                // The labels differ in length ("All", "Completed"): each tab gets its label's
                // width and an equal share of the room left, so that no label is cut where
                // equal tabs would cut the long ones.
                readonly property real labelsWidth: {
                    let total = 0
                    for (let i = 0; i < count; ++i)
                        total += itemAt(i).implicitWidth
                    return total
                }
                // Measured from the list rather than from the bar, whose own size follows its
                // tabs' widths.
                readonly property real roomLeft: list.width - 2 * Layout.margins - leftPadding
                                                 - rightPadding - (count - 1) * spacing - labelsWidth
                Repeater {
                    model: vm.filters
                    TabButton {
                        Accessible.onPressAction: if (enabled) clicked()
                        required property string modelData
                        required property int index
                        objectName: "meetings.filter." + modelData
                        text: screen.filterTitles[index]
                        // Five labels share the narrowest window: little side padding.
                        leftPadding: 4
                        rightPadding: 4
                        // Where even the labels alone do not fit, the bar scrolls rather than
                        // cut one short; the chosen tab is kept in view.
                        width: implicitWidth + Math.max(0, filterBar.roomLeft) / filterBar.count
                        Accessible.name: text
                        onClicked: vm.filter = modelData
                    }
                }
            }
            EmptyCard {
                objectName: "meetings.empty"
                visible: vm.isEmpty
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                title: qsTr("No meetings yet")
                detail: qsTr("Create a meet or join a public event.")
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
            screenName: "meetings"
        }
    }
}
