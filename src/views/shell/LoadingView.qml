import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Rondevo

// Shown while the stored session is being restored.
Pane {
    objectName: "root.loading"
    Accessible.name: "Rondevo"

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 12
        BusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            running: true
            Accessible.name: "Rondevo"
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "Rondevo"
            color: Theme.accentText
            font.pixelSize: 20
            font.bold: true
        }
    }
}
