import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Rondevo

// A meeting row that leads to the meeting's details, on the stack of the screen it sits in.
ItemDelegate {
    focusPolicy: Qt.StrongFocus
    Accessible.onPressAction: if (enabled) clicked()
    id: link

    // A meeting list row (see MeetingListModel).
    property var meeting
    // The page whose stack the details are pushed onto.
    property Item page
    property string screenName

    objectName: meeting ? screenName + ".meeting." + meeting.id : ""
    Accessible.name: meeting ? meeting.title : ""
    Layout.fillWidth: true
    topPadding: 10
    bottomPadding: 10

    contentItem: RowLayout {
        spacing: 8
        MeetingRow {
            Layout.fillWidth: true
            meeting: link.meeting
        }
        Icon {
            symbol: "chevron.right"
            size: 14
            opacity: Theme.secondaryOpacity
            Accessible.ignored: true
        }
    }
    onClicked: page.StackView.view.push(Screens.meetingDetail,
                                        { meetingID: meeting.id })
}
