#pragma once

#include <vector>

namespace rondevo::mercator {

// A name drawn over a marker, in view pixels (y grows downwards).
struct LabelBox {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// Moves labels up out of each other's way so that no two overprint, taking them in order:
// each keeps its place unless it overlaps one placed before it, and then rises to just above
// that one (with `gap` pixels between), again until it overlaps none. Returns how far each
// label rose.
std::vector<double> stackLabels(const std::vector<LabelBox>& boxes, double gap = 1);

} // namespace rondevo::mercator
