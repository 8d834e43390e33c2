/*
 * Checks, without starting a process, what the program answers to its arguments. An empty result
 * lets the window open; a filled one carries the exit code and the texts for standard output and
 * standard error.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "window/window_controls.h"

namespace dialset {
namespace {

// The list leaves out the program's own name, so an empty one stands for a plain start.
std::optional<CommandLineAnswer> Answer(std::vector<const char*> arguments) {
  return AnswerCommandLine(arguments);
}

TEST(CommandLine, NoArgumentOpensTheWindow) {
  EXPECT_FALSE(Answer({}).has_value());
}

// The 13 characters compared at the end are "Version " (8), "24.2" (4) and the carriage return
// (1); a version of another length needs another count.
TEST(CommandLine, VersionIsTheOneTheWindowShows) {
  const auto answer = Answer({"--version"});
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->exitCode, 0);
  EXPECT_EQ(answer->out, "DialSet 24.2\n");
  EXPECT_EQ(answer->err, "");
  // The package's version comes from the same number as --version.
  EXPECT_EQ(std::string(kPcSoftVersionText).substr(0, 13), "Version " DIALSET_VERSION "\r");
}

TEST(CommandLine, HelpTellsWhatItIsWhereItsFilesAreAndBothOptions) {
  const auto answer = Answer({"--help"});
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->exitCode, 0);
  EXPECT_EQ(answer->err, "");
  // The two leading spaces keep "  --help " from matching the usage line, where a bracket precedes
  // it.
  for (const char* part :
       {"Usage: dialset [--help | --version]\n", "dialler", "working folder", "~/DialSet",
        "\"CommPort\"", "\"dialset-history.sqlite\"", "  --help ", "  --version "})
    EXPECT_NE(answer->out.find(part), std::string::npos) << part;
}

TEST(CommandLine, AnythingElseIsRefusedWithTheUsage) {
  struct Case {
    std::vector<const char*> arguments;
    std::string why;
  };
  // Two known options together are still refused for their number, and an empty string counts as
  // an argument.
  const Case cases[] = {
      {{"--bogus"}, "dialset: unknown argument \"--bogus\"\n"},
      {{"-h"}, "dialset: unknown argument \"-h\"\n"},
      {{"COM3"}, "dialset: unknown argument \"COM3\"\n"},
      {{""}, "dialset: unknown argument \"\"\n"},
      {{"-platform", "offscreen"}, "dialset: takes one argument at most\n"},
      {{"--version", "--help"}, "dialset: takes one argument at most\n"},
      {{"--help", "extra"}, "dialset: takes one argument at most\n"},
  };
  for (const Case& c : cases) {
    const auto answer = Answer(c.arguments);
    // Stops here when there is no answer, since the lines below dereference it.
    ASSERT_TRUE(answer.has_value()) << c.why;
    EXPECT_EQ(answer->exitCode, 2) << c.why;
    EXPECT_EQ(answer->out, "") << c.why;
    EXPECT_EQ(answer->err, c.why +
                               "Usage: dialset [--help | --version]\n"
                               "Try \"dialset --help\" for more.\n");
  }
}

}  // namespace
}  // namespace dialset
