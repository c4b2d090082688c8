/*
 * Picks a reply language from an Accept-Language value and turns English messages into Vietnamese
 * ones by looking up their text. preferredLanguage weighs the ranges a client lists, with
 * languageOf mapping each to a supported language or to none; its result is the kind of value
 * translateMessage takes as its second argument. translateMessage tries whole messages first, then
 * messages with a fixed lead, then messages composed of a field name and an ending. The English
 * wording itself is the key, so a text that matches no table yields nullopt. The tables are
 * compile-time constants, and lookups in them need no lock.
 */
#include "http/MessageCatalogue.h"

#include "http/WeightedList.h"

#include <array>
#include <utility>

namespace rondevo::server {

namespace {

// One English text and its Vietnamese counterpart. The same type serves whole messages, leads,
// field names and endings, so what a row means depends on the table it stands in. Both views point
// at string literals, which live as long as the program: a row owns nothing and can be constexpr.
// The tables deduce their length from their rows, so adding a row means changing no count, but
// each row has to spell out Entry for that deduction to work.
struct Entry {
    // The lookup key, compared byte for byte: a different capital, a missing full stop or a
    // doubled space is another message. When the wording of an error changes where it is raised,
    // this text has to change with it, or the message no longer matches and stays without a
    // translation.
    std::string_view english;
    // Copied into the result as it stands. In the tables of pieces, any space that separates this
    // piece from the next is part of the text, because joining adds none.
    std::string_view vietnamese;
};

// Messages a person can meet in the app. Protocol complaints that only a broken client
// provokes (malformed targets, idempotency keys, PKCE parameters) stay in English.
constexpr std::array catalogue{
    Entry{"Invalid email or password", "Email hoặc mật khẩu không đúng"},
    Entry{"Password must contain 8 to 72 bytes", "Mật khẩu phải dài từ 8 đến 72 byte"},
    Entry{"Account created, but verification email could not be sent. Please resend the code.",
          "Đã tạo tài khoản nhưng chưa gửi được email xác minh. Vui lòng gửi lại mã."},
    Entry{"Enter a valid email address", "Hãy nhập một địa chỉ email hợp lệ"},
    Entry{"Verify your email address before signing in: enter the code we sent you, or request "
          "a new one.",
          "Hãy xác minh email trước khi đăng nhập: nhập mã chúng tôi đã gửi cho bạn, hoặc yêu "
          "cầu mã mới."},
    Entry{"The code has expired. Request a new one.", "Mã đã hết hạn. Hãy yêu cầu mã mới."},
    Entry{"The code is not valid. Check it or request a new one.",
          "Mã không hợp lệ. Hãy kiểm tra lại hoặc yêu cầu mã mới."},
    Entry{"Too many wrong attempts for this code. Request a new one.",
          "Nhập sai mã này quá nhiều lần. Hãy yêu cầu mã mới."},
    Entry{"Too many attempts. Wait a few minutes and try again.",
          "Thử quá nhiều lần. Hãy đợi vài phút rồi thử lại."},
    Entry{"Too many lookups. Wait a few minutes and try again.",
          "Tìm quá nhiều lần. Hãy đợi vài phút rồi thử lại."},
    Entry{"The password reset email could not be sent. Try again later.",
          "Chưa gửi được email đặt lại mật khẩu. Hãy thử lại sau."},
    Entry{"The verification email could not be sent. Try again later.",
          "Chưa gửi được email xác minh. Hãy thử lại sau."},
    Entry{"Sign in required: the request carries no bearer token", "Cần đăng nhập để tiếp tục"},
    Entry{"The session has been signed out. Sign in again.",
          "Phiên đã đăng xuất. Hãy đăng nhập lại."},
    Entry{"The session has expired. Sign in again.", "Phiên đã hết hạn. Hãy đăng nhập lại."},
    Entry{"The session is not valid. Sign in again.", "Phiên không hợp lệ. Hãy đăng nhập lại."},
    Entry{"No account uses this e-mail address", "Không có tài khoản nào dùng địa chỉ email này"},
    Entry{"This account does not accept lookups. Send an invitation link instead.",
          "Tài khoản này không cho phép tìm kiếm. Hãy gửi liên kết mời thay thế."},
    Entry{"Only the squad's creator can change its members",
          "Chỉ người tạo nhóm mới thay đổi được thành viên"},
    Entry{"Leave the squad instead of removing yourself",
          "Hãy rời nhóm thay vì tự xóa mình khỏi nhóm"},
    Entry{"This person is already in the squad", "Người này đã ở trong nhóm"},
    Entry{"This person is not in the squad", "Người này không ở trong nhóm"},
    Entry{"This invitation link is not valid", "Liên kết mời này không hợp lệ"},
    Entry{"Too many invitation links. Wait a day and try again.",
          "Tạo quá nhiều liên kết mời. Hãy đợi một ngày rồi thử lại."},
    Entry{"This invitation has expired. Ask for a new link.",
          "Lời mời này đã hết hạn. Hãy xin một liên kết mới."},
    Entry{"This invitation has been withdrawn. Ask for a new link.",
          "Lời mời này đã bị thu hồi. Hãy xin một liên kết mới."},
    Entry{"This invitation has already been used. Ask for a new link.",
          "Lời mời này đã được dùng. Hãy xin một liên kết mới."},
    Entry{"Google did not accept the sign-in", "Google không chấp nhận lần đăng nhập này"},
    Entry{"Google did not complete the sign-in", "Google chưa hoàn tất việc đăng nhập"},
    Entry{"Google gave no usable e-mail address", "Google không cung cấp địa chỉ email dùng được"},
    Entry{"Google has not verified this account's e-mail address",
          "Google chưa xác minh địa chỉ email của tài khoản này"},
    Entry{"Apple has not verified this account's e-mail address",
          "Apple chưa xác minh địa chỉ email của tài khoản này"},
    Entry{"The sign-in request has expired. Sign in again.",
          "Yêu cầu đăng nhập đã hết hạn. Hãy đăng nhập lại."},
    Entry{"The sign-in code has expired. Sign in again.",
          "Mã đăng nhập đã hết hạn. Hãy đăng nhập lại."},
    Entry{"The sign-in challenge has expired. Sign in again.",
          "Phiên đăng nhập đã hết hạn. Hãy đăng nhập lại."},
    Entry{"Capacity of a public meeting must be 2 to 1000",
          "Sức chứa của buổi hẹn công khai phải từ 2 đến 1000"},
    Entry{"Date and time must be a real date (yyyy-MM-dd) and time (HH:mm)",
          "Ngày giờ phải là một ngày (yyyy-MM-dd) và giờ (HH:mm) có thật"},
    Entry{"A meeting cannot start in the past", "Buổi hẹn không thể bắt đầu trong quá khứ"},
    Entry{"Too many public events. Wait a day and try again.",
          "Tạo quá nhiều sự kiện công khai. Hãy đợi một ngày rồi thử lại."},
    Entry{"A meeting can invite at most 100 people at once",
          "Mỗi lần chỉ mời được tối đa 100 người vào buổi hẹn"},
    Entry{"Every invited member must be an existing user",
          "Mọi người được mời phải là người dùng đã có tài khoản"},
    Entry{"Only members of the meeting can share their location",
          "Chỉ thành viên của buổi hẹn mới có thể chia sẻ vị trí"},
    Entry{"Only public events can be joined", "Chỉ có thể tham gia sự kiện công khai"},
    Entry{"The organizer cannot answer their own meeting",
          "Người tổ chức không thể trả lời lời mời buổi hẹn của chính mình"},
    Entry{"This event is full", "Sự kiện đã đủ người"},
    Entry{"This meeting has already taken place", "Buổi hẹn này đã diễn ra"},
    Entry{"You have no invitation to this meeting", "Bạn không có lời mời tham gia buổi hẹn này"},
    Entry{"Choose 1 to 20 places", "Hãy chọn từ 1 đến 20 địa điểm"},
    Entry{"Every place must come from the catalogue", "Mọi địa điểm phải có trong danh mục"},
    Entry{"Only the organizer or accepted members can take part in the poll",
          "Chỉ người tổ chức hoặc thành viên đã nhận lời mới có thể tham gia bình chọn"},
    Entry{"Places can be suggested only while the meeting is being planned",
          "Chỉ có thể đề xuất địa điểm khi buổi hẹn đang được bàn"},
    Entry{"The poll is closed", "Cuộc bình chọn đã đóng"},
    Entry{"This place is not in the poll", "Địa điểm này không có trong cuộc bình chọn"},
    Entry{"The organizer cannot leave their own meeting",
          "Người tổ chức không thể rời buổi hẹn của chính mình"},
    Entry{"Only public events can be left; decline the invitation instead",
          "Chỉ có thể rời sự kiện công khai; hãy từ chối lời mời"},
    Entry{"Only the organizer can change or cancel this meeting",
          "Chỉ người tổ chức mới có thể sửa hoặc hủy buổi hẹn này"},
    Entry{"You have not joined this event", "Bạn chưa tham gia sự kiện này"},
    Entry{"This meeting has been cancelled", "Buổi hẹn này đã bị hủy"},
    Entry{"Capacity cannot be below the number of people who have joined",
          "Sức chứa không thể thấp hơn số người đã tham gia"},
    Entry{"Only a public meeting has a capacity", "Chỉ buổi hẹn công khai mới có sức chứa"},
    Entry{"The place is chosen by the poll while it is open",
          "Địa điểm do cuộc bình chọn quyết định khi cuộc bình chọn còn mở"},
    Entry{"The confirmed place must come from the catalogue",
          "Địa điểm đã chốt phải có trong danh mục"},
    Entry{"A squad can take at most 100 people at once",
          "Mỗi lần chỉ thêm được tối đa 100 người vào nhóm"},
    Entry{"Every member must be an existing user",
          "Mọi thành viên phải là người dùng đã có tài khoản"},
    Entry{"This message is not a bill", "Tin nhắn này không phải hóa đơn"},
    Entry{"You have no share in this bill", "Bạn không có phần nào trong hóa đơn này"},
    Entry{"A payment must go to another member of the squad",
          "Khoản thanh toán phải gửi cho một thành viên khác của nhóm"},
    Entry{"A payment must be a positive amount of at most 1,000,000,000,000 in whole smallest "
          "units of its currency",
          "Khoản thanh toán phải dương, tối đa 1.000.000.000.000 và là số nguyên lần đơn vị nhỏ "
          "nhất của loại tiền"},
    Entry{"You do not owe this member that much in this currency",
          "Bạn không nợ thành viên này nhiều như vậy bằng loại tiền này"},
    Entry{"Only the member who was paid can confirm or undo a payment",
          "Chỉ người được trả tiền mới có thể xác nhận hoặc hủy khoản thanh toán"},
    Entry{"Only a payment waiting for an answer can be confirmed",
          "Chỉ có thể xác nhận khoản thanh toán đang chờ trả lời"},
    Entry{"This payment has already been undone", "Khoản thanh toán này đã được hủy"},
    Entry{"A reply must answer a message of the same squad",
          "Câu trả lời phải đáp một tin nhắn trong cùng nhóm"},
    Entry{"This message was deleted", "Tin nhắn này đã bị xóa"},
    Entry{"You can change only your own messages", "Bạn chỉ có thể sửa tin nhắn của chính mình"},
    Entry{"Only text messages can be changed", "Chỉ có thể sửa tin nhắn văn bản"},
    Entry{"A message can be changed only within 15 minutes of sending it",
          "Chỉ có thể sửa tin nhắn trong vòng 15 phút sau khi gửi"},
    Entry{"A bill can have at most 100 shares", "Một hóa đơn có tối đa 100 phần chia"},
    Entry{"A bill needs at least one share", "Hóa đơn cần ít nhất một phần chia"},
    Entry{"A share cannot exceed the total", "Một phần chia không thể lớn hơn tổng số tiền"},
    Entry{"Each member can have only one share", "Mỗi thành viên chỉ có một phần chia"},
    Entry{"Every share must belong to a member of the squad",
          "Mọi phần chia phải thuộc về một thành viên của nhóm"},
    Entry{"Shares cannot be negative", "Phần chia không thể là số âm"},
    Entry{"The payer must be a member of the squad", "Người trả tiền phải là thành viên của nhóm"},
    Entry{"The shares must add up to the total", "Tổng các phần chia phải bằng tổng số tiền"},
    Entry{"The total must be a positive amount of at most 1,000,000,000,000 and at least the "
          "currency's smallest unit",
          "Tổng số tiền phải dương, tối đa 1.000.000.000.000 và không nhỏ hơn đơn vị nhỏ nhất "
          "của loại tiền"},
    Entry{"The avatar must be a JPEG picture", "Ảnh đại diện phải là ảnh JPEG"},
    Entry{"The picture could not be stored", "Chưa lưu được ảnh"},
    Entry{"The picture is too large", "Ảnh quá lớn"},
    Entry{"Enter an address to search for.", "Hãy nhập địa chỉ cần tìm."},
    Entry{"This address is too long to search for.", "Địa chỉ này quá dài để tìm."},
    Entry{"The limit must be a whole number from 1.", "Giới hạn phải là số nguyên từ 1 trở lên."},
    Entry{"Give a latitude (lat) and a longitude (lon) in degrees.",
          "Hãy cho vĩ độ (lat) và kinh độ (lon) tính bằng độ."},
    Entry{"Too many address searches. Wait a minute and try again.",
          "Tìm địa chỉ quá nhiều lần. Hãy đợi một phút rồi thử lại."},
    Entry{"Address search is unavailable right now. Try again later.",
          "Hiện chưa tìm được địa chỉ. Hãy thử lại sau."},
    Entry{"Address search is busy right now. Try again in a few seconds.",
          "Tìm địa chỉ đang bận. Hãy thử lại sau vài giây."},
    Entry{"Sign-in is busy right now. Try again in a few seconds.",
          "Đăng nhập đang bận. Hãy thử lại sau vài giây."},
    Entry{"Google could not be reached. Try again later.",
          "Chưa kết nối được với Google. Hãy thử lại sau."},
    Entry{"Apple could not be reached. Try again later.",
          "Chưa kết nối được với Apple. Hãy thử lại sau."},
    Entry{"Apple sign-in is not configured", "Máy chủ chưa được thiết lập đăng nhập bằng Apple"},
    Entry{"Google sign-in is not configured", "Máy chủ chưa được thiết lập đăng nhập bằng Google"},
    Entry{"The sign-in request is not valid or has already been used",
          "Yêu cầu đăng nhập không hợp lệ hoặc đã được dùng. Hãy đăng nhập lại."},
    Entry{"The sign-in code is not valid or has already been used",
          "Mã đăng nhập không hợp lệ hoặc đã được dùng. Hãy đăng nhập lại."},
    Entry{"The sign-in challenge is not valid or has already been used",
          "Phiên đăng nhập không hợp lệ hoặc đã được dùng. Hãy đăng nhập lại."},
    Entry{"Google answered with no identity", "Google không trả về danh tính"},
    Entry{"The identity token is not valid", "Danh tính đăng nhập không hợp lệ"},
    Entry{"The identity token does not belong to this sign-in",
          "Danh tính đăng nhập không thuộc về lần đăng nhập này"},
    Entry{"A photo link must be an https:// address", "Liên kết ảnh phải là một địa chỉ https://"},
    Entry{"Currency must be a three-letter ISO 4217 code such as \"VND\"",
          "Tiền tệ phải là mã ISO 4217 gồm ba chữ cái, ví dụ \"VND\""},
    Entry{"Too many requests. Wait a few minutes and try again.",
          "Gửi quá nhiều yêu cầu. Hãy đợi vài phút rồi thử lại."},
    Entry{"Server busy", "Máy chủ đang bận"},
    Entry{"Database unreachable", "Không kết nối được cơ sở dữ liệu"},
    Entry{"Too many live connections for this account. Close the app on another device.",
          "Tài khoản này có quá nhiều kết nối trực tiếp. Hãy đóng ứng dụng trên thiết bị khác."},
    Entry{"Too many live connections from this address. Try again later.",
          "Có quá nhiều kết nối trực tiếp từ địa chỉ này. Hãy thử lại sau."},
    Entry{"lat must be within ±90 and lng within ±180 degrees",
          "Vĩ độ phải trong khoảng ±90 độ và kinh độ trong khoảng ±180 độ"},
    Entry{"Request timed out", "Yêu cầu đã hết thời gian chờ"},
    Entry{"Request body too large", "Nội dung yêu cầu quá lớn"},
    Entry{"Not found", "Không tìm thấy"},
    Entry{"Internal server error", "Máy chủ gặp lỗi"},
};

// Messages that carry details after a fixed lead.
constexpr std::array leads{
    Entry{"Invalid request body: ", "Nội dung yêu cầu không hợp lệ: "},
};

// The fields the text rules name in their messages ("Title is required"), and the endings
// those messages take, each with the field first in both languages.
constexpr std::array fields{
    Entry{"Full name", "Họ và tên"},
    Entry{"Name", "Tên"},
    Entry{"Title", "Tiêu đề"},
    Entry{"Description", "Mô tả"},
    Entry{"Emoji", "Emoji"},
    Entry{"Venue name", "Tên địa điểm"},
    Entry{"Venue address", "Địa chỉ địa điểm"},
    Entry{"Bill title", "Tên hóa đơn"},
    Entry{"Meeting title", "Tên buổi hẹn"},
    Entry{"Squad name", "Tên nhóm"},
    Entry{"Message", "Tin nhắn"},
    Entry{"Label", "Nhãn"},
    Entry{"Address", "Địa chỉ"},
};
// Each ending begins with its space in both languages, since the field and the ending are joined
// with nothing between them. Every ending is tried with every field, so the 13 fields and 3
// endings cover 39 messages, and one more field adds three at once. An ending therefore has to
// read correctly after any of the field names.
constexpr std::array fieldEndings{
    Entry{" is required", " là bắt buộc"},
    Entry{" is too long", " quá dài"},
    Entry{" must not contain control characters", " không được chứa ký tự điều khiển"},
};

// Maps one language range to a supported language by its primary subtag, so regional variants need
// no rows of their own: "vi-VN" is cut to "vi" and gives Vietnamese, "en-GB" is cut to "en" and
// gives English. An empty range, or one such as "fr", gives nullopt.
std::optional<Language> languageOf(std::string_view range) {
    // Without a hyphen, find returns npos and substr keeps the whole range, so a bare "vi" takes
    // the same path as "vi-VN".
    const std::string_view primary = range.substr(0, range.find('-'));
    // The whole subtag has to be equal, not just its beginning: "vie" is not taken for "vi".
    // Language tags are case-insensitive by their standard, hence the comparison that ignores
    // case.
    if (equalsIgnoringCase(primary, "vi"))
        return Language::Vietnamese;
    // The wildcard accepts any language and is answered with the default one. It is compared with
    // the full range rather than the subtag, so only a lone "*" counts.
    if (equalsIgnoringCase(primary, "en") || range == "*")
        return Language::English;
    // Kept apart from English on purpose of the weighing: if an unsupported language counted as
    // English, "fr, vi;q=0.5" would give English through the weight of "fr", although Vietnamese
    // is the only supported language the client named.
    return std::nullopt;
}

} // namespace

// Finds the supported language with the highest weight in one pass, keeping the best so far. For
// "fr, vi;q=0.8, en;q=0.5", "fr" is skipped as unsupported, "vi" beats the starting weight of 0
// with 0.8, and "en" with 0.5 does not beat that, so the result is Vietnamese. There is no failure
// result: whatever the header holds, one of the two languages comes back.
Language preferredLanguage(std::optional<std::string_view> acceptLanguage) {
    // A request without the header has no preference to weigh, and the optional must hold a value
    // before the loop dereferences it.
    if (!acceptLanguage)
        return Language::English;
    // Stands unless some range wins, so a header that names only unsupported languages gives
    // English. So does "en;q=0" alone: the range is passed over, but the starting value remains.
    Language best = Language::English;
    // Starting at 0 together with the strict comparison below is what shuts out ranges of weight
    // 0; a negative start would let them in.
    double bestWeight = 0;
    // The full list is walked, with no early exit, because a later range may carry a higher weight
    // than the first supported one.
    for (const WeightedChoice& choice : weightedChoices(*acceptLanguage)) {
        const std::optional<Language> language = languageOf(choice.name);
        // "q=0" means "not this one"; the first of equal weights wins.
        if (language && choice.weight > bestWeight) {
            // The language and its weight change together: were the weight left behind, a later
            // range with a lower weight could replace a better one.
            best = *language;
            bestWeight = choice.weight;
        }
    }
    return best;
}

// Returns the translation as a string of its own, since two of the three kinds of match are put
// together from pieces and have no literal to point at. The result does not refer to `english`,
// which needs to stay valid only during the call. nullopt means there is no other text to use:
// either English was asked for or no table knows the message.
std::optional<std::string> translateMessage(std::string_view english, Language language) {
    // The messages are already in English, so no table is searched; this also means every table
    // lookup below can return the Vietnamese side without checking the language.
    if (language == Language::English)
        return std::nullopt;
    // Complete messages go first, so one listed here in full takes precedence over a translation
    // composed from pieces. The search is linear and stops at the first equal row; of two rows
    // with the same English text, the later would never be used.
    for (const Entry& entry : catalogue) {
        if (entry.english == english)
            return std::string(entry.vietnamese);
    }
    // Only the lead is translated, and what follows is carried over unchanged: "Invalid request
    // body: " is 22 bytes long, so everything from byte 22 on is appended as it came, still in
    // English. A message that consists of the lead alone matches too, with nothing to append.
    for (const Entry& lead : leads) {
        // substr shortens its count to what is there, so a message shorter than the lead compares
        // unequal instead of throwing. A match in turn proves the message is at least as long as
        // the lead, which keeps the second substr within range.
        if (english.substr(0, lead.english.size()) == lead.english)
            return std::string(lead.vietnamese) + std::string(english.substr(lead.english.size()));
    }
    // Looks for a field and an ending that together make up the entire message. "Title is too
    // long" has 17 bytes: "Title" takes 5 and " is too long" 12, so the lengths agree, both parts
    // match, and the result is "Tiêu đề quá dài". The length is compared first for a reason: it
    // rejects most pairs cheaply, and it guarantees that the message reaches past the field,
    // without which the last substr could throw for a short message.
    for (const Entry& field : fields)
        for (const Entry& ending : fieldEndings)
            if (english.size() == field.english.size() + ending.english.size() &&
                english.substr(0, field.english.size()) == field.english &&
                english.substr(field.english.size()) == ending.english)
                return std::string(field.vietnamese) + std::string(ending.vietnamese);
    // An unknown message is an ordinary outcome, not an error: the protocol complaints left out of
    // the catalogue end here.
    return std::nullopt;
}

} // namespace rondevo::server
