/*
 * Places boxes greedily: each one is tested against those already placed, which never move again,
 * so earlier input has priority. The rises come back in input order.
 */
#include "map/LabelStacking.h"

#include <cstddef>

namespace rondevo::mercator {

namespace {

// Strict comparisons let boxes that merely touch count as apart.
bool overlap(const LabelBox& a, const LabelBox& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

} // namespace

std::vector<double> stackLabels(const std::vector<LabelBox>& boxes, double gap) {
    std::vector<LabelBox> placed;
    std::vector<double> rises;
    placed.reserve(boxes.size());
    rises.reserve(boxes.size());
    for (const LabelBox& box : boxes) {
        LabelBox moved = box;
        // Each step goes strictly up past one placed label, so this ends within placed.size().
        for (bool again = true; again;) {
            // A lift can run into a label already passed in this scan, so any move calls for
            // another full scan.
            again = false;
            for (const LabelBox& other : placed) {
                if (overlap(moved, other)) {
                    moved.y = other.y - moved.height - gap;
                    again = true;
                }
            }
        }
        placed.push_back(moved);
        rises.push_back(box.y - moved.y);
    }
    return rises;
}

} // namespace rondevo::mercator
