#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace rondevo::server {

class ConfigurationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One option the server knows, by its long name without dashes ("listen", "seed-demo").
struct OptionName {
    std::string name;
    bool takesValue;
};

// The options that come from outside the command line, as command-line arguments to put before
// it (so that the command line wins): first those of the configuration file, then those of the
// environment, which win over the file.
//
// The file has one option per line, `name = value` with the long option's name ("listen =
// 0.0.0.0:8443"); a flag takes true or false ("seed-demo = true"); blank lines and lines
// starting with # are skipped. Environment variables are RONDEVO_ and the name in capitals with
// underscores for dashes (RONDEVO_LISTEN, RONDEVO_SEED_DEMO=true).
// Throws ConfigurationError naming the file and line, or the variable, of anything it cannot
// read.
std::vector<std::string> configurationArguments(
    std::string_view fileText, const std::string& fileName,
    const std::function<std::optional<std::string>(const std::string&)>& environment,
    const std::vector<OptionName>& options);

// The arguments the server runs with: those of the configuration file that the command line
// names with --config (or else RONDEVO_CONFIG does), then the environment's, then the command
// line's own. Throws ConfigurationError when the file cannot be read.
std::vector<std::string> argumentsWithConfiguration(
    const std::vector<std::string>& commandLine,
    const std::function<std::optional<std::string>(const std::string&)>& environment,
    const std::vector<OptionName>& options);

// The environment variable that sets an option: "max-body-bytes" -> "RONDEVO_MAX_BODY_BYTES".
std::string environmentName(const std::string& option);

} // namespace rondevo::server
