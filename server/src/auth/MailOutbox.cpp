/*
 * Appends each mail as one JSON line to a file and reads that file back on request, keeping no
 * copy in memory. The field list below serves both directions, encoding in send and decoding in
 * messages. The mutex keeps sends and reads through the same object from overlapping.
 */
#include "auth/MailOutbox.h"

#include "json/Codec.h"

#include <fstream>

namespace rondevo::json {

template <>
struct Fields<server::MailMessage> {
    using M = server::MailMessage;
    static constexpr std::tuple list{
        field("to", &M::to),     field("subject", &M::subject), field("text", &M::text),
        field("code", &M::code), field("purpose", &M::purpose), field("time", &M::time),
    };
};

} // namespace rondevo::json

namespace rondevo::server {

MailOutbox::MailOutbox(std::filesystem::path file, bool failing, Clock now)
    : file_(std::move(file))
    , failing_(failing)
    , now_(std::move(now)) {}

void MailOutbox::send(MailMessage message) {
    if (failing_)
        throw MailError("the mail sink is switched off");
    message.time = formatTimestamp(now_());
    const std::string line = toJson(message) + "\n";
    std::lock_guard lock(mutex_);
    std::ofstream out(file_, std::ios::app | std::ios::binary);
    out << line;
    // Flushed before the check, because a buffered write that fails, say on a full disk, would
    // otherwise surface only in the destructor, which reports nothing.
    out.flush();
    if (!out)
        throw MailError("cannot write " + file_.string());
}

std::vector<MailMessage> MailOutbox::messages(std::optional<std::string_view> to) const {
    std::vector<MailMessage> found;
    std::lock_guard lock(mutex_);
    // If the file does not exist yet, the stream starts out failed, the loop never runs and the
    // result is empty.
    std::ifstream in(file_, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty())
            continue;
        auto message = json::decode<MailMessage>(line);
        if (!to || message.to == *to)
            found.push_back(std::move(message));
    }
    return found;
}

std::string MailOutbox::toJson(const MailMessage& message) {
    return json::encode(message);
}

} // namespace rondevo::server
