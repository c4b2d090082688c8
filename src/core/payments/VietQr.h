#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace rondevo {

// A bank that takes transfers by VietQR code, as the interbank network publishes them: the
// six-digit bank identification number the code carries, the short code and the name people
// know it by.
struct VietQrBank {
    std::string_view bin;
    std::string_view code;
    std::string_view shortName;
};

// Every bank a payer can choose, in the order the published list gives them.
std::span<const VietQrBank> vietQrBanks();
const VietQrBank* vietQrBank(std::string_view bin);

// What a bank account must look like before anyone is shown a code for it. Account numbers
// are 6 to 19 digits; names are what banks print, upper-case Latin letters and single spaces,
// 1 to 50 of them.
bool isVietQrAccountNumber(std::string_view accountNumber);
bool isVietQrAccountName(std::string_view accountName);
// "Nguyễn Văn  An " → "NGUYEN VAN AN": marks dropped, đ read as d, upper case, blanks squeezed.
// Characters that have no such reading are dropped.
std::string vietQrAccountName(std::string_view typed);

// A transfer to one account, as a merchant-presented payment code (EMV QR, the Vietnamese
// profile): the account, the amount in whole dong when there is one, and a short purpose.
struct VietQrTransfer {
    std::string bankBin;
    std::string accountNumber;
    std::optional<std::int64_t> amount; // VND; none lets the payer type it
    std::string purpose;
};

// The code's text. The purpose is kept as typed as far as the field allows: marks folded
// away ("Tiền ăn #3" → "Tien an #3"), a character printable ASCII cannot hold becomes "?",
// and it ends after 25 characters; an empty one is left out. Throws std::invalid_argument for a
// bank that is not in the list, an account number that is not one, or an amount that is not
// positive.
std::string vietQrPayload(const VietQrTransfer& transfer);

// CRC-16/CCITT-FALSE (polynomial 0x1021, initial value 0xFFFF, no reflection, no final XOR),
// the checksum that ends every EMV payment code.
std::uint16_t crc16Ccitt(std::string_view data);

} // namespace rondevo
