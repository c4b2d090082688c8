-- Where a user takes transfers (see BankAccount): NULL until they save one.

ALTER TABLE users ADD COLUMN bank_bin TEXT;
ALTER TABLE users ADD COLUMN bank_account_number TEXT;
ALTER TABLE users ADD COLUMN bank_account_name TEXT;
