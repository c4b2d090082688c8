#pragma once

#include <boost/asio/buffer.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/optional.hpp>
#include <boost/system/error_code.hpp>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace rondevo::server {

// A Beast body made of shared, immutable pieces written one after another: a reply can send
// the cached catalogue (megabytes) while other replies send it too, with no copy per request.
struct SharedPiecesBody {
    using value_type = std::vector<std::shared_ptr<const std::string>>;

    static std::uint64_t size(const value_type& pieces) {
        std::uint64_t total = 0;
        for (const auto& piece : pieces)
            total += piece->size();
        return total;
    }

    class writer {
    public:
        using const_buffers_type = boost::asio::const_buffer;

        template <bool isRequest, class Fields>
        writer(const boost::beast::http::header<isRequest, Fields>&, const value_type& pieces)
            : pieces_(pieces) {}

        void init(boost::system::error_code& error) { error = {}; }

        boost::optional<std::pair<const_buffers_type, bool>> get(boost::system::error_code& error) {
            error = {};
            while (next_ < pieces_.size() && pieces_[next_]->empty())
                ++next_;
            if (next_ == pieces_.size())
                return boost::none;
            const std::string& piece = *pieces_[next_++];
            return std::make_pair(boost::asio::const_buffer(piece.data(), piece.size()),
                                  next_ < pieces_.size());
        }

    private:
        const value_type& pieces_;
        std::size_t next_ = 0;
    };
};

} // namespace rondevo::server
