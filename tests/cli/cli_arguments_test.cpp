/*
 * Feeds word lists to ParseArguments and checks both halves of its answer: the filled CliArguments
 * for a valid line, or the message text for a wrong one. Parse turns a braced list of words into
 * the count and pointer the parser takes. The tests share no state. Accepted lines are checked
 * field by field, while refused ones run from tables whose messages are matched as fragments, so
 * the wording around a fragment may change. Two tests also pin pieces of HelpText.
 */
#include "cli/cli_arguments.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace dialset::test {
namespace {

// The words start at the command itself, with no program name in front, so the parser reads
// element 0 as the command.
std::variant<CliArguments, std::string> Parse(std::vector<const char*> args) {
  return ParseArguments(static_cast<int>(args.size()), args.data());
}

TEST(CliArgumentsTest, EachCommandTakesItsOwnArguments) {
  auto read = Parse({"read", "--port", "COM3", "--format", "records", "-o", "unit.txt"});
  // The streamed std::get runs only when the assertion fails, which is when the variant holds the
  // message; on success it would throw std::bad_variant_access.
  ASSERT_TRUE(std::holds_alternative<CliArguments>(read)) << std::get<std::string>(read);
  const auto& r = std::get<CliArguments>(read);
  EXPECT_EQ(r.command, CliCommand::Read);
  // A COM name is kept as its number, so COM3 gives com 3. The device path further down leaves com
  // at 0 and fills device instead; 0 is free to mark that form because COM0 is refused.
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

  // 12 is the highest palette accepted; the next test refuses 13.
  auto palette = Parse({"palette", "12", "--from", "ward.json"});
  ASSERT_TRUE(std::holds_alternative<CliArguments>(palette));
  EXPECT_EQ(std::get<CliArguments>(palette).palette, 12);
  EXPECT_EQ(*std::get<CliArguments>(palette).from, "ward.json");
}

TEST(CliArgumentsTest, WrongArgumentsAreToldPlainly) {
  // Several rows sit on the edges of the rules: COM0 and COM25 lie just outside 1 to 24, and
  // palette 13 just past 12. A palette that is no number, such as x1, gets the same message as one
  // out of range. store takes exactly one FILE, so none and two are answered alike.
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
    // The ASSERT leaves the whole test at the first row that parses by mistake, since the std::get
    // below would throw; the EXPECT after it lets later rows run.
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << c.message;
    EXPECT_NE(std::get<std::string>(parsed).find(c.message), std::string::npos)
        << std::get<std::string>(parsed);
  }
}

TEST(CliArgumentsTest, TheHelpTellsEveryExitCode) {
  const std::string help = HelpText();
  // The blanks are part of the match, two before the digit and two after, so the codes 0 to 5 have
  // to stand as a list in the help. Changing an exit code or that layout means changing these
  // strings as well.
  for (const char* line : {"  0  done", "  1  a validation or verify failure", "  2  usage",
                           "  3  the port could not be opened", "  4  a time-out",
                           "  5  the unit runs another software version"})
    EXPECT_NE(help.find(line), std::string::npos) << line;
}

// Options may stand anywhere after plan: one report row puts --template before the subcommand and
// the file, and the choose row puts --room before --template. Each row expects the same file and
// template, so only the command and its extra options differ.
TEST(CliArgumentsTest, ThePlanSubcommandsTakeThePlanItsTemplateAndTheirOwnOptions) {
  const struct {
    std::vector<const char*> args;
    CliCommand command;
    // Empty braces mean that the option was not given and must come back as nullopt, not as an
    // empty string. A room stays the text that was typed: 0204 keeps its leading zero.
    std::optional<std::string> room, output, csv;
    bool json;
  } cases[] = {
      {{"plan", "check", "ward.csv", "--template", "palette_3"},
       CliCommand::PlanCheck,
       {},
       {},
       {},
       false},
      {{"plan", "status", "ward.csv", "--template", "palette_3"},
       CliCommand::PlanStatus,
       {},
       {},
       {},
       false},
      {{"plan", "status", "ward.csv", "--template", "palette_3", "--json"},
       CliCommand::PlanStatus,
       {},
       {},
       {},
       true},
      {{"plan", "--template", "palette_3", "report", "ward.csv", "-o", "w.pdf"},
       CliCommand::PlanReport,
       {},
       "w.pdf",
       {},
       false},
      {{"plan", "report", "ward.csv", "--template", "palette_3", "-o", "w.pdf", "--csv", "w.csv"},
       CliCommand::PlanReport,
       {},
       "w.pdf",
       "w.csv",
       false},
      {{"plan", "skip", "ward.csv", "--template", "palette_3", "--room", "0204"},
       CliCommand::PlanSkip,
       "0204",
       {},
       {},
       false},
      {{"plan", "choose", "ward.csv", "--room", "204", "--template", "palette_3"},
       CliCommand::PlanChoose,
       "204",
       {},
       {},
       false},
  };
  for (const auto& c : cases) {
    const auto parsed = Parse(c.args);
    ASSERT_TRUE(std::holds_alternative<CliArguments>(parsed)) << std::get<std::string>(parsed);
    const auto& a = std::get<CliArguments>(parsed);
    // Labels a failure with the second word, which is the subcommand except in the row where
    // --template comes first.
    SCOPED_TRACE(c.args[1]);
    EXPECT_EQ(a.command, c.command);
    EXPECT_EQ(a.file, "ward.csv");
    EXPECT_EQ(a.templateName, "palette_3");
    EXPECT_EQ(a.room, c.room);
    // The path is turned into text for the comparison and its absence is carried over as nullopt,
    // so an option wrongly filled with an empty path would fail too.
    EXPECT_EQ(a.output ? std::optional<std::string>(a.output->string()) : std::nullopt, c.output);
    EXPECT_EQ(a.csv ? std::optional<std::string>(a.csv->string()) : std::nullopt, c.csv);
    EXPECT_EQ(a.json, c.json);
  }
}

// The same words are parsed for both subcommands, and the subcommand alone decides the outcome:
// report requires -o and accepts it, status refuses it.
TEST(CliArgumentsTest, AnEarlierRunIsNamedByItsNumberForStatusAndReport) {
  for (const char* command : {"status", "report"}) {
    const auto parsed =
        Parse({"plan", command, "ward.csv", "--template", "p", "-o", "w.pdf", "--run", "12"});
    if (std::string(command) == "status") {
      ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << "-o is the report's";
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<CliArguments>(parsed)) << std::get<std::string>(parsed);
    EXPECT_EQ(std::get<CliArguments>(parsed).run, 12);
  }
  // Without -o the status line is accepted, which shows that -o and not --run caused the refusal
  // above. Run 1 is also the lowest number taken, as the table of wrong plan arguments refuses 0.
  const auto status = Parse({"plan", "status", "ward.csv", "--template", "p", "--run", "1"});
  ASSERT_TRUE(std::holds_alternative<CliArguments>(status)) << std::get<std::string>(status);
  EXPECT_EQ(std::get<CliArguments>(status).run, 1);
}

// With --plan and --template, store needs no FILE, as the plan takes its place. --new-run is tied
// to that form: the table of wrong plan arguments refuses it for a store of a plain file.
TEST(CliArgumentsTest, ANewRunBelongsToAStoreOfAPlan) {
  const auto parsed = Parse(
      {"store", "--port", "COM1", "--plan", "ward.csv", "--template", "palette_3", "--new-run"});
  ASSERT_TRUE(std::holds_alternative<CliArguments>(parsed)) << std::get<std::string>(parsed);
  EXPECT_TRUE(std::get<CliArguments>(parsed).newRun);
  // The same line without the option must leave newRun false, so the flag is off unless it was
  // typed.
  const auto without =
      Parse({"store", "--port", "COM1", "--plan", "ward.csv", "--template", "palette_3"});
  ASSERT_TRUE(std::holds_alternative<CliArguments>(without));
  EXPECT_FALSE(std::get<CliArguments>(without).newRun);
  // The match includes the line break and the six blanks of the continuation, so rewrapping this
  // help paragraph breaks the test even when the words stay.
  EXPECT_NE(std::string(HelpText())
                .find("start a new run of the same ward: every room waiting\n"
                      "      again, the old run kept in the history"),
            std::string::npos);
}

TEST(CliArgumentsTest, WrongPlanArgumentsAreToldPlainly) {
  // The rows fix which complaint is given: a missing or unknown subcommand gets the general usage,
  // while a known one names its own missing piece. For --run, the values 0, 2x and 9999999 get one
  // message, so the number must be positive, read to its last character and below some upper
  // limit.
  const struct {
    std::vector<const char*> args;
    const char* message;
  } cases[] = {
      {{"plan", "ward.csv", "--template", "p"}, "plan needs: check FILE --template TEMPLATE"},
      {{"plan"}, "plan needs: check FILE --template TEMPLATE"},
      {{"plan", "check", "ward.csv"}, "plan check needs --template TEMPLATE"},
      {{"plan", "status", "--template", "p"}, "plan status needs FILE --template TEMPLATE"},
      {{"plan", "status", "a.csv", "b.csv", "--template", "p"}, "plan status needs FILE"},
      {{"plan", "status", "ward.csv"}, "plan status needs --template TEMPLATE"},
      {{"plan", "report", "ward.csv", "--template", "p"}, "plan report needs -o FILE.pdf"},
      {{"plan", "skip", "ward.csv", "--template", "p"}, "plan skip needs --room ROOM"},
      {{"plan", "choose", "ward.csv", "--template", "p"}, "plan choose needs --room ROOM"},
      {{"plan", "status", "ward.csv", "--template", "p", "--room", "1"},
       "--room does not belong to plan"},
      {{"plan", "status", "ward.csv", "--template", "p", "-o", "x"}, "-o does not belong to plan"},
      {{"plan", "skip", "ward.csv", "--template", "p", "--room", "1", "--json"},
       "--json does not belong to plan"},
      {{"plan", "status", "ward.csv", "--template", "p", "--csv", "x.csv"},
       "--csv does not belong to plan"},
      {{"plan", "report", "ward.csv", "--template", "p", "-o", "x.pdf", "--csv"},
       "--csv needs a value"},
      {{"read", "--port", "COM1", "--csv", "x.csv"}, "--csv does not belong to read"},
      {{"store", "--port", "COM1", "x.json", "--new-run"}, "--new-run does not belong to store"},
      {{"plan", "status", "ward.csv", "--template", "p", "--new-run"},
       "--new-run does not belong to plan"},
      {{"plan", "skip", "ward.csv", "--template", "p", "--room", "1", "--run", "2"},
       "--run does not belong to plan"},
      {{"store", "--port", "COM1", "--plan", "w.csv", "--template", "p", "--run", "2"},
       "--run does not belong to store"},
      {{"plan", "status", "ward.csv", "--template", "p", "--run", "0"}, "--run needs a run's"},
      {{"plan", "status", "ward.csv", "--template", "p", "--run", "2x"}, "--run needs a run's"},
      {{"plan", "status", "ward.csv", "--template", "p", "--run", "9999999"},
       "--run needs a run's"},
  };
  for (const auto& c : cases) {
    const auto parsed = Parse(c.args);
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << c.message;
    EXPECT_NE(std::get<std::string>(parsed).find(c.message), std::string::npos)
        << std::get<std::string>(parsed);
  }
}

}  // namespace
}  // namespace dialset::test
