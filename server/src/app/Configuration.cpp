/*
 * Rewrites options from a configuration file and the environment as command-line arguments, so
 * that one parser can handle them all. argumentsWithConfiguration finds and reads the file,
 * configurationArguments turns its lines and then the environment's variables into arguments, and
 * the command line's own go last. That order carries the precedence: with a parser that lets a
 * later value replace an earlier one, the later source wins.
 */
#include "app/Configuration.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace rondevo::server {

namespace {

std::string_view trimmed(std::string_view text) {
    // The cast is needed because isspace is undefined for negative values, which bytes above 127
    // are where char is signed. This also removes the '\r' of Windows line ends.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// Ignores case. An empty result means "neither", which the caller reports instead of taking it for
// false.
std::optional<bool> flagValue(std::string_view value) {
    std::string lower(value);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (lower == "true" || lower == "yes" || lower == "on" || lower == "1")
        return true;
    if (lower == "false" || lower == "no" || lower == "off" || lower == "0")
        return false;
    return std::nullopt;
}

// The arguments one option with its value stands for; `where` names it in errors.
void append(std::vector<std::string>& arguments, const OptionName& option, std::string_view value,
            const std::string& where) {
    // Joined with '=' into one argument, so that an empty value or one starting with dashes stays
    // with its option.
    if (option.takesValue) {
        arguments.push_back("--" + option.name + "=" + std::string(value));
        return;
    }
    const std::optional<bool> on = flagValue(value);
    if (!on)
        throw ConfigurationError(where + ": " + option.name +
                                 " is a switch: true or false, not \"" + std::string(value) + "\"");
    if (*on)
        arguments.push_back("--" + option.name);
}

} // namespace

std::string environmentName(const std::string& option) {
    std::string name = "RONDEVO_";
    for (const char c : option)
        name += c == '-' ? '_' : char(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

std::vector<std::string> configurationArguments(
    std::string_view fileText, const std::string& fileName,
    const std::function<std::optional<std::string>(const std::string&)>& environment,
    const std::vector<OptionName>& options) {
    std::vector<std::string> arguments;
    const auto find = [&](std::string_view name) {
        return std::find_if(options.begin(), options.end(),
                            [&](const OptionName& option) { return option.name == name; });
    };

    std::size_t lineNumber = 0;
    while (!fileText.empty()) {
        const std::size_t end = fileText.find('\n');
        const std::string_view line = trimmed(fileText.substr(0, end));
        // The last line may lack a newline: then end is npos, and the rest must be emptied by
        // hand, since npos + 1 wraps to 0 and would yield the same text forever.
        fileText = end == std::string_view::npos ? std::string_view() : fileText.substr(end + 1);
        // Counted before blank lines and comments are skipped, so that errors give the line an
        // editor shows.
        ++lineNumber;
        if (line.empty() || line.front() == '#')
            continue;
        const std::string where = fileName + ":" + std::to_string(lineNumber);
        // The first '=' splits the line, so a value may contain more of them.
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            throw ConfigurationError(where + ": expected name = value");
        const std::string_view name = trimmed(line.substr(0, equals));
        const auto option = find(name);
        if (option == options.end())
            throw ConfigurationError(where + ": unknown option \"" + std::string(name) + "\"");
        append(arguments, *option, trimmed(line.substr(equals + 1)), where);
    }

    // Asks for the variables of known options only, so a misspelt variable goes unnoticed where a
    // misspelt name in the file is an error.
    for (const OptionName& option : options)
        if (const std::optional<std::string> value = environment(environmentName(option.name)))
            append(arguments, option, *value, environmentName(option.name));
    return arguments;
}

std::vector<std::string> argumentsWithConfiguration(
    const std::vector<std::string>& commandLine,
    const std::function<std::optional<std::string>(const std::string&)>& environment,
    const std::vector<OptionName>& options) {
    std::optional<std::string> file;
    // The last --config wins. A bare --config at the very end has no value to take and is left to
    // the option parser.
    for (std::size_t i = 0; i < commandLine.size(); ++i) {
        if (commandLine[i] == "--config" && i + 1 < commandLine.size())
            file = commandLine[i + 1];
        else if (commandLine[i].starts_with("--config="))
            file = commandLine[i].substr(9);
    }
    std::vector<std::string> arguments;
    if (!file) {
        file = environment("RONDEVO_CONFIG");
        // Named among the arguments, so that a reload knows which file to read again.
        if (file)
            arguments.push_back("--config=" + *file);
    }
    std::string text;
    if (file && !file->empty()) {
        std::ifstream in(*file);
        if (!in)
            throw ConfigurationError("cannot read the configuration file " + *file);
        std::ostringstream content;
        content << in.rdbuf();
        text = content.str();
    }
    // Runs without a file too: the text is then empty and only the environment contributes.
    std::vector<std::string> configured =
        configurationArguments(text, file.value_or(""), environment, options);
    configured.insert(configured.end(), arguments.begin(), arguments.end());
    configured.insert(configured.end(), commandLine.begin(), commandLine.end());
    return configured;
}

} // namespace rondevo::server
