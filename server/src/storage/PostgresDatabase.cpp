#include "storage/PostgresDatabase.h"

#include "storage/Schema.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <functional>
#include <poll.h>
#include <pqxx/pqxx>
#include <sys/eventfd.h>
#include <system_error>
#include <unistd.h>

namespace rondevo::server {

namespace {

// Outermost write transactions take this lock, so that they run one at a time across every
// server on the database, as the storage's rules (the last seat of a meeting, one vote per
// person) were written for. The schema migration takes its own.
constexpr long long writersLock = 0x526f6e6465766f01;
constexpr long long migrationLock = 0x526f6e6465766f02;

// The statements are written with SQLite's ?1, ?2, … ; PostgreSQL numbers them $1, $2, …
// Question marks inside quoted texts and names stay as they are.
std::string numberedParameters(std::string_view sql) {
    // Only the question mark is replaced and the digits are copied after it: "a = ?12 AND b =
    // '?1'" becomes "a = $12 AND b = '?1'".
    std::string out;
    out.reserve(sql.size());
    char quote = 0;
    for (std::size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (quote) {
            // A doubled quote inside a text closes and at once reopens it, so the state is right
            // again after the pair.
            if (c == quote)
                quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '?' && i + 1 < sql.size() && sql[i + 1] >= '0' && sql[i + 1] <= '9') {
            out += '$';
            continue;
        }
        out += c;
    }
    return out;
}

// Gives the shortest digits that read back as the same double, whatever the locale: 0.1 becomes
// "0.1". That form always fits the buffer.
std::string textOf(double value) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

// Runs `work`, turning the driver's failures into the storage's own.
template <class Work>
auto translated(Work&& work) {
    // The constraint violation is itself a pqxx::failure, so it has to be caught first or callers
    // would never see a ConstraintError.
    try {
        return work();
    } catch (const pqxx::integrity_constraint_violation& error) {
        throw ConstraintError(error.what());
    } catch (const pqxx::failure& error) {
        throw DatabaseError(error.what());
    } catch (const pqxx::usage_error& error) {
        throw DatabaseError(error.what());
    } catch (const pqxx::conversion_error& error) {
        throw DatabaseError(error.what());
    }
}

// Notices ("relation already exists, skipping") are not errors: they stay out of the log.
class QuietNotices : public pqxx::errorhandler {
public:
    using pqxx::errorhandler::errorhandler;
    // False also keeps the notice from handlers registered earlier.
    bool operator()(const char*) noexcept override { return false; }
};

} // namespace

class PostgresDatabase::Connection : public DatabaseConnection {
public:
    explicit Connection(const std::string& url)
        : connection_(translated([&] { return std::make_unique<pqxx::connection>(url); }))
        , notices_(*connection_)
        , session_(*connection_) {}

    std::unique_ptr<StatementBackend> prepare(std::string_view sql) override;

    void exec(std::string_view sql) override {
        translated([&] { changes_ = session_.exec(std::string(sql)).affected_rows(); });
    }
    std::int64_t changes() const override { return changes_; }
    void begin() override {
        // The lock belongs to the transaction: COMMIT or ROLLBACK frees it, and no explicit unlock
        // is needed.
        exec("BEGIN; SELECT pg_advisory_xact_lock(" + std::to_string(writersLock) + ")");
    }

    bool usable() const { return connection_->is_open() && transactionDepth == 0; }

    bool relay(std::string_view encodedChange) override {
        run("SELECT pg_notify('rondevo_changes.' || current_schema(), ?1)",
            {std::string(encodedChange)});
        return true;
    }

    // Each statement text is prepared once per connection and then reused.
    pqxx::result run(std::string_view sql, const std::vector<std::optional<std::string>>& values) {
        return translated([&] {
            auto [entry, added] = prepared_.try_emplace(std::string(sql));
            if (added) {
                // Names follow the map's size, the new entry included: the first text is "s1", the
                // second "s2".
                entry->second = "s" + std::to_string(prepared_.size());
                try {
                    connection_->prepare(entry->second, numberedParameters(sql));
                } catch (...) {
                    // Without this, the next run of the same text would find the entry and execute
                    // a name the server never prepared.
                    prepared_.erase(entry);
                    throw;
                }
            }
            // A null pointer stands for SQL NULL. The others borrow from `values`, which must stay
            // unchanged until the call returns.
            std::vector<const char*> pointers;
            pointers.reserve(values.size());
            for (const auto& value : values)
                pointers.push_back(value ? value->c_str() : nullptr);
            pqxx::result result =
                session_.exec_prepared(entry->second, pqxx::prepare::make_dynamic_params(pointers));
            changes_ = static_cast<std::int64_t>(result.affected_rows());
            return result;
        });
    }

private:
    // Declared before notices_ and session_, which refer to it: members are destroyed in reverse,
    // so the connection goes last.
    std::unique_ptr<pqxx::connection> connection_;
    QuietNotices notices_;
    // Transactions are opened and closed by plain BEGIN and COMMIT (so that they nest as
    // savepoints); the driver only carries the statements.
    pqxx::nontransaction session_;
    std::unordered_map<std::string, std::string> prepared_;
    std::int64_t changes_ = 0;
};

namespace {

// Holds values and result on the client; the server is reached only through run_. It must not
// outlive the connection that made it.
class PostgresStatement : public StatementBackend {
public:
    using Runner = std::function<pqxx::result(const std::vector<std::optional<std::string>>&)>;

    explicit PostgresStatement(Runner run)
        : run_(std::move(run)) {}

    void bind(int index, SqlValue value) override {
        if (index < 1)
            throw DatabaseError("bind: parameters count from 1");
        // Parameters may be bound in any order: binding ?3 first makes three slots, and those not
        // bound later are sent as NULL.
        if (values_.size() < static_cast<std::size_t>(index))
            values_.resize(static_cast<std::size_t>(index));
        auto& slot = values_[static_cast<std::size_t>(index - 1)];
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::nullptr_t>)
                    slot.reset();
                else if constexpr (std::is_same_v<T, std::int64_t>)
                    slot = std::to_string(v);
                else if constexpr (std::is_same_v<T, double>)
                    slot = textOf(v);
                else
                    slot = v;
            },
            value);
    }

    bool step() override {
        if (!result_) {
            // Values bound after this point have no effect until reset(). With two rows, row_ goes
            // 0, 1 and then 2, where step() answers false.
            result_ = run_(values_);
            row_ = -1;
        }
        ++row_;
        return row_ < static_cast<long>(result_->size());
    }

    void reset() override {
        // The values go too, so a batch must bind every parameter again for each run.
        values_.clear();
        result_.reset();
    }

    bool isNull(int column) const override { return field(column).is_null(); }
    std::int64_t integer(int column) const override {
        const pqxx::field value = field(column);
        // NULL reads as 0 here, as 0.0 in real() and as an empty text in text(); callers who must
        // tell the difference ask isNull().
        if (value.is_null())
            return 0;
        return translated([&] { return value.as<std::int64_t>(); });
    }
    double real(int column) const override {
        const pqxx::field value = field(column);
        return value.is_null() ? 0.0 : translated([&] { return value.as<double>(); });
    }
    std::string text(int column) const override {
        const pqxx::field value = field(column);
        return value.is_null() ? std::string() : std::string(value.c_str(), value.size());
    }

private:
    pqxx::field field(int column) const {
        // Reading before the first step() or after the last row throws instead of indexing outside
        // the result.
        if (!result_ || row_ < 0 || row_ >= static_cast<long>(result_->size()))
            throw DatabaseError("read: no current row");
        return (*result_)[static_cast<pqxx::result::size_type>(row_)]
                         [static_cast<pqxx::row::size_type>(column)];
    }

    Runner run_;
    std::vector<std::optional<std::string>> values_;
    std::optional<pqxx::result> result_;
    long row_ = -1;
};

} // namespace

std::unique_ptr<StatementBackend> PostgresDatabase::Connection::prepare(std::string_view sql) {
    // The text is copied because the caller's view may be gone by the first step(), when it is
    // used.
    return std::make_unique<PostgresStatement>(
        [this, text = std::string(sql)](const std::vector<std::optional<std::string>>& values) {
            return run(text, values);
        });
}

namespace {

class ChangeReceiver : public pqxx::notification_receiver {
public:
    ChangeReceiver(pqxx::connection_base& connection, const std::string& channel, ChangeFeed& feed)
        : pqxx::notification_receiver(connection, channel)
        , feed_(feed) {}

    void operator()(const std::string& payload, int) override {
        if (const auto change = Change::decode(payload))
            feed_.deliver(*change);
    }

private:
    ChangeFeed& feed_;
};

// Waits until `fd` can be read or `timeout` passes (-1: no end); true when it can be read.
bool readable(int fd, int timeoutMs) {
    pollfd wanted{fd, POLLIN, 0};
    int result;
    do {
        result = ::poll(&wanted, 1, timeoutMs);
    } while (result < 0 && errno == EINTR);
    return result > 0;
}

} // namespace

PostgresDatabase::PostgresDatabase(std::string url)
    : url_(std::move(url)) {
    migrate();
    stopListening_ = ::eventfd(0, EFD_CLOEXEC);
    if (stopListening_ < 0)
        throw std::system_error(errno, std::generic_category(), "eventfd");
    listener_ = std::thread([this] { listen(); });
    // What is written once this returns is heard: the first attempt to listen comes first.
    std::unique_lock lock(mutex_);
    listening_.wait(lock, [this] { return listenerTried_; });
}

PostgresDatabase::~PostgresDatabase() {
    const std::uint64_t one = 1;
    if (::write(stopListening_, &one, sizeof one) < 0) {
        // An eventfd takes a write until its counter would overflow: this one cannot fail.
    }
    listener_.join();
    ::close(stopListening_);
}

void PostgresDatabase::firstAttemptOver() {
    {
        std::lock_guard guard(mutex_);
        listenerTried_ = true;
    }
    listening_.notify_all();
}

void PostgresDatabase::listen() {
    using namespace std::chrono_literals;
    auto pause = std::chrono::milliseconds(1s);
    bool missed = false;
    for (;;) {
        try {
            pqxx::connection connection(url_);
            QuietNotices notices(connection);
            // Notifications reach every session of the database, whatever its schema: the
            // channel is the schema's, so that data kept side by side stays apart.
            std::string schema;
            {
                pqxx::nontransaction query(connection);
                schema = query.exec("SELECT current_schema()").at(0).at(0).as<std::string>();
            }
            ChangeReceiver receiver(connection, "rondevo_changes." + schema, changes_);
            firstAttemptOver();
            if (missed)
                changes_.deliverLoss();
            missed = false;
            pause = 1s;
            for (;;) {
                pollfd wanted[2] = {{connection.sock(), POLLIN, 0}, {stopListening_, POLLIN, 0}};
                if (::poll(wanted, 2, -1) < 0 && errno != EINTR)
                    break;
                if (wanted[1].revents)
                    return;
                if (wanted[0].revents)
                    connection.get_notifs(); // throws once the connection is broken
            }
        } catch (const std::exception&) {
            // The database went away or refused: try again after the pause.
        }
        missed = true;
        firstAttemptOver();
        if (readable(stopListening_, static_cast<int>(pause.count())))
            return;
        pause = std::min<std::chrono::milliseconds>(pause * 2, 30s);
    }
}

DatabaseConnection& PostgresDatabase::acquire() {
    const auto thread = std::this_thread::get_id();
    std::unique_ptr<Connection> connection;
    {
        std::lock_guard guard(mutex_);
        // A nested lock must get the same connection, or it would not see the outer transaction's
        // uncommitted work.
        if (const auto held = held_.find(thread); held != held_.end()) {
            ++held->second.depth;
            return *held->second.connection;
        }
        if (!idle_.empty()) {
            connection = std::move(idle_.back());
            idle_.pop_back();
        }
    }
    // Connecting may take long, so it happens outside the mutex. If it throws, held_ has no entry
    // for this thread yet.
    if (!connection)
        connection = std::make_unique<Connection>(url_);
    std::lock_guard guard(mutex_);
    Held& held = held_[thread];
    held.connection = std::move(connection);
    held.depth = 1;
    return *held.connection;
}

void PostgresDatabase::release(DatabaseConnection&) {
    std::lock_guard guard(mutex_);
    const auto held = held_.find(std::this_thread::get_id());
    // The lookup goes by the calling thread, so a Lock has to end on the thread that took it. A
    // lock nested once brings depth from 2 to 1 and keeps the connection.
    if (held == held_.end() || --held->second.depth > 0)
        return;
    // A connection that broke, or was left inside a transaction, is not lent again.
    if (held->second.connection->usable())
        idle_.push_back(std::move(held->second.connection));
    held_.erase(held);
}

std::uint64_t PostgresDatabase::changeCount() {
    Lock held = lock();
    Statement version = held.prepare("SELECT value FROM counters WHERE name = 'data'");
    return version.step() ? static_cast<std::uint64_t>(version.integer(0)) : 0;
}

int PostgresDatabase::schemaVersion() {
    Lock held = lock();
    Statement version = held.prepare("SELECT version FROM schema_version");
    // migrate() puts the one row in place; without a row, integer() would throw.
    version.step();
    return static_cast<int>(version.integer(0));
}

// Applies, in order and all in one transaction, the migrations the database has not seen;
// schema_version records how many have been applied. Servers starting together wait for the
// first one's migration and then find nothing left to do.
void PostgresDatabase::migrate() {
    const auto& steps = schemaMigrations();
    transaction([&](Lock& inside) {
        inside.exec("SELECT pg_advisory_xact_lock(" + std::to_string(migrationLock) +
                    ");"
                    "CREATE TABLE IF NOT EXISTS schema_version (version BIGINT NOT NULL);"
                    "INSERT INTO schema_version SELECT 0"
                    " WHERE NOT EXISTS (SELECT 1 FROM schema_version)");
        refuseNewerSchema(schemaVersion());
        for (int version = schemaVersion(); version < static_cast<int>(steps.size()); ++version) {
            try {
                inside.exec(steps[version].postgresql);
                inside.prepare("UPDATE schema_version SET version = ?1")
                    .bindAll(std::int64_t{version + 1})
                    .run();
            } catch (const DatabaseError& error) {
                throw DatabaseError("schema migration " + std::to_string(version + 1) + ": " +
                                    error.what());
            }
        }
    });
}

} // namespace rondevo::server
