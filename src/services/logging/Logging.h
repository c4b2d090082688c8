#pragma once

#include <QLoggingCategory>
#include <QString>

#include <exception>

namespace rondevo {

// The client's logging categories, one per concern, each enabled or silenced with
// QT_LOGGING_RULES ("rondevo.store.info=false"). They record, at info level, failures the app
// deliberately does not show (a warning is kept for what is wrong with the app); what they log is
// the cause (an HTTP status, a network error code, a record that did not decode), never a token, an
// address, a name, a position or a message's text.
Q_DECLARE_LOGGING_CATEGORY(lcApi)
Q_DECLARE_LOGGING_CATEGORY(lcStore)
Q_DECLARE_LOGGING_CATEGORY(lcMap)
Q_DECLARE_LOGGING_CATEGORY(lcLocation)
Q_DECLARE_LOGGING_CATEGORY(lcVault)
Q_DECLARE_LOGGING_CATEGORY(lcReminders)

// What made an operation fail, fit for a log: its kind and code, never its message (a server's
// message may quote what the user typed).
QString causeOf(const std::exception& error);
QString causeOf(const std::exception_ptr& error);

} // namespace rondevo
