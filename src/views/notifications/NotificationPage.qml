import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Rondevo

// Where a notification without a meeting leads: its title.
Page {
    id: screen
    objectName: "notification.page"

    property string notificationTitle

    title: notificationTitle
    header: ScreenHeader {
        page: screen
        screenName: "notification.page"
        title: screen.notificationTitle
    }

    Label {
        objectName: "notification.page.title"
        anchors.fill: parent
        anchors.margins: 24
        text: screen.notificationTitle
        font.pixelSize: 20
        font.bold: true
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        Accessible.name: text
    }
}
