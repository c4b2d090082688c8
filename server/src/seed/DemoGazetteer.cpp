/*
 * Supplies a fixed table of districts and wards with their coordinates, under one city and
 * country. Callers get a reference to a single shared object and cannot change it through that
 * reference.
 */
#include "seed/DemoGazetteer.h"

namespace rondevo::server {

// The table is built on the first call and reused afterwards. The language makes that first
// initialisation safe when several threads arrive at once, and the reference stays good until the
// static objects are destroyed at exit.
const Gazetteer& demoGazetteer() {
    // Each entry holds a name, the district it belongs to, then latitude and longitude. Districts
    // leave the second field empty; a ward repeats its district's name exactly as spelled in the
    // district entries, so renaming a district means changing its wards too. A ward's name alone
    // is not unique: "Phường 12" appears under both "Quận 4" and "Quận 10", and only the second
    // field tells them apart.
    static const Gazetteer gazetteer{
        "Thành phố Hồ Chí Minh",
        "Việt Nam",
        "vn",
        {
            // Districts.
            {"Quận 1", "", 10.7756, 106.7004},
            {"Quận 3", "", 10.7843, 106.6844},
            {"Quận 4", "", 10.7579, 106.7013},
            {"Quận 5", "", 10.7540, 106.6634},
            {"Quận 6", "", 10.7480, 106.6352},
            {"Quận 7", "", 10.7340, 106.7216},
            {"Quận 8", "", 10.7240, 106.6286},
            {"Quận 10", "", 10.7746, 106.6679},
            {"Quận 11", "", 10.7629, 106.6502},
            {"Quận 12", "", 10.8672, 106.6413},
            {"Quận Bình Thạnh", "", 10.8106, 106.7091},
            {"Quận Phú Nhuận", "", 10.7991, 106.6802},
            {"Quận Gò Vấp", "", 10.8387, 106.6653},
            {"Quận Tân Bình", "", 10.8015, 106.6526},
            {"Quận Tân Phú", "", 10.7901, 106.6282},
            {"Quận Bình Tân", "", 10.7652, 106.6039},
            {"Thành phố Thủ Đức", "", 10.8494, 106.7537},
            // Wards of the centre.
            {"Phường Bến Nghé", "Quận 1", 10.7797, 106.7036},
            {"Phường Bến Thành", "Quận 1", 10.7729, 106.6957},
            {"Phường Nguyễn Thái Bình", "Quận 1", 10.7690, 106.7008},
            {"Phường Phạm Ngũ Lão", "Quận 1", 10.7676, 106.6925},
            {"Phường Cầu Ông Lãnh", "Quận 1", 10.7654, 106.6968},
            {"Phường Cô Giang", "Quận 1", 10.7618, 106.6934},
            {"Phường Nguyễn Cư Trinh", "Quận 1", 10.7641, 106.6870},
            {"Phường Cầu Kho", "Quận 1", 10.7588, 106.6889},
            {"Phường Đa Kao", "Quận 1", 10.7892, 106.6986},
            {"Phường Tân Định", "Quận 1", 10.7903, 106.6898},
            {"Phường Võ Thị Sáu", "Quận 3", 10.7820, 106.6900},
            {"Phường 9", "Quận 3", 10.7795, 106.6810},
            {"Phường 12", "Quận 4", 10.7625, 106.7045},
            {"Phường 13", "Quận 4", 10.7610, 106.7090},
            {"Phường 11", "Quận 5", 10.7560, 106.6680},
            {"Phường Tân Phong", "Quận 7", 10.7290, 106.7060},
            {"Phường Tân Phú", "Quận 7", 10.7304, 106.7250},
            {"Phường 12", "Quận 10", 10.7700, 106.6650},
            {"Phường 25", "Quận Bình Thạnh", 10.8030, 106.7150},
            {"Phường Thảo Điền", "Thành phố Thủ Đức", 10.8030, 106.7370},
            {"Phường An Phú", "Thành phố Thủ Đức", 10.7990, 106.7500},
        }};
    return gazetteer;
}

} // namespace rondevo::server
