#include "cli/cli_arguments.h"

#include <gtest/gtest.h>

#include <vector>

namespace dialset::test {
namespace {

std::variant<CliArguments, std::string> Parse(std::vector<const char*> args) {
  return ParseArguments(static_cast<int>(args.size()), args.data());
}

TEST(CliArgumentsTest, EachCommandTakesItsOwnArguments) {
  auto read = Parse({"read", "--port", "COM3", "--format", "records", "-o", "unit.txt"});
  ASSERT_TRUE(std::holds_alternative<CliArguments>(read)) << std::get<std::string>(read);
  const auto& r = std::get<CliArguments>(read);
  EXPECT_EQ(r.command, CliCommand::Read);
  EXPECT_EQ(r.port->com, 3);
  EXPECT_EQ(r.format, ReadFormat::Records);
  EXPECT_EQ(*r.output, "unit.txt");

  auto store = Parse({"store", "ward.json", "--port", "/dev/ttyUSB0", "--each-unit"});
  ASSERT_TRUE(std::holds_alternative<CliArguments>(store)) << std::get<std::string>(store);
  const auto& s = std::get<CliArguments>(store);
  EXPECT_EQ(s.port->com, 0);
  EXPECT_EQ(s.port->device, "/dev/ttyUSB0");
  EXPECT_EQ(s.file, "ward.json");
  EXPECT_TRUE(s.eachUnit);

  auto palette = Parse({"palette", "12", "--from", "ward.json"});
  ASSERT_TRUE(std::holds_alternative<CliArguments>(palette));
  EXPECT_EQ(std::get<CliArguments>(palette).palette, 12);
  EXPECT_EQ(*std::get<CliArguments>(palette).from, "ward.json");
}

TEST(CliArgumentsTest, WrongArgumentsAreToldPlainly) {
  const struct {
    std::vector<const char*> args;
    const char* message;
  } cases[] = {
      {{"flash"}, "unknown command \"flash\""},
      {{"read"}, "read needs --port PORT"},
      {{"read", "--port"}, "--port needs a value"},
      {{"read", "--port", "COM25"}, "the ports are COM1 to COM24"},
      {{"read", "--port", "COM0"}, "the ports are COM1 to COM24"},
      {{"read", "--port", "COM1", "--format", "xml"}, "unknown format \"xml\""},
      {{"store", "--port", "COM1"}, "store needs FILE"},
      {{"store", "--port", "COM1", "a", "b"}, "store needs FILE"},
      {{"verify", "--port", "COM1", "a", "--each-unit"}, "--each-unit does not belong to verify"},
      {{"read", "--port", "COM1", "--verbose"}, "unknown option \"--verbose\""},
      {{"ports", "--port", "COM1"}, "--port does not belong to ports"},
      {{"palette", "13"}, "the palettes are 1 to 12"},
      {{"palette", "x1"}, "the palettes are 1 to 12"},
      {{"palette", "1", "--json", "--from", "f"}, "exclude each other"},
  };
  for (const auto& c : cases) {
    const auto parsed = Parse(c.args);
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << c.message;
    EXPECT_NE(std::get<std::string>(parsed).find(c.message), std::string::npos)
        << std::get<std::string>(parsed);
  }
}

TEST(CliArgumentsTest, TheHelpTellsEveryExitCode) {
  const std::string help = HelpText();
  for (const char* line : {"  0  done", "  1  a validation or verify failure", "  2  usage",
                           "  3  the port could not be opened", "  4  a time-out",
                           "  5  the unit runs another software version"})
    EXPECT_NE(help.find(line), std::string::npos) << line;
}

}  // namespace
}  // namespace dialset::test
