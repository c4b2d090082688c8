import QtQuick
import Rondevo

// The theme's gradient, corner to corner: the one way main buttons and avatars are filled.
DiagonalGradient {
    startColor: Theme.gradientStart
    endColor: Theme.gradientEnd
}
