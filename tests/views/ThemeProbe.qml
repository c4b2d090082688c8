// The page, the card and the toolbar as the Material style draws them in one scheme, next to
// the theme's colours in the same scheme, all read from the real QML.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Rondevo

Item {
    id: probe
    property bool darkScheme: false
    Material.theme: darkScheme ? Material.Dark : Material.Light
    Binding { target: Theme; property: "dark"; value: probe.darkScheme }

    readonly property color page: Material.backgroundColor
    readonly property color card: Material.dialogColor
    readonly property color signInPage: darkScheme ? Material.backgroundColor : Theme.signInBackground
    readonly property color foreground: Material.foreground
    readonly property color toolBar: header.background.color
    readonly property color toolBarText: header.Material.foreground
    readonly property color selectedTab: Material.accentColor

    readonly property color textOnAccent: Theme.textOnAccent
    readonly property color accent: Theme.accent
    readonly property color gradientStart: Theme.gradientStart
    readonly property color gradientEnd: Theme.gradientEnd
    readonly property color accentText: Theme.accentText
    readonly property color success: Theme.success
    readonly property color danger: Theme.danger
    readonly property real secondaryOpacity: Theme.secondaryOpacity

    // The app's window hands its accent to every control the same way.
    Material.accent: Theme.accentText
    ScreenHeader { id: header; title: "Rondevo" }
}
