#include "RondevoWorld.h"
#include "storage/Schema.h"

#include <QTemporaryDir>
#include <QtTest>

#include <fstream>
#include <regex>
#include <set>
#include <sqlite3.h>

using namespace rondevo;
using namespace rondevo::server;
using namespace rondevo::server::testing;

namespace {

// Tables that a snapshot reads whole on purpose: the shared place catalogue is encoded once for
// everyone.
const std::set<std::string> readWhole{"places"};

// The private cluster's log, where the plans of this test's sessions are written.
std::string clusterLog() {
    std::ifstream folderFile(std::string(std::getenv("RONDEVO_TEST_POSTGRES_FILE")) + ".dir");
    std::string folder;
    std::getline(folderFile, folder);
    return folder + "/server.log";
}

std::streamoff logSize(const std::string& log) {
    std::ifstream in(log, std::ios::binary | std::ios::ate);
    return in ? std::streamoff(in.tellg()) : 0;
}

struct Plan {
    std::string query;
    std::string plan;
};

// The plans auto_explain wrote since `from`: "duration: … plan:", then "Query Text: …" and the
// plan's lines, each indented by a tab.
std::vector<Plan> plansSince(const std::string& log, std::streamoff from) {
    std::ifstream in(log, std::ios::binary);
    in.seekg(from);
    std::vector<Plan> plans;
    std::string line;
    bool inQuery = false;
    while (std::getline(in, line)) {
        if (line.find("plan:") != std::string::npos &&
            line.find("duration:") != std::string::npos) {
            plans.push_back({});
            inQuery = false;
            continue;
        }
        if (plans.empty() || line.empty() || line[0] != '\t')
            continue;
        const std::string text = line.substr(1);
        if (text.rfind("Query Text: ", 0) == 0) {
            plans.back().query = text.substr(12);
            inQuery = true;
        } else if (inQuery && text.find("(cost=") == std::string::npos) {
            plans.back().query += "\n" + text; // a query written over several lines
        } else {
            inQuery = false;
            plans.back().plan += text + "\n";
        }
    }
    return plans;
}

// The tables a plan reads row by row from the start, past any index.
std::set<std::string> scannedTables(const std::regex& scan, const std::string& plan) {
    std::set<std::string> tables;
    for (auto it = std::sregex_iterator(plan.begin(), plan.end(), scan);
         it != std::sregex_iterator(); ++it)
        if (!readWhole.contains((*it)[1].str()))
            tables.insert((*it)[1].str());
    return tables;
}

std::string joined(const std::set<std::string>& names) {
    std::string text;
    for (const auto& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

} // namespace

// Every query a snapshot makes finds its rows through an index on both engines, so that its
// cost follows what the user can see rather than how many users there are.
class QueryPlans : public QObject {
    Q_OBJECT

private slots:
    void snapshotsReadThroughIndexes() {
        // The server's sessions write the plan of every statement they run; with sequential
        // scans priced out, a scan left in a plan means that no index could serve it.
        RondevoWorld world([](Options& options) {
            options.database += "%20-csession_preload_libraries%3Dauto_explain"
                                "%20-cauto_explain.log_min_duration%3D0"
                                "%20-cenable_seqscan%3Doff";
        });
        const std::string log = clusterLog();
        const std::streamoff start = logSize(log);
        for (const auto& who : {world.owner, world.friendOfOwner, world.outsider}) {
            for (const char* target :
                 {"/api/rondevo/app-data", "/api/rondevo/app-data?includeLocations=false",
                  "/api/rondevo/squads"})
                QCOMPARE(world.server.call("GET", target, who.token).status, 200);
        }
        // The log is written by another process: wait for the last plan to reach it.
        std::vector<Plan> plans;
        QTRY_VERIFY((plans = plansSince(log, start)).size() > 5);

        // Every finding at once: the engine, the tables and the statement.
        std::set<std::string> findings;
        const auto report = [&findings](const std::string& engine,
                                        const std::set<std::string>& scanned,
                                        const std::string& query) {
            if (!scanned.empty())
                findings.insert(engine + " scans " + joined(scanned) + " in: " + query);
        };
        const std::regex postgresScan(R"(Seq Scan on (\w+))");
        std::set<std::string> queries;
        for (const Plan& plan : plans) {
            report("PostgreSQL", scannedTables(postgresScan, plan.plan), plan.query);
            queries.insert(plan.query);
        }

        // The same statements on SQLite, on a database with the whole schema.
        QTemporaryDir folder;
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open((folder.path() + "/plans.sqlite").toUtf8().constData(), &db),
                 SQLITE_OK);
        const std::unique_ptr<sqlite3, decltype(&sqlite3_close)> closing(db, &sqlite3_close);
        for (const auto& step : schemaMigrations())
            QCOMPARE(sqlite3_exec(db, std::string(step.sqlite).c_str(), nullptr, nullptr, nullptr),
                     SQLITE_OK);
        // Only tables count: the plan also scans the rows of its own subqueries.
        std::set<std::string> tables;
        sqlite3_exec(
            db, "SELECT name FROM sqlite_master WHERE type = 'table'",
            [](void* names, int, char** values, char**) {
                static_cast<std::set<std::string>*>(names)->insert(values[0]);
                return 0;
            },
            &tables, nullptr);
        const std::regex sqliteScan(R"(^SCAN (\w+)(?! USING))", std::regex::multiline);
        const std::regex parameter(R"(\$(\d+))");
        for (const std::string& query : queries) {
            const std::string sql =
                "EXPLAIN QUERY PLAN " + std::regex_replace(query, parameter, "?$1");
            sqlite3_stmt* statement = nullptr;
            QVERIFY2(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK,
                     qPrintable(QString::fromStdString(query + ": " + sqlite3_errmsg(db))));
            std::string plan;
            while (sqlite3_step(statement) == SQLITE_ROW)
                plan += reinterpret_cast<const char*>(sqlite3_column_text(statement, 3)) +
                        std::string("\n");
            sqlite3_finalize(statement);
            std::set<std::string> scanned;
            for (const std::string& name : scannedTables(sqliteScan, plan))
                if (tables.contains(name))
                    scanned.insert(name);
            report("SQLite", scanned, query);
        }
        for (const std::string& finding : findings)
            qWarning("%s", finding.c_str());
        QVERIFY(findings.empty());
    }
};

QTEST_GUILESS_MAIN(QueryPlans)
#include "tst_query_plans.moc"
