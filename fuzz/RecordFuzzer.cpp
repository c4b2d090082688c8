// One libFuzzer target per record that arrives from the network, chosen by FUZZ_RECORD.
//
// Any input may be refused with a DecodeError. An input that decodes must survive the trip
// through the record's own writer: its encoding decodes again, to an equal record, and encodes
// to the same text. Anything else (a crash, a sanitizer report, another exception, a mismatch)
// stops the run with the input saved.

#include "json/DecodeError.h"
#include "records/Account.h"
#include "records/CalendarFeed.h"
#include "records/PollResponse.h"
#include "records/Replies.h"
#include "records/Snapshot.h"
#include "records/Squad.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#ifndef FUZZ_RECORD
#error "FUZZ_RECORD names the record to decode"
#endif

namespace {

using Record = rondevo::FUZZ_RECORD;

[[noreturn]] void fail(const char* what, const std::string& encoded, const char* detail = "") {
    std::fprintf(stderr, "\nround trip failed: %s %s\nencoded: %.4000s\n", what, detail,
                 encoded.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::optional<Record> decoded;
    try {
        decoded = Record::fromJson(input);
    } catch (const rondevo::DecodeError&) {
        return 0; // refusing is always allowed
    }

    const std::string encoded = decoded->toJson();
    std::optional<Record> again;
    try {
        again = Record::fromJson(encoded);
    } catch (const rondevo::DecodeError& error) {
        fail("the reader refuses what the writer wrote:", encoded, error.what());
    }
    if (!(*again == *decoded))
        fail("the encoding decodes to a different record", encoded);
    if (again->toJson() != encoded)
        fail("the encoding is not stable", encoded);
    return 0;
}
