#include "storage/Database.h"
#include "storage/SqlRondevoStorage.h"

namespace rondevo::server {

void SqlRondevoStorage::setBankAccount(std::string_view userId,
                                       const std::optional<BankAccount>& account) {
    auto lock = database_.lock();
    std::optional<std::string> bank, number, name;
    if (account) {
        bank = account->bank;
        number = account->accountNumber;
        name = account->accountName;
    }
    lock.prepare("UPDATE users SET bank_bin = ?2, bank_account_number = ?3, "
                 "bank_account_name = ?4 WHERE id = ?1")
        .bindAll(userId, bank, number, name)
        .run();
    lock.announce(Change::profile(userId));
}

std::vector<BankAccount> SqlRondevoStorage::bankAccountsVisibleTo(std::string_view userId) {
    auto lock = database_.lock();
    // A squad-mate's account only once they opened up to the viewer: whoever puts you in a
    // squad learns nothing of yours, while a payer who posts a bill opens up to the squad.
    auto rows = lock.prepare(
        "SELECT id, bank_bin, bank_account_number, bank_account_name FROM users "
        "WHERE bank_bin IS NOT NULL AND (id = ?1 OR (id IN (SELECT user_id FROM squad_members "
        "WHERE squad_id IN (SELECT squad_id FROM squad_members WHERE user_id = ?1)) "
        "AND id IN (SELECT user_id FROM friendships WHERE friend_id = ?1))) "
        "ORDER BY id");
    rows.bindAll(userId);
    std::vector<BankAccount> accounts;
    while (rows.step())
        accounts.push_back({rows.text(0), rows.text(1), rows.text(2), rows.text(3)});
    return accounts;
}

} // namespace rondevo::server
