pragma Singleton
import QtQuick

// The app's colours. Text and icons take the roles below rather than raw colours, so that each
// keeps WCAG AA contrast (4.5:1 for text, 3:1 for icons) on the light and the dark page.
QtObject {
    // Whether the window shows the dark scheme; the window sets it from the scheme it resolved.
    property bool dark: false

    readonly property color accent: Qt.rgba(0.31, 0.27, 0.90, 1)
    readonly property color purple: Qt.rgba(0.49, 0.23, 0.93, 1)
    readonly property color coral: Qt.rgba(1.0, 0.48, 0.36, 1)

    // The gradient of main buttons and avatars, from the top-left to the bottom-right corner;
    // GradientFill draws it.
    readonly property color gradientStart: accent
    readonly property color gradientEnd: purple
    // Text, icons and spinners on the accent, the gradient and the toolbars.
    readonly property color textOnAccent: "white"
    // The accent as text or an icon on the page (captions, links, chevron-like marks): the
    // accent itself is too dark to read on a dark page, so the dark scheme lightens it.
    readonly property color accentText: dark ? Qt.rgba(0.72, 0.70, 1.0, 1) : accent
    // Success notices and error marks on the page.
    readonly property color success: dark ? Qt.rgba(0.42, 0.85, 0.55, 1) : Qt.rgba(0.12, 0.48, 0.23, 1)
    readonly property color danger: dark ? Qt.rgba(1.0, 0.48, 0.44, 1) : Qt.rgba(0.78, 0.16, 0.16, 1)
    // Secondary text and quiet icons are the foreground at this opacity.
    readonly property real secondaryOpacity: 0.7
    // Emoji-only labels name the colour emoji font: this toolkit's font fallback picks a text
    // font for emoji that have a text form (☕, ❤), presentation selector or not, and draws
    // them as monochrome glyphs.
    readonly property string emojiFamily: "Noto Color Emoji"
    // The sign-in page's own light background.
    readonly property color signInBackground: Qt.rgba(0.96, 0.95, 1.0, 1)

    // The platform's named colours the maps use (pins, markers, the position dot). `purple`
    // above is the app's own; the platform's is platformPurple.
    readonly property color teal: Qt.rgba(0.19, 0.69, 0.78, 1)
    readonly property color indigo: Qt.rgba(0.35, 0.34, 0.84, 1)
    readonly property color platformPurple: Qt.rgba(0.69, 0.32, 0.87, 1)
    readonly property color green: Qt.rgba(0.20, 0.78, 0.35, 1)
    readonly property color blue: Qt.rgba(0.0, 0.48, 1.0, 1)

    function icon(symbol) {
        return Qt.resolvedUrl("../icons/" + symbol + ".svg")
    }
}
