#include "http/HttpError.h"
#include "http/JsonBody.h"
#include "http/Router.h"
#include "payments/VietQr.h"
#include "routes/RondevoRouteGroups.h"
#include "routes/RondevoRouteSupport.h"
#include "storage/RondevoStorage.h"

namespace rondevo::server {

namespace {

// A user changes only their own account; anyone else's answers as if it did not exist.
void requireOwner(ServerContext& context, const Request& request, const std::string& userId) {
    if (!authenticate(context, request).is(userId))
        notFound();
}

// Checked here as well as in the app: what squad-mates are shown must make a code a banking
// app accepts, whoever sent it.
Response save(ServerContext& context, const Request& request, const std::string& userId) {
    requireOwner(context, request, userId);
    const JsonBody body(request.body);
    const BankAccount account{userId, body.text("bank"), body.text("accountNumber"),
                              body.text("accountName")};
    if (!vietQrBank(account.bank))
        throw HttpError(400, "bank must be a bank of the VietQR list");
    if (!isVietQrAccountNumber(account.accountNumber))
        throw HttpError(400, "accountNumber must have 6 to 19 digits");
    if (!isVietQrAccountName(account.accountName))
        throw HttpError(400, "accountName must be 1 to 50 capital letters A-Z and single spaces");
    context.storage.rondevo.setBankAccount(userId, account);
    return Response::ok();
}

Response remove(ServerContext& context, const Request& request, const std::string& userId) {
    requireOwner(context, request, userId);
    context.storage.rondevo.setBankAccount(userId, std::nullopt);
    return Response::ok();
}

} // namespace

void registerBankAccountRoutes(Router& router, ServerContext& context) {
    router.add(api::Route::saveBankAccount,
               [&context](const Request& request, const RouteParams& params) {
                   return save(context, request, params["userId"]);
               });
    router.add(api::Route::removeBankAccount,
               [&context](const Request& request, const RouteParams& params) {
                   return remove(context, request, params["userId"]);
               });
}

} // namespace rondevo::server
