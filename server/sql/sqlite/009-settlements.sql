-- Payments between squad-mates (see Settlement): recorded by the payer, confirmed or undone by
-- the payee. Balances are derived from these and the bills' shares, never stored.

CREATE TABLE settlements (
    id TEXT PRIMARY KEY,
    squad_id TEXT NOT NULL REFERENCES squads(id) ON DELETE CASCADE,
    from_user TEXT NOT NULL REFERENCES users(id),
    to_user TEXT NOT NULL REFERENCES users(id),
    currency TEXT NOT NULL,
    amount DOUBLE PRECISION NOT NULL,
    state TEXT NOT NULL CHECK (state IN ('recorded', 'confirmed', 'undone')),
    created_at TEXT NOT NULL
);
CREATE INDEX settlements_by_squad ON settlements(squad_id, created_at);
