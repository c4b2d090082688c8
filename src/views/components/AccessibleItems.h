#pragma once

namespace rondevo {

// What Qt 6.4 leaves out when it shows Quick items to assistive technology (AT-SPI on Linux):
// - an item that is not enabled is still reported as enabled, so a screen reader offers
//   buttons that do nothing; here its state says "disabled" while the item is not enabled;
// - AT-SPI carries no identifier of Qt's, so a screen (a Page) without a description of its
//   own describes itself by its identifier (its objectName), which scripts and tests read;
// - a password field is reported without a name (Qt hides it with the text); here it is named
//   by the hint it shows in the box; the box inside a combo box goes by the combo box's name.
// Everything else stays as Qt Quick reports it. Installing again does nothing.
namespace AccessibleItems {

void install();

} // namespace AccessibleItems
} // namespace rondevo
