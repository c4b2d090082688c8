#!/usr/bin/env bash
# Brings the translation tables in i18n/ in step with the texts in src/views and the services'
# own messages (src/services): new texts are
# added unfinished, vanished ones removed. Translate the unfinished entries of rondevo_vi.ts
# (Qt Linguist, or by hand) and commit both files.
set -euo pipefail
cd "$(dirname "$0")/.."
/usr/lib/qt6/bin/lupdate -silent -no-obsolete -locations none src/views src/services \
  -ts i18n/rondevo_vi.ts i18n/rondevo_en.ts
