#include "base/Random.h"
#include "domain/AvatarUpload.h"
#include "http/HttpError.h"
#include "http/Router.h"
#include "json/JsonWriter.h"
#include "routes/RondevoRouteGroups.h"
#include "routes/RondevoRouteSupport.h"
#include "storage/RondevoStorage.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>

namespace rondevo::server {

namespace {

bool store(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

Response upload(ServerContext& context, const Request& request, const std::string& userId) {
    const Caller caller = authenticate(context, request);
    if (!caller.is(userId))
        notFound();
    if (request.body.size() > context.settings.maxAvatarBytes)
        throw HttpError(413, "The picture is too large");
    const std::string_view jpeg =
        formFile(request.header("content-type").value_or(""), request.body);
    if (!isJpeg(jpeg))
        throw HttpError(415, "The avatar must be a JPEG picture");
    // Anyone with the link sees the picture: a phone's photo carries where it was taken.
    const std::optional<std::string> clean = withoutMetadata(jpeg);
    if (!clean)
        throw HttpError(415, "The avatar must be a JPEG picture");

    const std::filesystem::path folder = context.settings.avatarFolder;
    std::filesystem::create_directories(folder);
    const std::string file = newId() + ".jpg";
    if (!store(folder / file, *clean))
        throw HttpError(500, "The picture could not be stored",
                        "writing a file into the avatar folder failed");
    // A new name per upload lets clients cache a picture forever.
    if (const auto replaced = context.storage.rondevo.setAvatarFile(userId, file))
        if (isAvatarFileName(*replaced)) {
            std::error_code ignored;
            std::filesystem::remove(folder / *replaced, ignored);
        }

    JsonWriter reply;
    reply.beginObject();
    reply.key("avatarUrl");
    reply.string(avatarUrl(context.settings, file));
    reply.endObject();
    return Response::json(200, reply.take());
}

Response picture(ServerContext& context, const std::string& file) {
    if (!isAvatarFileName(file))
        notFound();
    const std::filesystem::path path = context.settings.avatarFolder / file;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        notFound();
    Response response;
    response.contentType = "image/jpeg";
    response.body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Pictures stored before uploads were cleaned lose their metadata on first demand, and
    // the file is replaced so that this happens once. One that no longer decodes is not
    // served as it is.
    if (carriesMetadata(response.body)) {
        std::optional<std::string> clean = withoutMetadata(response.body);
        if (!clean)
            notFound();
        const std::filesystem::path fresh = path.string() + "." + newId();
        std::error_code failed;
        if (store(fresh, *clean))
            std::filesystem::rename(fresh, path, failed);
        std::filesystem::remove(fresh, failed); // left only when it was not moved
        response.body = std::move(*clean);
    }
    response.headers.emplace_back("Cache-Control", "public, max-age=31536000, immutable");
    return response;
}

} // namespace

void registerAvatarRoutes(Router& router, ServerContext& context) {
    router.add(api::Route::uploadAvatar,
               [&context](const Request& request, const RouteParams& params) {
                   return upload(context, request, params["userId"]);
               });
    // Pictures are public: an avatar URL works in any image view, without a token.
    router.add(api::Route::avatarPicture, [&context](const Request&, const RouteParams& params) {
        return picture(context, params["file"]);
    });
}

} // namespace rondevo::server
