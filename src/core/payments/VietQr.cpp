/*
 * Turns a bank transfer into the text of a VietQR code, and checks and tidies the account details
 * that go into it. vietQrPayload drives the work: it looks the bank up in a constant table, tests
 * the account number and amount, then nests length-prefixed fields inside one another and closes
 * with a checksum over the finished text. A purpose passes through purposeText first, so that its
 * bytes fit the field. vietQrAccountName and isVietQrAccountName belong together, one producing
 * the printed form of a name and the other testing it; the payload itself carries no name.
 */
#include "payments/VietQr.h"

#include "text/TextFold.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <stdexcept>

namespace rondevo {

namespace {

// The published list of VietQR banks, by identification number.
constexpr std::array banks{
    VietQrBank{"970436", "VCB", "Vietcombank"},
    VietQrBank{"970415", "ICB", "VietinBank"},
    VietQrBank{"970418", "BIDV", "BIDV"},
    VietQrBank{"970405", "VBA", "Agribank"},
    VietQrBank{"970448", "OCB", "OCB"},
    VietQrBank{"970422", "MB", "MBBank"},
    VietQrBank{"970407", "TCB", "Techcombank"},
    VietQrBank{"970416", "ACB", "ACB"},
    VietQrBank{"970432", "VPB", "VPBank"},
    VietQrBank{"970423", "TPB", "TPBank"},
    VietQrBank{"970403", "STB", "Sacombank"},
    VietQrBank{"970437", "HDB", "HDBank"},
    VietQrBank{"970454", "VCCB", "VietCapitalBank"},
    VietQrBank{"970429", "SCB", "SCB"},
    VietQrBank{"970441", "VIB", "VIB"},
    VietQrBank{"970443", "SHB", "SHB"},
    VietQrBank{"970431", "EIB", "Eximbank"},
    VietQrBank{"970426", "MSB", "MSB"},
    VietQrBank{"970400", "SGICB", "SaigonBank"},
    VietQrBank{"970449", "LPB", "LPBank"},
    VietQrBank{"970425", "ABB", "ABBANK"},
    VietQrBank{"970427", "VAB", "VietABank"},
    VietQrBank{"970428", "NAB", "NamABank"},
    VietQrBank{"970430", "PGB", "PGBank"},
    VietQrBank{"970433", "VIETBANK", "VietBank"},
    VietQrBank{"970438", "BVB", "BaoVietBank"},
    VietQrBank{"970440", "SEAB", "SeABank"},
    VietQrBank{"970452", "KLB", "KienLongBank"},
    VietQrBank{"970409", "BAB", "BacABank"},
    VietQrBank{"970412", "PVCB", "PVcomBank"},
    VietQrBank{"970419", "NCB", "NCB"},
    VietQrBank{"970424", "SHBVN", "ShinhanBank"},
    VietQrBank{"970457", "WVN", "Woori"},
};

// One field: two-digit id, two-digit length, value. Lengths past 99 cannot be written.
std::string field(std::string_view id, std::string_view value) {
    // The size is in bytes. Nested fields stay well inside the limit: the longest account number,
    // 19 digits, makes a beneficiary of 33 characters and a merchant value of 63.
    if (value.size() > 99)
        throw std::invalid_argument("a payment code field holds at most 99 characters");
    // Two digits and the terminator; the check above keeps snprintf from cutting a third digit.
    // For example, id "58" with "VN" gives "5802VN".
    char length[3];
    std::snprintf(length, sizeof length, "%02zu", value.size());
    return std::string(id) + length + std::string(value);
}

bool isUpperLatin(char c) {
    return c >= 'A' && c <= 'Z';
}

// The purpose field carries printable ASCII (0x20 to 0x7E), at most 25 characters. The text
// stays as typed, case, punctuation and spacing included; only marks are folded away (a
// canonical decomposition drops them, and đ/Đ, which has none, reads as d/D), and each
// character the field still cannot carry becomes one "?". The cut falls between characters.
constexpr std::size_t purposeLimit = 25;
// Stands in for malformed UTF-8. It lies outside printable ASCII, so the loop in purposeText turns
// it into "?" like other characters the field cannot hold.
constexpr UChar32 unreadable = 0xFFFD;

// Converts to UTF-16, decomposes, then filters one code point at a time. The "ề" of "Tiền" becomes
// "e" and two combining marks; the marks are skipped and "Tien" remains.
std::string purposeText(std::string_view text) {
    if (text.empty())
        return {};
    // ICU takes lengths as int32_t. A quarter of the maximum leaves room for the buffer of three
    // times the size plus 8 below.
    if (text.size() > std::size_t(INT32_MAX) / 4)
        throw std::invalid_argument("the purpose is too long");
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    std::u16string utf16(text.size(), u'\0'); // never more units than bytes
    u_strFromUTF8WithSub(utf16.data(), int32_t(utf16.size()), &length, text.data(),
                         int32_t(text.size()), unreadable, nullptr, &status);
    // Text in plain ASCII fills the buffer exactly, which ICU reports as a missing terminator.
    // That is a warning, and U_FAILURE lets warnings pass.
    if (U_FAILURE(status))
        throw std::runtime_error("the purpose cannot be read");
    utf16.resize(std::size_t(length));

    const UNormalizer2* nfd = unorm2_getNFDInstance(&status);
    std::u16string decomposed(utf16.size() * 3 + 8, u'\0');
    int32_t decomposedLength = U_SUCCESS(status)
                                   ? unorm2_normalize(nfd, utf16.data(), length, decomposed.data(),
                                                      int32_t(decomposed.size()), &status)
                                   : 0;
    // On overflow ICU returns the length it needs, so the second call gets a buffer of that size.
    // The status has to be reset first, because ICU functions do nothing when handed a failure.
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        decomposed.resize(std::size_t(decomposedLength));
        status = U_ZERO_ERROR;
        decomposedLength = unorm2_normalize(nfd, utf16.data(), length, decomposed.data(),
                                            int32_t(decomposed.size()), &status);
    }
    if (U_FAILURE(status))
        throw std::runtime_error("the purpose cannot be decomposed");

    std::string out;
    // U16_NEXT moves i by one or two units, so a surrogate pair is read as one character and
    // yields one "?". A joined emoji gives one for each code point that is not a non-spacing mark,
    // the joiner included.
    for (int32_t i = 0; i < decomposedLength && out.size() < purposeLimit;) {
        UChar32 c;
        U16_NEXT(decomposed.data(), i, decomposedLength, c);
        if (u_charType(c) == U_NON_SPACING_MARK)
            continue;
        if (c == 0x0111)
            c = 'd';
        else if (c == 0x0110)
            c = 'D';
        out += c >= 0x20 && c <= 0x7E ? char(c) : '?';
    }
    return out;
}

} // namespace

std::span<const VietQrBank> vietQrBanks() {
    return banks;
}

// The bin must match exactly. The pointer leads into the constant table, so it stays valid for the
// whole run; null means the bank is not listed.
const VietQrBank* vietQrBank(std::string_view bin) {
    const auto found = std::find_if(banks.begin(), banks.end(),
                                    [&](const VietQrBank& bank) { return bank.bin == bin; });
    return found == banks.end() ? nullptr : &*found;
}

// Spaces or dots typed between the digits make the number fail; they are not stripped here.
bool isVietQrAccountNumber(std::string_view accountNumber) {
    return accountNumber.size() >= 6 && accountNumber.size() <= 19 &&
           std::all_of(accountNumber.begin(), accountNumber.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

bool isVietQrAccountName(std::string_view accountName) {
    if (accountName.empty() || accountName.size() > 50)
        return false;
    if (accountName.front() == ' ' || accountName.back() == ' ')
        return false;
    for (std::size_t i = 0; i < accountName.size(); ++i) {
        const char c = accountName[i];
        // The first character is known not to be a space, so i - 1 cannot go below zero. "AN
        // BINH" fails at index 3, the second blank.
        if (c == ' ' ? accountName[i - 1] == ' ' : !isUpperLatin(c))
            return false;
    }
    return true;
}

// Keeps the letters a to z of the folded text, in upper case; a digit or hyphen in it is dropped
// without leaving a gap. The result can be empty or longer than 50, and isVietQrAccountName
// refuses both.
std::string vietQrAccountName(std::string_view typed) {
    std::string out;
    for (const char c : foldForSearch(typed)) {
        if (c >= 'a' && c <= 'z')
            out += char(c - 'a' + 'A');
        else if ((c == ' ' || c == '\t') && !out.empty() && out.back() != ' ')
            out += ' ';
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

std::string vietQrPayload(const VietQrTransfer& transfer) {
    if (!vietQrBank(transfer.bankBin))
        throw std::invalid_argument("the bank takes no VietQR transfers");
    if (!isVietQrAccountNumber(transfer.accountNumber))
        throw std::invalid_argument("the account number is not one");
    // An absent amount passes, but a present zero is refused.
    if (transfer.amount && *transfer.amount <= 0)
        throw std::invalid_argument("the amount must be positive");

    // The receiving account: the network's id, the bank and account, and the service "transfer
    // to an account" (as opposed to a card number).
    const std::string beneficiary =
        field("00", transfer.bankBin) + field("01", transfer.accountNumber);
    const std::string merchant =
        field("00", "A000000727") + field("01", beneficiary) + field("02", "QRIBFTTA");

    std::string payload = field("00", "01");
    // A code with an amount is for one payment ("12"); one without can be used again ("11").
    payload += field("01", transfer.amount ? "12" : "11");
    payload += field("38", merchant);
    payload += field("53", "704"); // ISO 4217 number of the dong
    // An amount of 50000 is written as "540550000": id 54, length 05, then the digits.
    if (transfer.amount)
        payload += field("54", std::to_string(*transfer.amount));
    payload += field("58", "VN");
    const std::string purpose = purposeText(transfer.purpose);
    // Tests the folded text, not the input, since a purpose made up of combining marks alone folds
    // to nothing.
    if (!purpose.empty())
        payload += field("62", field("08", purpose));
    // The checksum covers everything before it, its own id and length included.
    payload += "6304";
    // Zero-padding keeps the checksum at the four digits that "6304" has already announced.
    char crc[5];
    std::snprintf(crc, sizeof crc, "%04X", unsigned(crc16Ccitt(payload)));
    return payload + crc;
}

// Works bit by bit from the high end, without a table. Empty input returns the initial 0xFFFF, and
// "123456789" gives the standard check value 0x29B1.
std::uint16_t crc16Ccitt(std::string_view data) {
    std::uint16_t crc = 0xFFFF;
    for (const char byte : data) {
        crc ^= std::uint16_t(std::uint8_t(byte)) << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? std::uint16_t((crc << 1) ^ 0x1021) : std::uint16_t(crc << 1);
    }
    return crc;
}

} // namespace rondevo
