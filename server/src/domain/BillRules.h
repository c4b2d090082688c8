#pragma once

#include "records/Squad.h"

namespace rondevo::server {

// Checks a bill posted to a squad (HttpError 400 with the reason otherwise): a title, a
// positive total, a currency, a payer and shares that all name members of the squad (each at
// most once), are not negative and add up to the total within half of the currency's smallest
// unit (whole units for VND and JPY, hundredths otherwise).
void requireValidBill(const Bill& bill, const Squad& squad);

} // namespace rondevo::server
