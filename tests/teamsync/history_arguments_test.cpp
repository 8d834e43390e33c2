// dialset-cli history's arguments: what each action takes, and what a
// mistake says (escaped, as any text from the command line on the console).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/cli_arguments.h"

namespace dialset::test {
namespace {

using Action = HistoryArguments::Action;

// Each case goes through ParseArguments, which gives back either the parsed arguments or the text
// of an error. One table test reads the first alternative and compares its fields; the other reads
// the second and compares how the text begins. Parse hands over the vector's size and data
// unchanged, so a command line here starts at the word history, with no program name before it and
// no null pointer after the last element.
std::variant<CliArguments, std::string> Parse(const std::vector<const char*>& argv) {
  return ParseArguments(static_cast<int>(argv.size()), argv.data());
}

TEST(HistoryArgumentsTest, EachActionTakesItsOwnOptions) {
  struct Case {
    std::vector<const char*> argv;
    Action action;
    std::string facility, room, serial;
    bool json;
  };
  // An option left out is expected as an empty string or false. The last row gives the options in
  // another order than the fields, and its serial keeps the leading zeros of 0042 because it stays
  // text.
  const Case cases[] = {
      {{"history", "sync"}, Action::Sync, "", "", "", false},
      {{"history", "init-server"}, Action::InitServer, "", "", "", false},
      {{"history", "list"}, Action::List, "", "", "", false},
      {{"history", "list", "--serial", "0042", "--json", "--facility", "St. Mary", "--room", "204"},
       Action::List,
       "St. Mary",
       "204",
       "0042",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argv[1]);
    const auto parsed = Parse(c.argv);
    // This must be an ASSERT: std::get below throws when the variant holds the error text instead.
    ASSERT_TRUE(std::holds_alternative<CliArguments>(parsed)) << std::get<std::string>(parsed);
    const CliArguments& args = std::get<CliArguments>(parsed);
    EXPECT_EQ(args.command, CliCommand::History);
    EXPECT_EQ(args.history.action, c.action);
    EXPECT_EQ(args.history.facility, c.facility);
    EXPECT_EQ(args.history.room, c.room);
    EXPECT_EQ(args.history.serial, c.serial);
    EXPECT_EQ(args.history.json, c.json);
  }
}

TEST(HistoryArgumentsTest, AMistakeIsNamedAndNeverReachesTheConsoleRaw) {
  struct Case {
    std::vector<const char*> argv;
    std::string says;
  };
  const Case cases[] = {
      {{"history"}, "history needs sync, list or init-server"},
      {{"history", "purge"}, "unknown history command \"purge\""},
      {{"history", "sync", "--json"}, "history sync takes no \"--json\""},
      {{"history", "init-server", "--room", "1"}, "history init-server takes no \"--room\""},
      {{"history", "list", "--room"}, "--room needs a value"},
      {{"history", "list", "extra"}, "history list takes no \"extra\""},
      {{"history", "\x1b[2J"}, "unknown history command \"\\x1B[2J\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    const auto parsed = Parse(c.argv);
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed));
    const std::string& error = std::get<std::string>(parsed);
    // rfind from position 0 can match only at the very start, so this is a prefix check and the
    // message may go on after the expected words.
    EXPECT_EQ(error.rfind(c.says, 0), 0u) << error;
    EXPECT_EQ(error.find('\x1b'), std::string::npos);
  }
}

}  // namespace
}  // namespace dialset::test
