import QtQuick
import QtQuick.Controls
import Rondevo

// A round avatar filled with the theme gradient: the profile's picture when its avatar link
// loads, otherwise its initials ("U" without a profile).
Item {
    id: avatar

    // A profile map (see RecordValues::profile) or null.
    property var profile: null
    property real size: 40

    width: size
    height: size
    implicitWidth: size
    implicitHeight: size
    Accessible.role: Accessible.Graphic
    Accessible.name: profile ? profile.name : qsTr("Profile")

    GradientFill {
        anchors.fill: parent
        radius: width / 2
    }
    Label {
        anchors.centerIn: parent
        visible: picture.status !== CircleImage.Ready
        text: avatar.profile && avatar.profile.initials ? avatar.profile.initials : "U"
        color: Theme.textOnAccent
        font.bold: true
        font.pixelSize: Math.max(9, avatar.size * 0.38)
    }
    CircleImage {
        id: picture
        anchors.fill: parent
        source: avatar.profile && avatar.profile.avatar ? avatar.profile.avatar : ""
    }
}
